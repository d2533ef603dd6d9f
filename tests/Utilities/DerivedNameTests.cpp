/*
 * Checks how a file name is built from a stem, a suffix, a counter and an extension, and how an
 * overlong stem is cut to fit 255 UTF-8 bytes.
 */
#include "Utilities/DerivedName.h"

#include <gtest/gtest.h>

namespace {

TEST(DerivedNameTest, CandidatesCountFromOneAfterTheBareName)
{
    EXPECT_EQ(DerivedName::candidate("IMG_0001", "-裁剪", 0, "JPG"), QStringLiteral("IMG_0001-裁剪.JPG"));
    EXPECT_EQ(DerivedName::candidate("IMG_0001", "-裁剪", 1, "JPG"), QStringLiteral("IMG_0001-裁剪 (1).JPG"));
    EXPECT_EQ(DerivedName::candidate("notes", "-调整", 2, ""), QStringLiteral("notes-调整 (2)"));
}

TEST(DerivedNameTest, LongStemsAreShortenedAtCharacterBoundaries)
{
    // Three-byte characters, four-byte emoji and a letter with a combining mark.
    for (const QString& stem : {QString(90, QChar(0x732B)), QString::fromUtf8("😀").repeated(70),
                                QString::fromUtf8("e\u0301").repeated(90), QString(300, QLatin1Char('a'))}) {
        for (int n : {0, 1, 12}) {
            // With n = 12 the tail takes 17 bytes, leaving 238 for the stem: 79 three-byte
            // characters, 237 bytes, give a name of 254.
            const QString name = DerivedName::candidate(stem, QStringLiteral("-标注"), n, QStringLiteral("jpeg"));
            EXPECT_LE(name.toUtf8().size(), 255);
            // Every stem here exceeds 255 bytes, so a much shorter result would mean more was cut
            // than the limit asks.
            EXPECT_GT(name.toUtf8().size(), 240);
            const QString tail = n ? QStringLiteral("-标注 (%1).jpeg").arg(n) : QStringLiteral("-标注.jpeg");
            ASSERT_TRUE(name.endsWith(tail));
            const QString kept = name.chopped(tail.size());
            EXPECT_TRUE(stem.startsWith(kept));
            EXPECT_FALSE(kept.back().isHighSurrogate());
            EXPECT_NE(kept.back(), QChar(0x0065)) << "a mark was cut off its letter";
        }
    }
}

} // namespace
