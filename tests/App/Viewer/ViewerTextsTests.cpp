/*
 * Checks the strings the viewer shows for saving, playback rate, list position, playback time and
 * trimming, and the text that identifies a thumbnail. The tests are mostly tables: a row holds the
 * input beside the exact string expected, and the loop below streams the row's text or input so
 * that a failure names it. Nothing is shared between tests except Qt's default locale, which the
 * rate test swaps and must put back.
 */
#include "App/Viewer/ThumbnailIdentity.h"
#include "App/Viewer/ViewerTexts.h"

#include "Models/ImageRecord.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Decodes the literal as UTF-8, which the Chinese texts, × and the en dash need. The time tables
// use fromLatin1 instead because their texts are plain ASCII.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(ViewerTexts, SaveStatusTextNamesTheCopyAndHowToUndo)
{
    struct Case {
        bool isCopy;
        const char* filename;
        bool undoable;
        const char* text;
    };
    // The file name appears only in the copy texts; an overwrite gives the same sentence for any
    // name here, and undoable only adds the Ctrl+Z ending. In the last row the line break becomes
    // U+FFFD, written as its three UTF-8 bytes. The \xBD escape ends there only because the next
    // character is no hex digit.
    const Case cases[] = {
        {true, "海边-裁剪.jpg", true, "已另存副本：海边-裁剪.jpg，Ctrl+Z 撤销"},
        {true, "海边-裁剪.jpg", false, "已另存副本：海边-裁剪.jpg"},
        {false, "海边.jpg", true, "已覆盖原图（原图在废纸篓中可放回），Ctrl+Z 撤销"},
        {false, "海边.jpg", false, "已覆盖原图（原图在废纸篓中可放回）"},
        // A name is never read as a placeholder, and stays on one line.
        {true, "%@ %lld.png", true, "已另存副本：%@ %lld.png，Ctrl+Z 撤销"},
        {true, "两行\n名字.png", false, "已另存副本：两行\xEF\xBF\xBD名字.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewerTexts::saveStatusText(c.isCopy, u(c.filename), c.undoable), u(c.text)) << c.text;
}

TEST(ViewerTexts, RateLabelsWholeRatesWithoutDecimals)
{
    // The rate stays a float so that the label has the shortest digits for that type: 1.1f must
    // read 1.1×, not the longer number it becomes when widened to double.
    struct Case {
        float rate;
        const char* label;
    };
    const Case cases[] = {
        {1, "1×"},     {2, "2×"},        {3.0f, "3×"},    {0, "0×"},   {-1, "-1×"}, {0.5f, "0.5×"},
        {1.25f, "1.25×"}, {1.1f, "1.1×"}, {0.75f, "0.75×"}, {1e20f, "1e+20×"},
        {std::numeric_limits<float>::infinity(), "inf×"}, {std::numeric_limits<float>::quiet_NaN(), "nan×"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewerTexts::rateLabel(c.rate), u(c.label)) << c.label;

    // A default-constructed QLocale copies the current default, which is process-wide, so it is
    // kept here and restored at the end. The checks between are EXPECT, which carries on after a
    // failure; an ASSERT could return early and leave later tests in German.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ViewerTexts::rateLabel(0.5f), u("0,5×"));
    EXPECT_EQ(ViewerTexts::rateLabel(2), u("2×"));
    QLocale::setDefault(before);
}

TEST(ViewerTexts, PositionCountsFromOne)
{
    // The first argument is an index from zero, the second a count: index 2 of 12 reads 3 / 12.
    // Thousands get no separator.
    EXPECT_EQ(ViewerTexts::positionText(0, 1), u("1 / 1"));
    EXPECT_EQ(ViewerTexts::positionText(2, 12), u("3 / 12"));
    EXPECT_EQ(ViewerTexts::positionText(9998, 10000), u("9999 / 10000"));
}

TEST(ViewerTexts, PlaybackTimeInWholeSeconds)
{
    // Seconds are cut, not rounded, so 59.999 stays 0:59. Hours appear once there are any, and the
    // minutes are then padded: 3725.25 is 1 h, 2 min and 5 s. Negative and non-finite times read
    // as zero.
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"},         {7.99, "0:07"},       {59.999, "0:59"},   {60, "1:00"},
        {750, "12:30"},      {3599, "59:59"},      {3725.25, "1:02:05"}, {-3, "0:00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00"}, {std::numeric_limits<double>::infinity(), "0:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(ViewerTexts::playbackTime(seconds), QString::fromLatin1(text)) << seconds;
}

// The length shows once known and never short of the position: "0:01 / 0:00"
// read as a clip that ends before it has begun.
TEST(ViewerTexts, PlaybackTimesShowALengthOnlyOnceKnown)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Position and length are compared as the whole seconds shown. 8.9 of 8.2 gives 8 and 8, so
    // the length stays; 9 of 8.2 gives 9 and 8, so it is replaced by dashes, as are zero, negative
    // and non-finite lengths.
    const struct {
        double position;
        double length;
        const char* text;
    } cases[] = {
        {0, 8.2, "0:00 / 0:08"},      {1, 8.2, "0:01 / 0:08"},     {8.2, 8.2, "0:08 / 0:08"},
        {8.9, 8.2, "0:08 / 0:08"},    // the last frame lies past the whole second shown
        {0, 0, "0:00 / -:--"},       {1, 0, "0:01 / -:--"},      {1, -1, "0:01 / -:--"},
        {1, nan, "0:01 / -:--"},     {1, inf, "0:01 / -:--"},    {9, 8.2, "0:09 / -:--"},
        {3725, 3600, "1:02:05 / -:--"}, {nan, 8, "0:00 / 0:08"}, {-2, 8, "0:00 / 0:08"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ViewerTexts::playbackTimes(c.position, c.length), QString::fromLatin1(c.text))
            << c.position << " of " << c.length;
}

// Each frame a trim handle moves by shows as a new hundredth, also where the
// sum of frames falls just short of it in floating point (7 × 0.04), and a
// time that rounds up carries into the seconds and minutes.
TEST(ViewerTexts, TrimTimesShowEachFrameToTheHundredth)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Rounding has to come before the split into minutes and seconds: 59.996 becomes 60.00 and
    // then 1:00.00, where splitting first would give 0:60.00.
    const std::pair<double, const char*> cases[] = {
        {0, "0:00.00"},        {0.04, "0:00.04"},      {7 * 0.04, "0:00.28"}, {0.286, "0:00.29"},
        {59.996, "1:00.00"},   {125.5, "2:05.50"},     {3725.25, "1:02:05.25"}, {-1, "0:00.00"},
        {nan, "0:00.00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(ViewerTexts::trimTime(seconds), QString::fromLatin1(text)) << seconds;
    // Successive frames at 60 a second never read alike.
    for (int frame = 0; frame < 120; ++frame)
        EXPECT_NE(ViewerTexts::trimTime(frame / 60.0), ViewerTexts::trimTime((frame + 1) / 60.0)) << frame;
    EXPECT_EQ(ViewerTexts::trimRange(0.12, 9.96), u("0:00.12 – 0:09.96"));
    // The flag picks the handle named at the end of the reading: false the start, true the end.
    EXPECT_EQ(ViewerTexts::trimRangeReading(0.12, 9.96, false), u("修剪范围：0:00.12 至 0:09.96，正在调整起点"));
    EXPECT_EQ(ViewerTexts::trimRangeReading(0.12, 9.96, true), u("修剪范围：0:00.12 至 0:09.96，正在调整终点"));
}

TEST(ThumbnailIdentity, PathAndTheShortestTimeThatReadsBack)
{
    struct Case {
        double time;
        const char* text;
    };
    // Whole numbers keep a .0, and negative zero keeps its sign. The exponent form begins at 1e16
    // and below 0.0001, with at least two exponent digits.
    const Case cases[] = {
        {1.5, "1.5"},
        {2, "2.0"},
        {0, "0.0"},
        {-0.0, "-0.0"},
        {-3, "-3.0"},
        {1700000000.123, "1700000000.123"},
        {1700000000, "1700000000.0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ThumbnailIdentity::timeText(c.time), u(c.text)) << c.text;
        // Infinities and NaN are left out, NaN because it never equals itself. Since -0.0 == 0.0,
        // only the text comparison above notices a lost sign.
        if (std::isfinite(c.time)) {
            bool ok = false;
            EXPECT_EQ(ThumbnailIdentity::timeText(c.time).toDouble(&ok), c.time) << c.text;
            EXPECT_TRUE(ok);
        }
    }

    ImageRecord record;
    // The bar in the path stays unescaped although a bar also separates path and time.
    record.path = u("/照片/a|b.jpg");
    record.modifiedAt = 1700000000.25;
    EXPECT_EQ(ThumbnailIdentity::text(record), u("/照片/a|b.jpg|1700000000.25"));
    ImageRecord touched = record;
    touched.modifiedAt += 1;
    ImageRecord renamed = record;
    renamed.path = u("/照片/c.jpg");
    EXPECT_NE(ThumbnailIdentity::text(touched), ThumbnailIdentity::text(record));
    EXPECT_NE(ThumbnailIdentity::text(renamed), ThumbnailIdentity::text(record));
    ImageRecord again = record;
    again.fileSize = 99; // another scan of the same file
    EXPECT_EQ(ThumbnailIdentity::text(again), ThumbnailIdentity::text(record));
}
