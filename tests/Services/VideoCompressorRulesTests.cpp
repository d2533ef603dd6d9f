/*
 * Pins the plain rules behind video compression: how the output size, bitrate, name, progress and
 * status wording follow from given values, using made-up paths and numbers and no real clip. Where
 * a rule has many cases, the test walks a table and streams the input into the failure message, so
 * a broken row names itself. The tests share no state and can run in any order. A changed limit or
 * wording in the rules needs the matching row changed here.
 */
#include "Services/VideoCompressor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace VideoCompressor;

TEST(VideoCompressorRules, RecommendedBitrateAtEveryBoundary)
{
    struct Case {
        int shortSide;
        std::int64_t h264;
        std::int64_t hevc;
    };
    // Rows come in pairs around each limit: 1440, 1000 and 700 belong to the upper step, 1439, 999
    // and 699 to the lower one. The HEVC figure is 60 % of the H.264 one at each step, for example
    // 8000000 × 0.6 = 4800000.
    const Case cases[] = {
        {4320, 20000000, 12000000}, {1440, 20000000, 12000000}, {1439, 8000000, 4800000},
        {1000, 8000000, 4800000},   {999, 4000000, 2400000},    {700, 4000000, 2400000},
        {699, 2000000, 1200000},    {2, 2000000, 1200000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recommendedBitrate(c.shortSide, Codec::h264), c.h264) << c.shortSide;
        EXPECT_EQ(recommendedBitrate(c.shortSide, Codec::hevc), c.hevc) << c.shortSide;
    }
}

TEST(VideoCompressorRules, OutputSizeScalesTheShorterSideAndNeverEnlarges)
{
    struct Case {
        int width, height;
        Resolution resolution;
        Size expected;
    };
    // The shorter side comes down to the chosen height, the longer follows in proportion, and both
    // end even. For 1000×562 at 480 the longer side is 1000 × 480 / 562 ≈ 854.1, so 854. Odd sides
    // go up by one even without scaling, as 3 becomes 4 in the last row.
    const Case cases[] = {
        {1920, 1080, Resolution::p720, {1280, 720}},
        {1000, 562, Resolution::p480, {854, 480}},
        {3840, 2160, Resolution::p1080, {1920, 1080}},
        {1080, 1920, Resolution::p720, {720, 1280}},   // portrait frames
        {640, 360, Resolution::p1080, {640, 360}},     // never enlarged
        {640, 360, Resolution::p480, {640, 360}},
        {1921, 1081, Resolution::original, {1922, 1082}},
        {1279, 719, Resolution::original, {1280, 720}},
        {1920, 1080, Resolution::p2160, {1920, 1080}},
        {-1920, 1080, Resolution::p720, {1280, 720}},  // a stored negative side counts by its length
        {1, 1, Resolution::original, {2, 2}},          // at least 2
        {4000, 3, Resolution::p480, {4000, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outputSize(c.width, c.height, c.resolution), c.expected) << c.width << "x" << c.height;
}

TEST(VideoCompressorRules, BitrateIsChosenOrRecommendedAndCappedAtTheSource)
{
    struct Case {
        Settings settings;
        Size output;
        std::int64_t source;
        std::int64_t expected;
    };
    // A setting of 20 asks for 20 × 1000000 bits a second, cut to 3000000 when the source has only
    // that. The cap only lowers: 1 against a source of 9000000 stays 1000000. A setting of 0 takes
    // the recommended rate for the output's shorter side, then the same cap. A source of 0 sets no
    // cap.
    const Case cases[] = {
        {{Codec::h264, Resolution::p1080, 0}, {1920, 1080}, 0, 8000000},
        {{Codec::h264, Resolution::p1080, 0}, {1920, 1080}, 5000000, 5000000},
        {{Codec::h264, Resolution::p1080, 20}, {1920, 1080}, 3000000, 3000000},
        {{Codec::h264, Resolution::p1080, 20}, {1920, 1080}, 0, 20000000},
        {{Codec::hevc, Resolution::p720, 0}, {1280, 720}, 0, 2400000},
        {{Codec::hevc, Resolution::p720, 0}, {720, 1280}, 0, 2400000}, // the shorter side decides
        {{Codec::hevc, Resolution::p720, 1}, {1280, 720}, 9000000, 1000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bitrate(c.settings, c.output, c.source), c.expected) << c.settings.bitrateMbps;
}

TEST(VideoCompressorRules, RawValuesOutsideTheTablesAreRefused)
{
    EXPECT_EQ(codecFromRawValue(QStringLiteral("h264")), Codec::h264);
    EXPECT_EQ(codecFromRawValue(QStringLiteral("hevc")), Codec::hevc);
    // Matching is exact: another case, a trailing space or the codec's other common name gives an
    // empty result, not a default.
    for (const char* raw : {"HEVC", "h265", "", "hevc "})
        EXPECT_FALSE(codecFromRawValue(QString::fromUtf8(raw))) << raw;
    // Round trip over the whole list: a resolution added there but not to the parser fails here.
    for (const Resolution r : allResolutions)
        EXPECT_EQ(resolutionFromRawValue(rawValue(r)), r);
    for (const int raw : {1440, -1, 1, 360})
        EXPECT_FALSE(resolutionFromRawValue(raw)) << raw;
    EXPECT_EQ(title(Resolution::p1080), QStringLiteral("1080p"));
    EXPECT_EQ(title(Resolution::p480), QStringLiteral("480p"));
    EXPECT_EQ(title(Resolution::original), QStringLiteral("保持原尺寸"));
    EXPECT_EQ(title(Codec::hevc), QStringLiteral("HEVC / H.265（同画质更小）"));
    EXPECT_EQ(bitrateTitle(0), QStringLiteral("自动（按分辨率推荐）"));
    // The number and its unit never break apart.
    EXPECT_TRUE(bitrateTitle(8).endsWith(QStringLiteral("8\u00a0Mbps"))) << bitrateTitle(8).toStdString();
}

TEST(VideoCompressorRules, SupportedExtensionsIgnoreCase)
{
    for (const char* name : {"a.mp4", "a.MOV", "a.m4v", "a.3gp", "a.3G2", "a.mpg", "a.mpeg", "a.mts", "a.M2TS"})
        EXPECT_TRUE(isSupported(QString::fromUtf8(name))) << name;
    // "mp4" alone has no dot and so no extension, and "a.mp4.txt" is judged by its last one.
    for (const char* name : {"a.mkv", "a.avi", "a.webm", "mp4", "a.mp4.txt", "a"})
        EXPECT_FALSE(isSupported(QString::fromUtf8(name))) << name;
}

TEST(VideoCompressorRules, OutputNamesDropOnlyTheLastExtensionAndFitTheFileSystem)
{
    EXPECT_EQ(outputName(QStringLiteral("/v/clip.mov"), 0), QStringLiteral("clip-压缩.mp4"));
    // The second argument counts from 0, and the number in the name is one higher, so the first
    // numbered name is (2).
    EXPECT_EQ(outputName(QStringLiteral("/v/clip.mov"), 1), QStringLiteral("clip-压缩 (2).mp4"));
    EXPECT_EQ(outputName(QStringLiteral("/v/clip.mov"), 2), QStringLiteral("clip-压缩 (3).mp4"));
    EXPECT_EQ(outputName(QStringLiteral("/v/a.b.mov"), 0), QStringLiteral("a.b-压缩.mp4"));
    EXPECT_EQ(outputName(QStringLiteral("/v/noext"), 0), QStringLiteral("noext-压缩.mp4"));
    // 84 Chinese characters are 252 bytes: the stem gives way to the tail.
    const QString longStem = QString(84, QChar(0x4e2d));
    // Attempt 7 gives the tail "-压缩 (8).mp4", 15 bytes in UTF-8. That leaves 240 of 255 bytes for
    // the stem, room for at most 80 of its 84 three-byte characters.
    const QString name = outputName(QStringLiteral("/v/") + longStem + QStringLiteral(".mp4"), 7);
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_TRUE(name.endsWith(QStringLiteral("-压缩 (8).mp4")));
    // What stands before the tail must be a leading part of the stem; a cut inside a character
    // would leave something else there.
    EXPECT_TRUE(longStem.startsWith(name.section(QStringLiteral("-压缩"), 0, 0)));
}

TEST(VideoCompressorRules, ErrorDescriptions)
{
    EXPECT_EQ((CompressError{CompressError::cannotRead, QStringLiteral("x")}).errorDescription(), QStringLiteral("无法读取：x"));
    EXPECT_EQ((CompressError{CompressError::cannotWrite, QStringLiteral("y")}).errorDescription(), QStringLiteral("写入失败：y"));
    EXPECT_EQ((CompressError{CompressError::noVideoTrack, {}}).errorDescription(), QStringLiteral("文件里没有视频轨道。"));
    EXPECT_EQ((CompressError{CompressError::cancelled, {}}).errorDescription(), QStringLiteral("已取消。"));
}

TEST(VideoCompressorRules, ProgressFractionClamps)
{
    struct Case {
        double seconds, duration, expected;
    };
    // A duration under 0.001 counts as 0.001, so a zero or negative length neither divides by zero
    // nor flips the sign: 0.0005 / 0.001 = 0.5, and 3 against -4 becomes 3 / 0.001, cut to 1. NaN
    // on either side gives 0.
    const Case cases[] = {
        {5, 10, 0.5},   {-1, 10, 0},     {11, 10, 1},  {0.001, 0, 1}, {0.0005, 0, 0.5},
        {3, -4, 1},     {NAN, 10, 0},    {1, NAN, 0},  {0, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(progressFraction(c.seconds, c.duration), c.expected) << c.seconds << " / " << c.duration;
}

TEST(VideoCompressorRules, PercentagesAndOverallProgress)
{
    EXPECT_EQ(percent(0), 0);
    // Rounded down, so 100 appears only once the fraction reaches 1.
    EXPECT_EQ(percent(0.999), 99);
    EXPECT_EQ(percent(1), 100);
    EXPECT_EQ(percent(-0.5), 0);
    EXPECT_EQ(percent(NAN), 0);
    // The value is the number of finished items plus the running item's fraction: 2 with nothing
    // running, and 1 + 0.25 = 1.25 below.
    const OverallProgress between = overallProgress(2, std::nullopt, 3);
    EXPECT_DOUBLE_EQ(between.value, 2);
    EXPECT_DOUBLE_EQ(between.total, 3);
    EXPECT_DOUBLE_EQ(overallProgress(1, 0.25, 3).value, 1.25);
    // An empty list gets a total of 1, so the share done is 0 / 1 and not 0 / 0.
    const OverallProgress none = overallProgress(0, std::nullopt, 0);
    EXPECT_DOUBLE_EQ(none.value, 0);
    EXPECT_DOUBLE_EQ(none.total, 1);
}

TEST(VideoCompressorRules, StatusTextsAndSavingsOfEitherSign)
{
    using K = ItemStatus::Kind;
    EXPECT_EQ(statusText(ItemStatus::of(K::pending)).text, QStringLiteral("待压缩"));
    EXPECT_EQ(statusText(ItemStatus::runningAt(0.426)).text, QStringLiteral("42%"));
    EXPECT_EQ(statusText(ItemStatus::failedWith(QStringLiteral("x"))).text, QStringLiteral("失败"));
    EXPECT_EQ(statusText(ItemStatus::of(K::unsupported)).text, QStringLiteral("不支持，跳过"));
    EXPECT_EQ(statusText(ItemStatus::of(K::cancelled)).text, QStringLiteral("已取消"));

    // The numbers are input bytes, output bytes and dropped sound tracks, in that order.
    Result r{QStringLiteral("/v/a-压缩.mp4"), 5000000, 2000000, 0};
    const StatusText plain = statusText(ItemStatus::doneWith(r));
    EXPECT_TRUE(plain.text.contains(QStringLiteral(" → ")));
    EXPECT_TRUE(plain.warning.isEmpty());
    r.droppedAudioTracks = 2;
    // The warning stays apart from the text and opens with a comma, so it can follow the text
    // directly.
    EXPECT_EQ(statusText(ItemStatus::doneWith(r)).warning, QStringLiteral("，去掉了 2 条无法处理的音轨"));

    // Only finished items count, and one that grew takes away from the sum: (1000 - 400) + (500 -
    // 600) = 500.
    const QList<ItemStatus> smaller{ItemStatus::doneWith({{}, 1000, 400, 0}), ItemStatus::failedWith(QStringLiteral("f")),
                                    ItemStatus::doneWith({{}, 500, 600, 0})};
    EXPECT_EQ(savings(smaller), 500);
    EXPECT_TRUE(savingsText(500).startsWith(QStringLiteral("共节省 ")));
    const QList<ItemStatus> larger{ItemStatus::doneWith({{}, 100, 400, 0})};
    EXPECT_EQ(savings(larger), -300);
    EXPECT_TRUE(savingsText(-300).startsWith(QStringLiteral("压缩后比原文件大 ")));
    EXPECT_TRUE(savingsText(-300).endsWith(QStringLiteral("（原视频码率已经很低）。")));
    // Zero still reads as a saving; the other wording starts below it.
    EXPECT_TRUE(savingsText(0).startsWith(QStringLiteral("共节省 ")));
    EXPECT_EQ(savings({}), 0);
}
