/*
 * Pins down the texts that BatchSettings produces: raw names, titles, extensions, the operation
 * summary and the JSON parameters. Tables pair a small change to default settings with the exact
 * summary and the exact set of keys it must give, so an extra key fails as surely as a missing
 * one. A separate test reads awkward numbers back out of the JSON to show that nothing is rounded
 * or clamped on the way. No files or images are touched.
 */
#include "Models/BatchSettings.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using F = BatchSettings::OutputFormat;
using M = BatchSettings::ResizeMode;

// Parses the settings' JSON text back into an object. If there is no text the expectation fails,
// but the test goes on with an empty object instead of reading an empty optional.
QJsonObject parameters(const BatchSettings& s)
{
    const auto json = s.parametersJSON();
    EXPECT_TRUE(json.has_value());
    return QJsonDocument::fromJson(json.value_or(QString()).toUtf8()).object();
}

TEST(BatchSettingsTest, TitlesExtensionsAndRawValues)
{
    // The extension is optional because keeping the original format does not settle on one.
    struct Row {
        F format;
        const char* raw;
        const char* title;
        std::optional<QString> extension;
    };
    const Row rows[] = {
        {F::original, "original", "保持原格式", std::nullopt}, {F::jpeg, "jpeg", "JPG", QStringLiteral("jpg")},
        {F::png, "png", "PNG", QStringLiteral("png")},          {F::webp, "webp", "WebP", QStringLiteral("webp")},
        {F::heic, "heic", "HEIC", QStringLiteral("heic")},      {F::tiff, "tiff", "TIFF", QStringLiteral("tiff")},
        {F::avif, "avif", "AVIF", QStringLiteral("avif")},      {F::gif, "gif", "GIF", QStringLiteral("gif")},
    };
    // An assertion, not an expectation: the loop below indexes the enum's cases by row, so a
    // different count must stop the test first. It also makes a newly added format fail here until
    // it gets a row.
    ASSERT_EQ(std::size(rows), EnumCases<F>::all.size());
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(EnumCases<F>::all[i], rows[i].format) << "declaration order";
        EXPECT_EQ(rawValue(rows[i].format), QString::fromUtf8(rows[i].raw));
        EXPECT_EQ(title(rows[i].format), QString::fromUtf8(rows[i].title));
        EXPECT_EQ(fileExtension(rows[i].format), rows[i].extension);
        // Reading the raw name back must give the same format, so the two directions cannot drift
        // apart.
        EXPECT_EQ(fromRawValue<F>(QString::fromUtf8(rows[i].raw)), rows[i].format);
    }
    const std::pair<M, const char*> modes[] = {{M::none, "不调整"},
                                                {M::longEdge, "按长边（像素）"},
                                                {M::width, "按宽度（像素）"},
                                                {M::height, "按高度（像素）"},
                                                {M::percent, "按百分比（%）"}};
    for (size_t i = 0; i < std::size(modes); ++i) {
        EXPECT_EQ(EnumCases<M>::all[i], modes[i].first);
        EXPECT_EQ(title(modes[i].first), QString::fromUtf8(modes[i].second));
    }
    EXPECT_EQ(title(BatchSettings::Destination::originalFolder), QStringLiteral("原图所在文件夹"));
    EXPECT_EQ(title(BatchSettings::Destination::customFolder), QStringLiteral("指定文件夹"));
    EXPECT_EQ(title(BatchSettings::OriginalMode::keepBoth), QStringLiteral("保留原图，另存为新文件"));
    EXPECT_EQ(title(BatchSettings::OriginalMode::replace), QStringLiteral("替换原图"));
    // Exactly the case names, nothing near them.
    for (const char* text : {"Replace", "replace ", "", "2"})
        EXPECT_FALSE(fromRawValue<BatchSettings::OriginalMode>(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(fromRawValue<BatchSettings::OriginalMode>(QStringLiteral("Replace")));
    EXPECT_FALSE(fromRawValue<BatchSettings::Destination>(QStringLiteral("customfolder")));
}

// Summary and parameters are checked side by side because they do not always move together: a
// setting may add a word to the summary and no key, as brightness does.
TEST(BatchSettingsTest, OperationSummaryAndParameters)
{
    struct Row {
        const char* what;
        std::function<void(BatchSettings&)> change;
        const char* summary;
        QStringList keys; // exactly these keys
    };
    // The keys that default settings write. Other rows add to them, except the custom folder row,
    // which loses originalMode.
    const QStringList base{QStringLiteral("format"), QStringLiteral("destination"), QStringLiteral("originalMode")};
    // Formats differ in whether quality counts: jpeg and webp add compress and the quality key,
    // while png and gif give only convert. Keeping the original format adds them just when
    // recompressing is asked for.
    const Row rows[] = {
        {"defaults", [](BatchSettings&) {}, "export", base},
        {"jpeg", [](BatchSettings& s) { s.format = F::jpeg; }, "convert,compress", base + QStringList{"quality"}},
        {"recompress original", [](BatchSettings& s) { s.recompressOriginal = true; }, "compress",
         base + QStringList{"quality"}},
        {"png", [](BatchSettings& s) { s.format = F::png; }, "convert", base},
        {"gif", [](BatchSettings& s) { s.format = F::gif; }, "convert", base},
        {"custom folder ignores the mode",
         [](BatchSettings& s) {
             s.destination = BatchSettings::Destination::customFolder;
             // Replacing has no meaning when outputs go to another folder, so the mode is set here
             // but must leave no key.
             s.originalMode = BatchSettings::OriginalMode::replace;
         },
         "export", {QStringLiteral("format"), QStringLiteral("destination")}},
        {"watermark without layers", [](BatchSettings& s) { s.watermark.enabled = true; }, "export", base},
        {"neutral adjustments", [](BatchSettings& s) { s.adjustmentsEnabled = true; }, "export", base},
        {"four quarter turns",
         [](BatchSettings& s) {
             s.adjustmentsEnabled = true;
             // Four quarter turns make 360 degrees, the same as none, so neither the summary nor
             // the keys may mention an adjustment.
             s.adjustments.rotationQuarterTurns = 4;
         },
         "export", base},
        {"brightness only adjusts but records nothing",
         [](BatchSettings& s) {
             s.adjustmentsEnabled = true;
             s.adjustments.brightness = 0.2;
         },
         "adjust", base},
        {"one balance writes all three",
         [](BatchSettings& s) {
             s.adjustmentsEnabled = true;
             // Only red is changed, yet the three balances are written as a group, with green and
             // blue at their defaults.
             s.adjustments.redBalance = 0.1;
         },
         "adjust", base + QStringList{"redBalance", "greenBalance", "blueBalance"}},
        {"resize and rename",
         [](BatchSettings& s) {
             s.resizeMode = M::percent;
             s.renameEnabled = true;
             s.renameDigits = 9;
         },
         "resize,rename",
         base + QStringList{"resizeMode", "resizeValue", "renamePrefix", "renameStartNumber", "renameDigits"}},
        {"everything",
         [](BatchSettings& s) {
             s.format = F::webp;
             s.resizeMode = M::longEdge;
             s.renameEnabled = true;
             s.watermark.enabled = true;
             // One layer is enough, even a default one. With the switch on but no layers, as in an
             // earlier row, the watermark does not count.
             s.watermark.layers.append(WatermarkLayer{});
             s.adjustmentsEnabled = true;
             s.adjustments.flipVertical = true;
         },
         "convert,resize,compress,rename,watermark,adjust",
         base + QStringList{"quality", "resizeMode", "resizeValue", "renamePrefix", "renameStartNumber",
                            "renameDigits", "watermarkLayers", "flipVertical"}},
    };
    for (const Row& row : rows) {
        // Starts from fresh defaults for each row, so no change carries over into the next.
        BatchSettings s;
        row.change(s);
        EXPECT_EQ(s.operationSummary(), QString::fromUtf8(row.summary)) << row.what;
        QStringList keys = parameters(s).keys();
        QStringList expected = row.keys;
        // The order of keys does not matter, so both lists are sorted before they are compared.
        keys.sort();
        expected.sort();
        EXPECT_EQ(keys, expected) << row.what;
    }
}

// Uses values that a careless conversion to text or to double would alter.
TEST(BatchSettingsTest, ParameterValuesReadBackExactly)
{
    BatchSettings s;
    s.format = F::jpeg;
    // As a double the sum is 0.30000000000000004, so writing it with fewer digits would read back
    // as 0.3, a different number.
    s.quality = 0.1 + 0.2; // not a short decimal
    s.renameEnabled = true;
    s.renameDigits = 9;
    // This is 2^53 + 1. Passed through a double it would become 9007199254740992, one too low, so
    // it has to be written and read as an integer.
    s.renameStartNumber = 9'007'199'254'740'993; // beyond a double's integers
    s.adjustmentsEnabled = true;
    s.adjustments.redBalance = 0.1;
    const QJsonObject o = parameters(s);
    EXPECT_EQ(o.value("format").toString(), QStringLiteral("jpeg"));
    EXPECT_EQ(o.value("quality").toDouble(), 0.1 + 0.2);
    EXPECT_EQ(o.value("renameDigits").toInt(), 9) << "stored, not clamped";
    EXPECT_EQ(o.value("renameStartNumber").toInteger(), 9'007'199'254'740'993);
    // Never set here; it is present because red is not zero. The value alone would also be 0.0 for
    // a missing key, so the presence of the key is checked in the table test above.
    EXPECT_EQ(o.value("greenBalance").toDouble(), 0.0);
    EXPECT_EQ(o.value("redBalance").toDouble(), 0.1);
    EXPECT_TRUE(s.isAdjusting());
    // The destination stays at the original folder throughout, so the mode alone turns
    // isReplacing() on.
    EXPECT_FALSE(s.isReplacing());
    s.originalMode = BatchSettings::OriginalMode::replace;
    EXPECT_TRUE(s.isReplacing());
    // A value JSON cannot carry gives no text rather than a wrong one.
    s.quality = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(s.parametersJSON().has_value());
}

} // namespace
