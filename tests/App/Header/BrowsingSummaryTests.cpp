/*
 * Checks the statistics line at three levels: its text from hand-made inputs, the counting of
 * records by extension, and a live summary over an AppState with a real folder. The live tests
 * turn on countPasses(), which must stand still while the search text or the pixel sizes change
 * and must rise after a reload that finds another file. Scanning, filtering and size reading
 * finish later than the call that starts them, so each step waits for the state before it reads
 * the line.
 */
#include "App/State/AppStateTestSupport.h"

#include "App/Header/BrowsingSummary.h"
#include "Utilities/InfoFormatters.h"

#include <QSemaphore>
#include <QSignalSpy>

using namespace TestSupport;
using SummaryInputs = BrowsingSummary::Inputs;
using Counts = BrowsingSummary::Counts;

namespace {

// No file is created; format and size are simply set. An empty format leaves the path ending in a
// dot.
ImageRecord record(const QString& format, qint64 size)
{
    ImageRecord r;
    r.path = QStringLiteral("/f/x.") + format;
    r.format = format;
    r.fileSize = size;
    return r;
}

} // namespace

// The line's parts in order, each only when it counts.
TEST(BrowsingSummary, StatisticsLineCases)
{
    SummaryInputs nothing;
    SummaryInputs scanning;
    // Filtering, album and counts are set as well, to show that scanning replaces the whole line
    // and not just one part.
    scanning.isScanning = scanning.isFiltering = scanning.inAlbum = true;
    scanning.imageCount = 10;
    scanning.counts = {10, 0, 0, 100};
    SummaryInputs mixed;
    mixed.imageCount = mixed.displayedCount = 6;
    mixed.subfolderCount = 4;
    // Photos, videos, other files, then bytes: this row reads as 3 photos, 1 video and 2 other
    // files, with 2500000 as the size.
    mixed.counts = {3, 1, 2, 2500000};
    SummaryInputs onlyFolders;
    onlyFolders.subfolderCount = 4;
    SummaryInputs filtered;
    filtered.isFiltering = true;
    filtered.displayedCount = 2;
    filtered.imageCount = 10;
    // The counts cover all 10 images, not the 2 found, so the line says 2 of 10 and still lists 10
    // photos.
    filtered.counts = {10, 0, 0, 0};
    SummaryInputs album;
    album.inAlbum = true;
    album.imageCount = album.displayedCount = 1;
    album.counts = {1, 0, 0, 1000};
    album.albumMissingCount = 2;
    album.albumOfflineCount = 1;
    SummaryInputs folderWithAlbumLeftovers = album;
    // The missing and offline counts stay set, and only inAlbum decides whether they are shown.
    folderWithAlbumLeftovers.inAlbum = false;

    // Expected sizes come from the same formatter, so these rows do not depend on how it writes a
    // size.
    const QString kb = InfoFormatters::fileSize(1000);
    const struct {
        const char* name;
        SummaryInputs in;
        QString expected;
    } cases[] = {
        {"nothing open", nothing, QStringLiteral("共 0 项")},
        {"scanning wins", scanning, QStringLiteral("正在扫描…")},
        {"mixed folder", mixed,
         QStringLiteral("4 个文件夹 · 3 张照片 · 1 个视频 · 2 个其他文件 · 共 ") + InfoFormatters::fileSize(2500000)},
        {"only folders", onlyFolders, QStringLiteral("4 个文件夹")},
        {"filtered", filtered, QStringLiteral("找到 2 项（共 10 项） · 10 张照片 · 共 ") + InfoFormatters::fileSize(0)},
        {"album", album, QStringLiteral("1 张照片 · 共 ") + kb + QStringLiteral(" · 2 项找不到原文件 · 1 项所在磁盘未连接")},
        {"folder ignores album lists", folderWithAlbumLeftovers, QStringLiteral("1 张照片 · 共 ") + kb},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrowsingSummary::statsText(c.in), c.expected) << c.name;
}

// Kinds by extension: the video list first, then image types (the system's
// too), everything else (no extension included) another file; each
// extension is looked up once.
TEST(BrowsingSummary, CountsKindsAndSizesOncePerExtension)
{
    QList<ImageRecord> records;
    records << record(QStringLiteral("jpg"), 10) << record(QStringLiteral("jpg"), 20)
            << record(QStringLiteral("mov"), 300) << record(QStringLiteral("mp4"), 400)
            << record(QString(), 5) << record(QStringLiteral("txt"), 6) << record(QStringLiteral("svg"), 7);
    QHash<QString, BrowsingSummary::Kind> cache;
    const Counts counts = BrowsingSummary::count(records, cache);
    // Photos are jpg twice and svg, videos mov and mp4, others the empty extension and txt. The
    // sizes add up to 10 + 20 + 300 + 400 + 5 + 6 + 7 = 748.
    EXPECT_EQ(counts, (Counts{3, 2, 2, 748}));
    // Seven records but six extensions: jpg is shared, and the empty one has an entry of its own.
    EXPECT_EQ(cache.size(), 6);
    EXPECT_EQ(cache.value(QStringLiteral("svg")), BrowsingSummary::Kind::photo);
    EXPECT_EQ(cache.value(QStringLiteral("mov")), BrowsingSummary::Kind::video);
    EXPECT_EQ(cache.value(QString()), BrowsingSummary::Kind::other);
}

namespace {

class BrowsingSummaryState : public AppStateFixture {};

} // namespace

// Over a real folder: the title is the folder's name, and typing in the
// search field changes the line without counting the records again; a
// rescan counts them anew.
TEST_F(BrowsingSummaryState, CountsOnlyWhenTheRecordsChange)
{
    AppState state(dependencies());
    BrowsingSummary summary(state);
    EXPECT_EQ(summary.title(), QStringLiteral("Lumvex"));
    EXPECT_EQ(BrowsingSummary::backTitle(state), QStringLiteral("返回")) << "the viewer's back key with nothing open";
    EXPECT_EQ(summary.statsText(), QStringLiteral("共 0 项"));

    // The line break in the name must come out as U+FFFD in the title, and "d", having no
    // extension, counts as another file.
    const QString folder = makeFolder(QStringLiteral("Trip\nDay"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                                                                    QStringLiteral("c.mov"), QStringLiteral("d")});
    navigateAndWait(state, folder);
    EXPECT_EQ(summary.title(), QStringLiteral("Trip\uFFFDDay"));
    EXPECT_EQ(BrowsingSummary::backTitle(state), summary.title());
    const QString size = InfoFormatters::fileSize(4);
    EXPECT_EQ(summary.statsText(), QStringLiteral("2 张照片 · 1 个视频 · 1 个其他文件 · 共 ") + size);
    // The exact number is left open; the later checks only compare with this value.
    const int passes = summary.countPasses();
    EXPECT_GE(passes, 1);

    state.setSearchText(QStringLiteral("a"));
    ASSERT_TRUE(waitUntil([&] { return state.displayedImages().size() == 1; }));
    EXPECT_EQ(summary.statsText(),
              QStringLiteral("找到 1 项（共 4 项） · 2 张照片 · 1 个视频 · 1 个其他文件 · 共 ") + size);
    state.setSearchText(QStringLiteral("ab"));
    ASSERT_TRUE(waitUntil([&] { return state.displayedImages().isEmpty(); }));
    // Read for its effect: if the line were counted on demand, the extra pass would show in the
    // next check.
    summary.statsText();
    EXPECT_EQ(summary.countPasses(), passes);

    // The header of a new shell (a theme switch) reads the same counts.
    {
        // A summary made just now reports the same number of passes, so neither the counts nor
        // that number belong to a single summary object.
        BrowsingSummary next(state);
        EXPECT_EQ(next.statsText(),
                  QStringLiteral("找到 0 项（共 4 项） · 2 张照片 · 1 个视频 · 1 个其他文件 · 共 ") + size);
        EXPECT_EQ(next.countPasses(), passes);
    }

    // Cleared before the reload, so the line expected at the end has no "found" part.
    state.setSearchText(QString());
    TestSupport::writeFile(folder + QStringLiteral("/e.mp4"));
    QSignalSpy told(&summary, &BrowsingSummary::countsChanged);
    state.reload();
    // Five records alone are not enough: while the scan runs, the line would show the scanning
    // text.
    ASSERT_TRUE(waitUntil([&] { return state.images().size() == 5 && !state.isScanning(); }));
    EXPECT_GE(told.count(), 1);
    EXPECT_EQ(summary.statsText(), QStringLiteral("2 张照片 · 2 个视频 · 1 个其他文件 · 共 ") + InfoFormatters::fileSize(5));
    EXPECT_GT(summary.countPasses(), passes);
}

// Pixel sizes arriving in batches change no kind or byte count: the line is
// told, but the records are not counted again.
TEST_F(BrowsingSummaryState, PixelSizesDoNotCountAgain)
{
    // Starts without permits, so size reading blocks until the test releases it. Declared before
    // the state, it also outlives it.
    QSemaphore gate;
    auto deps = dependencies();
    deps.pixelSizeReader = [&](const QString&) -> std::optional<QSize> {
        gate.acquire();
        return QSize(40, 30);
    };
    AppState state(deps);
    BrowsingSummary summary(state);
    QSignalSpy finished(&state, &AppState::dimensionPassFinished);
    const QString folder = makeFolder(QStringLiteral("Sizes"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    navigateAndWait(state, folder);
    // Line and passes are taken while the readers are still held, so a recount caused by the sizes
    // could not go unnoticed.
    const QString line = summary.statsText();
    const int passes = summary.countPasses();

    QSignalSpy told(&summary, &BrowsingSummary::countsChanged);
    // One permit for each of the two images.
    gate.release(2);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    // Makes sure the sizes did reach the records; otherwise an unchanged line would prove nothing.
    ASSERT_EQ(state.images().first().width, 40);
    EXPECT_GE(told.count(), 1);
    EXPECT_EQ(summary.statsText(), line);
    EXPECT_EQ(summary.countPasses(), passes);
}
