/*
 * Checks that ImageRecord compares, hashes and converts to and from a field map without losing
 * anything. Both tests start from the same partly filled sample, whose unset fields show how
 * absent values are treated.
 */
#include "Models/ImageRecord.h"

#include <gtest/gtest.h>

namespace {

ImageRecord sample()
{
    ImageRecord r;
    r.path = QStringLiteral("/p/a.jpg");
    r.filename = QStringLiteral("a.jpg");
    r.format = QStringLiteral("jpg");
    r.fileSize = 10;
    r.modifiedAt = 100.5;
    r.lastScannedAt = 200;
    return r;
}

} // namespace

TEST(ImageRecord, EqualityAndHashCoverEveryField)
{
    const ImageRecord a = sample();
    ImageRecord b = sample();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());

    // The scan time counts for equality and hash but not for id(), so a rescan leaves the identity
    // alone.
    b.lastScannedAt = 201;
    EXPECT_NE(a, b);
    EXPECT_NE(a.hash(), b.hash());
    EXPECT_EQ(a.id(), b.id());

    // Absent and present-but-zero differ, also in the hash.
    ImageRecord c = sample();
    c.width = 0;
    EXPECT_NE(a, c);
    EXPECT_NE(a.hash(), c.hash());
}

TEST(ImageRecord, EncodesEveryKeyAndDecodesBack)
{
    ImageRecord r = sample();
    r.height = 30;
    r.perceptualFeature = QByteArray("\x01\x02", 2);
    const QVariantMap fields = r.encode();
    // Unset fields are still encoded, as null values, so the number of keys does not depend on
    // what is filled in.
    EXPECT_EQ(fields.size(), 15);
    EXPECT_TRUE(fields.value(QStringLiteral("id")).isNull());
    EXPECT_TRUE(fields.value(QStringLiteral("width")).isNull());
    EXPECT_EQ(fields.value(QStringLiteral("height")).toInt(), 30);

    QVariantMap withExtra = fields;
    // Unknown keys are ignored, while a required key that is missing or null makes decoding fail.
    withExtra.insert(QStringLiteral("unknown_column"), 5);
    const auto decoded = ImageRecord::decode(withExtra);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, r);

    QVariantMap missingRequired = fields;
    missingRequired.remove(QStringLiteral("modified_at"));
    EXPECT_FALSE(ImageRecord::decode(missingRequired));
    QVariantMap nullRequired = fields;
    nullRequired.insert(QStringLiteral("path"), QVariant());
    EXPECT_FALSE(ImageRecord::decode(nullRequired));
}
