/*
 * Checks the decisions a batch takes before it touches a picture: output names, target size,
 * whether to copy or re-encode, quality, worker count, and the texts and limits of the settings
 * sheet. Nothing is read from or written to disk; existing files are played by a set of paths or a
 * function, and picture sizes are given directly. Most of the checks are tables whose rows hold an
 * input and the expected answer. Names are the one part with memory: a planner remembers what it
 * has handed out, so the order of the sources matters.
 */
#include "Services/BatchPlanner.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using F = BatchSettings::OutputFormat;
using M = BatchSettings::ResizeMode;
using BatchPlanner::Road;
using BatchPlanner::Target;

// Without sizes the record stands for a picture whose dimensions are not known.
ImageRecord record(const QString& path, std::optional<int> w = std::nullopt, std::optional<int> h = std::nullopt)
{
    ImageRecord r;
    r.path = path;
    r.filename = path.section(QLatin1Char('/'), -1);
    r.width = w;
    r.height = h;
    return r;
}

// Plans `paths` in order against a folder listing given as existing paths.
QStringList planNames(const QStringList& paths, const BatchSettings& settings, const QSet<QString>& existing = {},
                      std::function<QString(const QString&)> resolve = {})
{
    // One planner serves the whole list, so a name given to an early path is taken for the later
    // ones. A new planner per path would find no clashes between them.
    BatchPlanner::NamePlanner planner(std::move(resolve));
    QStringList out;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // The position i is what a rename numbers by. The lambda answers for the disk by looking
        // up the exact full path, so matching without case between planned names is the planner's
        // own work.
        const BatchPlan plan = planner.plan(record(paths[i]), i, settings, [&](const QString& folder, const QString& name) {
            return existing.contains(folder + QLatin1Char('/') + name);
        });
        out << plan.folder + QLatin1Char('/') + plan.outputName;
    }
    return out;
}

TEST(BatchPlannerTest, OutputNamesAvoidPlannedAndExistingNamesWithoutCase)
{
    BatchSettings jpeg;
    jpeg.format = F::jpeg;
    // a.png finds a.jpg taken on disk; A.png lives elsewhere; a.jpg finds its
    // own name taken and a (1).jpg planned.
    EXPECT_EQ(planNames({"/p/a.png", "/q/A.png", "/p/a.jpg"}, jpeg, {"/p/a.png", "/p/a.jpg", "/q/A.png"}),
              (QStringList{"/p/a (1).jpg", "/q/A.jpg", "/p/a (2).jpg"}));

    // Replacing looks at planned names only; a case clash gets " (1)".
    BatchSettings replace;
    replace.originalMode = BatchSettings::OriginalMode::replace;
    EXPECT_EQ(planNames({"/p/IMG.jpg", "/p/img.JPG", "/p/x.png"}, replace, {"/p/IMG.jpg", "/p/img.JPG", "/p/x.png"}),
              (QStringList{"/p/IMG.jpg", "/p/img (1).JPG", "/p/x.png"}));

    // Original format keeps the extension as written; none becomes jpg.
    EXPECT_EQ(planNames({"/p/README", "/p/photo.JPeG"}, BatchSettings{}), (QStringList{"/p/README.jpg", "/p/photo.JPeG"}));
}

TEST(BatchPlannerTest, OneFolderReachedTwoWaysSharesItsNames)
{
    BatchSettings s;
    s.format = F::png;
    s.destination = BatchSettings::Destination::customFolder;
    s.outputFolder = QStringLiteral("/link");
    // The custom folder is a link to the source folder: the sources' own
    // folder plans must not hand out the same names.
    BatchSettings beside;
    beside.format = F::png;
    // The resolver maps /link to /real, so both plans count as one folder although their settings
    // name it differently.
    BatchPlanner::NamePlanner planner([](const QString& f) { return f == "/link" ? QStringLiteral("/real") : f; });
    // Reports nothing on disk, so the " (1)" of the second plan can come only from the name
    // planned first.
    auto none = [](const QString&, const QString&) { return false; };
    const BatchPlan a = planner.plan(record("/real/a.jpg"), 0, s, none);
    const BatchPlan b = planner.plan(record("/real/a.jpg"), 1, beside, none);
    EXPECT_EQ(a.outputName, QStringLiteral("a.png"));
    EXPECT_EQ(b.outputName, QStringLiteral("a (1).png"));
}

TEST(BatchPlannerTest, RenameNumbers)
{
    struct Row {
        const char* prefix;
        qint64 start;
        // The width is held between 1 and 6: 0 gives "1.jpg" and 9 gives "000001.jpg". It is a
        // minimum, so 999 is followed by 1000 even at width 3.
        int digits;
        QStringList names;
    };
    const QStringList four{"/p/1.jpg", "/p/2.jpg", "/p/3.jpg"};
    // A number is the start plus the position. The sign stands before the padding, so -2 at width
    // 3 is "-002". Slashes in a prefix become underscores. At the top of the 64-bit range the
    // number stops instead of wrapping round: the third picture gets the same maximum as the
    // second, and the clash adds " (1)".
    const Row rows[] = {
        {"IMG_", 1, 3, {"IMG_001.jpg", "IMG_002.jpg", "IMG_003.jpg"}},
        {"", 1, 0, {"1.jpg", "2.jpg", "3.jpg"}},
        {"", 1, 9, {"000001.jpg", "000002.jpg", "000003.jpg"}},
        {"", 998, 3, {"998.jpg", "999.jpg", "1000.jpg"}},
        {"n", -2, 3, {"n-002.jpg", "n-001.jpg", "n000.jpg"}},
        {"../up/", 1, 1, {".._up_1.jpg", ".._up_2.jpg", ".._up_3.jpg"}}, // never another folder
        {"", std::numeric_limits<qint64>::max() - 1, 1,
         {"9223372036854775806.jpg", "9223372036854775807.jpg", "9223372036854775807 (1).jpg"}},
    };
    for (const Row& row : rows) {
        BatchSettings s;
        s.renameEnabled = true;
        s.renamePrefix = QString::fromUtf8(row.prefix);
        s.renameStartNumber = row.start;
        s.renameDigits = row.digits;
        QStringList names;
        for (const QString& p : planNames(four, s))
            names << p.section(QLatin1Char('/'), -1);
        EXPECT_EQ(names, row.names) << row.prefix << row.start;
    }
    // The smallest 64-bit value has no positive counterpart, so padding that simply negates it
    // would overflow.
    EXPECT_EQ(BatchPlanner::paddedNumber(std::numeric_limits<qint64>::min(), 3), QStringLiteral("-9223372036854775808"));

    BatchSettings preview;
    // Default settings show start 1, three digits and, for the original format, jpg as the
    // extension.
    EXPECT_EQ(BatchPlanner::renamePreview(preview), QStringLiteral("001.jpg"));
    preview.renameStartNumber = 7;
    preview.renameDigits = 2;
    preview.format = F::png;
    EXPECT_EQ(BatchPlanner::renamePreview(preview), QStringLiteral("07.png"));
    preview.renameDigits = 0;
    preview.format = F::original;
    EXPECT_EQ(BatchPlanner::renamePreview(preview), QStringLiteral("7.jpg"));
}

TEST(BatchPlannerTest, LongNamesStayWithinTheFileSystemLimit)
{
    // The limit of 255 counts bytes, not characters. These 120 characters would pass a check by
    // characters.
    const QString stem = QString(120, QChar(0x4E2D)); // 360 bytes of UTF-8
    BatchSettings s;
    s.format = F::webp;
    const QStringList names = planNames({"/p/" + stem + ".jpg", "/p/" + stem + ".png"}, s);
    for (const QString& p : names)
        EXPECT_LE(p.section(QLatin1Char('/'), -1).toUtf8().size(), 255);
    // Both sources shorten to the same stem, so the second needs a suffix. Room for the suffix and
    // the extension has to come out of the stem, or they would be cut off or push the name over
    // the limit.
    EXPECT_TRUE(names[1].endsWith(QStringLiteral(" (1).webp")));
}

TEST(BatchPlannerTest, TargetLongEdge)
{
    struct Row {
        const char* what;
        M mode;
        int value;
        // The long edge comes from the first size, or from the second when the first is absent.
        // The third is the size as displayed: for orientation 6 it is 3000 by 4000, so a width of
        // 1000 scales by a third and the long edge becomes 1333.
        BatchPlanner::SourceSizes sizes;
        // An odd number of quarter turns swaps the sides before a width or height is applied. For
        // 1000 by 400 and height 500, one turn makes the height 1000, so the factor is 0.5 and the
        // target 500. Two turns leave it at 400, so the factor is 1.25 and the target 1250.
        int quarterTurns;
        // No target means no resizing, as for a factor of exactly 1. The flag tells that the
        // factor was cut to 3: 8000 asked of a 1000 long edge gives 3000 and true, while 300
        // percent gives 3000 and false. A result never falls below 1, so 5 percent of 4 gives 1.
        std::optional<Target> target;
    };
    const QSize landscape(4000, 3000);
    const Row rows[] = {
        {"none", M::none, 1920, {landscape, landscape, landscape}, 0, std::nullopt},
        {"zero value", M::longEdge, 0, {landscape, landscape, landscape}, 0, std::nullopt},
        {"factor 1", M::longEdge, 1920, {QSize(1920, 1080), {}, {}}, 0, std::nullopt},
        {"down", M::longEdge, 1000, {landscape, {}, {}}, 0, Target{1000, false}},
        {"clamped", M::longEdge, 8000, {QSize(1000, 800), {}, {}}, 0, Target{3000, true}},
        {"exactly 3", M::percent, 300, {QSize(1000, 800), {}, {}}, 0, Target{3000, false}},
        {"orientation 6 width", M::width, 1000, {landscape, landscape, QSize(3000, 4000)}, 0, Target{1333, false}},
        {"quarter turn height", M::height, 500, {QSize(1000, 400), {}, {}}, 1, Target{500, false}},
        {"half turn height", M::height, 500, {QSize(1000, 400), {}, {}}, 2, Target{1250, false}},
        {"record first", M::longEdge, 100, {QSize(200, 100), QSize(400, 100), {}}, 0, Target{100, false}},
        {"stored when no record", M::percent, 50, {{}, QSize(400, 100), {}}, 0, Target{200, false}},
        {"width falls back to stored", M::width, 200, {{}, QSize(400, 100), {}}, 0, Target{200, false}},
        {"unreadable long edge takes the value", M::longEdge, 1920, {{}, {}, {}}, 0, Target{1920, false}},
        {"unreadable percent", M::percent, 50, {{}, {}, {}}, 0, std::nullopt},
        {"zero-sized record", M::percent, 50, {QSize(0, 0), {}, {}}, 0, std::nullopt},
        {"tiny result", M::percent, 5, {QSize(4, 2), {}, {}}, 0, Target{1, false}},
        {"half rounds away from zero", M::percent, 50, {QSize(5, 3), {}, {}}, 0, Target{3, false}},
    };
    for (const Row& row : rows) {
        BatchSettings s;
        s.resizeMode = row.mode;
        s.resizeValue = row.value;
        // The turns are part of the adjustments, so these are switched on for the rows that turn
        // the picture.
        s.adjustmentsEnabled = row.quarterTurns != 0;
        s.adjustments.rotationQuarterTurns = row.quarterTurns;
        EXPECT_EQ(BatchPlanner::targetLongEdge(s, row.sizes), row.target) << row.what;
    }
}

TEST(BatchPlannerTest, Road)
{
    struct Row {
        const char* what;
        const char* source;
        const char* output;
        std::function<void(BatchSettings&)> change;
        // Whether a resize target was worked out for the picture. The road depends on its
        // presence, not on its size.
        bool target;
        bool multiPage;
        // After the road come three flags for what is left undone: watermark, adjustments and
        // resize, in that order. Flags a row doesn't write are false.
        BatchPlanner::RoadChoice road;
    };
    auto replace = [](BatchSettings& s) { s.originalMode = BatchSettings::OriginalMode::replace; };
    auto watermark = [](BatchSettings& s) {
        s.watermark.enabled = true;
        s.watermark.layers.append(WatermarkLayer{});
    };
    auto adjust = [](BatchSettings& s) {
        s.adjustmentsEnabled = true;
        s.adjustments.blur = 1;
    };
    // With the original format, a GIF, a RAW file or a multi-page WebP is kept whole, and the
    // flags report the edits it could not take. Choosing a format re-encodes even from JPEG to
    // JPEG. Leaving a file in place needs replacing to be on and the name to stay the same apart
    // from case: a.png to A.PNG stays, a.png to 001.png is copied.
    const Row rows[] = {
        {"plain png copied", "a.png", "a (1).png", [](BatchSettings&) {}, false, false, {Road::copy}},
        {"replace by itself", "a.png", "A.PNG", replace, false, false, {Road::leaveInPlace}},
        {"replace under a new name copies", "a.png", "001.png", replace, false, false, {Road::copy}},
        {"gif with watermark", "a.gif", "a.gif", watermark, false, false, {Road::copy, true, false}},
        {"gif with watermark, replacing", "a.gif", "a.gif",
         [&](BatchSettings& s) {
             watermark(s);
             replace(s);
         },
         false, false, {Road::copy, true, false}},
        {"raw adjusted", "a.cr2", "a.cr2", adjust, false, false, {Road::copy, false, true}},
        {"gif to jpeg", "a.gif", "a.jpg", [](BatchSettings& s) { s.format = F::jpeg; }, false, false, {Road::reencode}},
        {"jpeg to jpeg", "a.jpg", "a (1).jpg", [](BatchSettings& s) { s.format = F::jpeg; }, false, false,
         {Road::reencode}},
        {"upper-case JPG recompressed", "a.JPG", "a (1).JPG", [](BatchSettings& s) { s.recompressOriginal = true; },
         false, false, {Road::reencode}},
        {"resized png", "a.png", "a (1).png", [](BatchSettings&) {}, true, false, {Road::reencode}},
        {"resized gif kept whole, the size said", "a.gif", "a (1).gif", [](BatchSettings&) {}, true, false,
         {Road::copy, false, false, true}},
        {"resized gif replacing itself is not left silently", "a.gif", "a.gif", replace, true, false,
         {Road::leaveInPlace, false, false, true}},
        {"resized animated webp kept whole, the size said", "a.webp", "a (1).webp", watermark, true, true,
         {Road::copy, true, false, true}},
        {"animated webp keeps its frames", "a.webp", "a (1).webp", watermark, false, true, {Road::copy, true, false}},
        {"animated webp to png", "a.webp", "a.png", [](BatchSettings& s) { s.format = F::png; }, false, true,
         {Road::reencode}},
    };
    for (const Row& row : rows) {
        BatchSettings s;
        row.change(s);
        BatchPlan plan;
        plan.record = record(QStringLiteral("/p/") + row.source);
        plan.outputName = QString::fromUtf8(row.output);
        // The plan is put together by hand, so this has to agree with the settings, as several
        // rows switch replacing on.
        plan.isReplace = s.isReplacing();
        const auto got = BatchPlanner::road(plan, s, row.target, row.multiPage);
        EXPECT_EQ(got.road, row.road.road) << row.what;
        EXPECT_EQ(got.watermarkSkipped, row.road.watermarkSkipped) << row.what;
        EXPECT_EQ(got.adjustmentSkipped, row.road.adjustmentSkipped) << row.what;
        EXPECT_EQ(got.resizeSkipped, row.road.resizeSkipped) << row.what;
    }
}

TEST(BatchPlannerTest, EncoderTypeAndQuality)
{
    using T = ImageEncoder::Type;
    // The original format takes its type from the source's extension, with heif and tif as other
    // spellings. A chosen format ignores the extension, so gif stays gif for a png source.
    EXPECT_EQ(BatchPlanner::encoderType(F::original, "heif"), T::heic);
    EXPECT_EQ(BatchPlanner::encoderType(F::original, "tif"), T::tiff);
    EXPECT_EQ(BatchPlanner::encoderType(F::original, "bmp"), T::bmp);
    EXPECT_EQ(BatchPlanner::encoderType(F::gif, "png"), T::gif);
    for (T lossy : {T::jpeg, T::webp, T::heic, T::avif})
        EXPECT_EQ(BatchPlanner::qualityFor(lossy, 0.5), 0.5);
    // No value at all, rather than some default, tells that quality doesn't apply to these types.
    for (T lossless : {T::png, T::tiff, T::bmp, T::gif})
        EXPECT_FALSE(BatchPlanner::qualityFor(lossless, 0.5));
}

// Each percent the quality slider stores reads back from the export log's
// parameters as the percent it showed, and the encoder writes that percent:
// 0.29 × 100 lies just below 29 in binary, which once showed 28 and wrote 29.
// A value no slider position stores, as an older sheet's finer slider left
// in the log, reads as the whole percent it showed then.
TEST(BatchPlannerTest, QualityShowsReadsBackAndEncodesAsOnePercent)
{
    // Sends the quality through the text of the parameters and back, as a reader of the log would
    // get it. A missing key gives -1, which fails the comparisons.
    const auto storedQuality = [](double quality) {
        BatchSettings s;
        s.format = F::jpeg;
        s.quality = quality;
        const QJsonObject o = QJsonDocument::fromJson(s.parametersJSON().value_or(QString()).toUtf8()).object();
        return o.value(QStringLiteral("quality")).toDouble(-1);
    };
    const auto encoded = [](double quality) {
        return ImageEncoder::qualityPercent(BatchPlanner::qualityFor(ImageEncoder::Type::jpeg, quality).value_or(-1));
    };
    // Tries every whole percent, because just some of them divided by 100 fall below their exact
    // value in binary.
    for (int percent = 1; percent <= 100; ++percent) {
        SCOPED_TRACE(percent);
        const double stored = storedQuality(percent / 100.0);
        EXPECT_EQ(BatchPlanner::qualityText(stored), QStringLiteral("%1%").arg(percent));
        EXPECT_EQ(encoded(stored), percent);
    }
    // A fraction of a percent is dropped, not rounded: 0.857 gives 85 and 0.999 gives 99. The sum
    // 0.1 + 0.2 lies slightly above 0.3 and must still give 30.
    const std::pair<double, int> older[] = {
        {0.85, 85}, {0.999, 99}, {0.857, 85}, {0.105, 10}, {0.1 + 0.2, 30}, {0.579, 57}, {1.0, 100}, {0.1, 10},
    };
    for (auto [quality, percent] : older) {
        SCOPED_TRACE(quality);
        const double stored = storedQuality(quality);
        // Exact equality on purpose: the log must return the very same double, or a value near a
        // whole percent could tip to the one below.
        EXPECT_EQ(stored, quality);
        EXPECT_EQ(BatchPlanner::qualityText(stored), QStringLiteral("%1%").arg(percent));
        EXPECT_EQ(encoded(stored), percent);
    }
    // Out of the encoder's range, or no number: what is written is shown.
    const std::pair<double, int> outside[] = {
        {0.0, 1}, {-0.5, 1}, {1.5, 100}, {std::numeric_limits<double>::quiet_NaN(), 100},
        {std::numeric_limits<double>::infinity(), 100},
    };
    for (auto [quality, percent] : outside) {
        SCOPED_TRACE(quality);
        EXPECT_EQ(BatchPlanner::qualityText(quality), QStringLiteral("%1%").arg(percent));
        EXPECT_EQ(encoded(quality), percent);
    }
}

TEST(BatchPlannerTest, WorkerCount)
{
    // Half the cores, rounded down and held between 2 and 4: 7 cores give 3, 1 core still gives 2,
    // and 64 give 4.
    const std::pair<int, int> rows[] = {{1, 2}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 4}, {10, 4}, {64, 4}};
    for (auto [cores, workers] : rows)
        EXPECT_EQ(BatchPlanner::workerCount(cores), workers) << cores;
}

TEST(BatchPlannerTest, SheetRules)
{
    using BatchPlanner::resizeValueAfterModeChange;
    // Both flags on add two formats to the six that are offered without them.
    EXPECT_EQ(BatchPlanner::availableFormats(true, true).size(), 8);
    EXPECT_EQ(BatchPlanner::availableFormats(false, false),
              (QList<F>{F::original, F::jpeg, F::png, F::heic, F::tiff, F::gif}));
    EXPECT_EQ(BatchPlanner::qualityText(0.85), QStringLiteral("85%"));
    EXPECT_EQ(BatchPlanner::qualityText(1.0), QStringLiteral("100%"));
    EXPECT_EQ(BatchPlanner::qualityText(0.105), QStringLiteral("10%"));
    EXPECT_EQ(BatchPlanner::qualityText(0.999), QStringLiteral("99%"));
    // Cuts the fraction off like the quality text, so 20.9 shows as 20 and not 21.
    EXPECT_EQ(BatchPlanner::percentText(20.9), QStringLiteral("20%"));
    EXPECT_TRUE(BatchPlanner::showsQualitySlider(F::heic, false));
    EXPECT_FALSE(BatchPlanner::showsQualitySlider(F::png, true));
    EXPECT_FALSE(BatchPlanner::showsQualitySlider(F::original, false));
    // The second argument matters for the original format: it shows the slider when true and hides
    // it when false. PNG has no slider even when it is true.
    EXPECT_TRUE(BatchPlanner::showsQualitySlider(F::original, true));

    struct Text {
        double value;
        double defaultValue;
        // With a unit the offset is rounded to a whole number, so -12.6 shows as -13°. Without one
        // it gets two decimals.
        const char* unit;
        const char* text;
        // Tells whether the value counts as unchanged, not whether the text shows zero: 0.0004 is
        // at the default and shows "0°", while 0.3 isn't and shows "+0°". NaN counts as being at
        // the default.
        bool atDefault;
        // Taken from the rounded text and relative to the default: 0.51 against 0.5 must give
        // exactly 0.01, although the plain subtraction leaves a tiny remainder.
        double number; // what a reader reads: the number the text shows
    };
    const Text texts[] = {
        {0, 0, "°", "0°", true, 0},          {0.0004, 0, "°", "0°", true, 0},     {0.3, 0, "°", "+0°", false, 0},
        {-12.6, 0, "°", "-13°", false, -13}, {179.6, 0, "°", "+180°", false, 180}, {1, 1, "", "0", true, 0},
        {1.25, 1, "", "+0.25", false, 0.25}, {0.4, 1, "", "-0.60", false, -0.6},  {0.004, 0, "", "+0.00", false, 0},
        {-0.004, 0, "", "-0.00", false, 0},  {0.51, 0.5, "", "+0.01", false, 0.01},
        {std::numeric_limits<double>::quiet_NaN(), 0, "", "0", true, 0},
    };
    for (const Text& t : texts) {
        const auto got = BatchPlanner::adjustmentValueText(t.value, t.defaultValue, QString::fromUtf8(t.unit));
        EXPECT_EQ(got.text, QString::fromUtf8(t.text)) << t.value;
        EXPECT_EQ(got.atDefault, t.atDefault) << t.value;
        EXPECT_EQ(got.number, t.number) << t.value;
        // Negative zero equals zero in a comparison, so the check above can't see it. The row with
        // -0.004 shows "-0.00" but must give a plain 0.
        EXPECT_FALSE(std::signbit(got.number) && got.number == 0) << t.value;
    }

    struct Row {
        M mode;
        int value;
        // The dimension of the one chosen picture, if known. When present it replaces the old
        // value, so 50 becomes 4000 for the long edge.
        std::optional<int> single;
        int after;
    };
    // Without such a dimension a usable value is kept. A percent outside 5 to 300 goes back to
    // 100, so a leftover 1920 pixels doesn't become 1920 percent. A pixel size of 0 becomes 1920,
    // and with no resizing the value stays as it is.
    const Row rows[] = {
        {M::percent, 1920, {}, 100}, {M::percent, 300, {}, 300}, {M::percent, 4, {}, 100},
        {M::none, 0, {}, 0},         {M::width, 0, {}, 1920},    {M::height, 50, {}, 50},
        {M::longEdge, 50, 4000, 4000},
    };
    for (const Row& r : rows)
        EXPECT_EQ(resizeValueAfterModeChange(r.mode, r.value, r.single), r.after) << int(r.mode) << " " << r.value;
    // Goes to the nearest limit, unlike the change of mode above, which falls back to 100.
    EXPECT_EQ(BatchPlanner::clampedPercent(500), 300);
    EXPECT_EQ(BatchPlanner::clampedPercent(2), 5);

    const QList<ImageRecord> one{record("/p/a.jpg", 4000, 3000)};
    EXPECT_EQ(BatchPlanner::singleImageDimension(one, M::longEdge), 4000);
    EXPECT_EQ(BatchPlanner::singleImageDimension(one, M::height), 3000);
    EXPECT_FALSE(BatchPlanner::singleImageDimension(one, M::percent));
    // A width of 0 counts as unknown, so it can't be offered as a starting value.
    EXPECT_FALSE(BatchPlanner::singleImageDimension({record("/p/a.jpg", 0, 3000)}, M::width));
    // Two pictures give no single dimension, even when their sizes agree.
    EXPECT_FALSE(BatchPlanner::singleImageDimension(one + one, M::width));
}

TEST(BatchPlannerTest, SummaryCountsAndSharedReason)
{
    // A null reason leaves the result without a message. With no output path either, it still
    // stands for a failure.
    auto failed = [](const char* reason) {
        BatchItemResult r;
        if (reason)
            r.errorMessage = QString::fromUtf8(reason);
        return r;
    };
    BatchItemResult ok;
    ok.outputPath = QStringLiteral("/p/a.jpg");
    // Set on the picture that succeeded: a resize held at its limit is counted apart from
    // failures.
    ok.resizeClamped = true;
    BatchSummary summary{{ok, failed("解码失败"), failed("解码失败"), failed("解码失败")}, false};
    EXPECT_EQ(summary.succeededCount(), 1);
    EXPECT_EQ(summary.failures().size(), 3);
    EXPECT_EQ(summary.resizeClampedCount(), 1);
    EXPECT_EQ(BatchPlanner::sharedFailureReason(summary.failures()), QStringLiteral("解码失败"));
    EXPECT_FALSE(BatchPlanner::sharedFailureReason({failed("解码失败")})) << "one failure";
    // A failure without a message can't be passed over: next to a different reason it means that
    // no reason is shared.
    EXPECT_FALSE(BatchPlanner::sharedFailureReason({failed("解码失败"), failed(nullptr)}));
    // A missing message counts as the text "未知错误", so it agrees with a failure that says exactly
    // that.
    EXPECT_EQ(BatchPlanner::sharedFailureReason({failed(nullptr), failed("未知错误")}), QStringLiteral("未知错误"));
}

} // namespace
