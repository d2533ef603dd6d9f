#include "App/State/AppStateTestSupport.h"

#include "App/Info/InfoPanelContent.h"
#include "App/Info/StatusText.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>

#include <atomic>

using namespace TestSupport;

namespace {

// clip.mov, notes.txt, p01.jpg ... p12.jpg by name: 13 viewer pages, 14 files.
class AppStateLookupTest : public AppStateFixture {
protected:
    QString folder;

    void SetUp() override
    {
        AppStateFixture::SetUp();
        QStringList files;
        for (int i = 1; i <= 12; ++i)
            files << QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        files << QStringLiteral("clip.mov") << QStringLiteral("notes.txt");
        folder = makeFolder(QStringLiteral("Photos"), files);
    }

    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }
};

} // namespace

TEST_F(AppStateLookupTest, ViewerPositionCountsThePagesOfTheDisplayedList)
{
    AppState state(dependencies());
    navigateAndWait(state, folder);
    using P = AppState::ViewerPosition;

    EXPECT_EQ(state.viewerPosition(), (P{std::nullopt, 13})); // viewer closed
    state.setViewerImage(displayedRecord(state, QStringLiteral("p03.jpg")));
    EXPECT_EQ(state.viewerPosition(), (P{3, 13}));
    EXPECT_EQ(StatusText::make(StatusInputs::from(state)), QStringLiteral("4 / 13 · p03.jpg"));
    state.setViewerImage(displayedRecord(state, QStringLiteral("notes.txt"))); // no page
    EXPECT_EQ(state.viewerPosition(), (P{std::nullopt, 13}));
    EXPECT_EQ(StatusText::make(StatusInputs::from(state)), QStringLiteral("notes.txt"));

    // Another sort order and a search rebuild the pages.
    state.setSortAscending(false);
    state.setViewerImage(displayedRecord(state, QStringLiteral("p03.jpg")));
    EXPECT_EQ(state.viewerPosition(), (P{9, 13})); // p12 ... p01, then clip.mov
    state.setSearchText(QStringLiteral("p1"));
    EXPECT_EQ(state.viewerPosition().total, 3);
    EXPECT_EQ(state.viewerPosition().index, std::nullopt); // the search closed the viewer
    state.setViewerImage(displayedRecord(state, QStringLiteral("p10.jpg")));
    EXPECT_EQ(state.viewerPosition(), (P{2, 3}));

    // Stepping agrees with the position.
    state.showPreviousImage();
    EXPECT_EQ(state.viewerImage()->filename, QStringLiteral("p11.jpg"));
    EXPECT_EQ(state.viewerPosition(), (P{1, 3}));
}

TEST_F(AppStateLookupTest, FocusedImageFollowsTheListThroughPixelSizesAndRescans)
{
    auto deps = dependencies();
    deps.pixelSizeReader = [](const QString&) -> std::optional<QSize> { return QSize(40, 30); };
    AppState state(deps);
    QSignalSpy finished(&state, &AppState::dimensionPassFinished);
    navigateAndWait(state, folder);

    state.setFocusedID(file(QStringLiteral("p05.jpg")));
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    // The pass republished the records; the lookup gives the new one.
    ASSERT_TRUE(state.focusedImage());
    EXPECT_EQ(state.focusedImage()->filename, QStringLiteral("p05.jpg"));
    EXPECT_EQ(state.focusedImage()->width, 40);
    const auto details = std::get<InfoPanelContent::Details>(InfoPanelContent::make(0, state.focusedImage()));
    EXPECT_EQ(details.rows[1].value, QStringLiteral("40 × 30"));
    // A search, and clearing it, show the sized records too.
    for (const QString& text : {QStringLiteral("p0"), QString()}) {
        state.setSearchText(text);
        EXPECT_EQ(displayedRecord(state, QStringLiteral("p05.jpg")).width, 40) << text.toStdString();
    }

    // A focus on a path that is not listed has no record.
    state.setFocusedID(file(QStringLiteral("nothere.jpg")));
    EXPECT_EQ(state.focusedImage(), std::nullopt);
    EXPECT_EQ(InfoPanelContent::make(0, state.focusedImage()), InfoPanelContent::Content(InfoPanelContent::NoFile{}));

    // A file that arrives with a rescan is found; one that left is not.
    writeFile(file(QStringLiteral("new.jpg")));
    QFile::remove(file(QStringLiteral("p01.jpg")));
    state.reload();
    waitForScan(state);
    ASSERT_TRUE(waitUntil([&] { return state.images().size() == 14; }));
    state.setFocusedID(file(QStringLiteral("new.jpg")));
    ASSERT_TRUE(state.focusedImage());
    EXPECT_EQ(state.focusedImage()->path, file(QStringLiteral("new.jpg")));
    state.setFocusedID(file(QStringLiteral("p01.jpg")));
    EXPECT_EQ(state.focusedImage(), std::nullopt);
}

// Sizes reach each file's own record in both lists, also while the shown list
// is sorted apart from the folder's order, and through a search after.
TEST_F(AppStateLookupTest, PixelSizesReachTheirOwnRowsInASortedList)
{
    auto deps = dependencies();
    std::atomic<bool> open{false};
    // p07.jpg is 70 × 7: every file a size of its own.
    deps.pixelSizeReader = [&open](const QString& path) -> std::optional<QSize> {
        for (int i = 0; i < 500 && !open; ++i)
            QThread::msleep(10);
        const int n = QFileInfo(path).baseName().mid(1).toInt();
        return QSize(n * 10, n);
    };
    AppState state(deps);
    QSignalSpy finished(&state, &AppState::dimensionPassFinished);
    navigateAndWait(state, folder);
    state.setSortAscending(false);
    open = true;
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));

    const auto check = [](const ImageRows& list) {
        for (const ImageRecord& r : list) {
            if (!r.filename.endsWith(QLatin1String(".jpg")))
                continue;
            const int n = r.filename.mid(1, 2).toInt();
            EXPECT_EQ(r.width, n * 10) << r.filename.toStdString();
            EXPECT_EQ(r.height, n) << r.filename.toStdString();
        }
    };
    check(state.displayedImages());
    check(state.images());
    state.setSearchText(QStringLiteral("p1"));
    ASSERT_EQ(state.displayedImages().size(), 3);
    check(state.displayedImages());
}

TEST_F(AppStateLookupTest, StatusInputsReadTheCountsOfTheState)
{
    AppState state(dependencies());
    EXPECT_EQ(StatusText::make(StatusInputs::from(state)), QStringLiteral("未选择文件夹"));
    navigateAndWait(state, folder);
    EXPECT_EQ(StatusText::make(StatusInputs::from(state)), QStringLiteral("共 14 项"));
    state.setSearchText(QStringLiteral("p0"));
    state.setSelection({file(QStringLiteral("p01.jpg")), file(QStringLiteral("p02.jpg"))});
    EXPECT_EQ(StatusText::make(StatusInputs::from(state)), QStringLiteral("找到 9 项（共 14 项） · 已选 2 项"));
    state.setSearchText(QStringLiteral("  \t"));
    EXPECT_EQ(StatusText::make(StatusInputs::from(state)), QStringLiteral("共 14 项 · 已选 2 项"));
}
