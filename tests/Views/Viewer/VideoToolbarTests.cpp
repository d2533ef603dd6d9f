#include "App/State/AppStateTestSupport.h"
#include "App/Viewer/FakeMediaPlayer.h"
#include "App/Viewer/VideoEdits.h"
#include "App/Viewer/VideoPlaybackState.h"
#include "Editing/EditSaveRunner.h"
#include "Views/Viewer/ShareServices.h"
#include "Views/Viewer/VideoToolbar.h"
#include "Views/Common/AccessibilityTestSupport.h"
#include "Views/Common/RevealFallback.h"
#include "Views/Common/RevealReading.h"
#include "Services/ThumbnailCache.h"
#include "Views/Viewer/ViewerBackdrop.h"
#include "Views/Viewer/ViewerCapsule.h"
#include "Views/Viewer/ViewerKeyFilter.h"

#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <thread>

using namespace TestSupport;

namespace {

class NoShareServices : public ShareServices {
public:
    bool canOpenWith() const override { return false; }
    void openWith(const QString&, const QString&, Done done) override { done(false); }
    bool canMail() const override { return false; }
    void mail(const QString&, Done done) override { done(false); }
};

// One export or capture as the stand-in exporter saw it.
struct ExportCall {
    QString source;
    std::optional<VideoExporter::TimeRange> range;
    int turns = 0;
    QString suffix;
    double seconds = 0;
};

// The toolbar and the edits over the real state object, the real Trash and
// runner, a stand-in player and a stand-in exporter that writes its answer's
// file or fails as the test says.
class VideoBarFixture : public TrashHomeFixture {
protected:
    std::unique_ptr<AppState> state;
    NoShareServices share;
    FakeMediaPlayer* player = nullptr;
    std::unique_ptr<VideoPlaybackState> video;
    std::unique_ptr<EditSaveRunner> runner;
    std::unique_ptr<VideoEdits> edits;
    std::unique_ptr<VideoToolbar> bar;
    QString folder;
    QString clip;
    QString other;

    QList<ExportCall> calls;
    std::optional<QString> failWith;
    // How the stand-in export reports before it ends, and how long it takes.
    double reportedProgress = 0;
    int exportMilliseconds = 0;

    void SetUp() override
    {
        TrashHomeFixture::SetUp();
        folder = makeFolder(QStringLiteral("videos"), {QStringLiteral("clip.mp4"), QStringLiteral("other.mov")});
        clip = folder + QStringLiteral("/clip.mp4");
        other = folder + QStringLiteral("/other.mov");
        state = std::make_unique<AppState>(dependencies());
        state->setUndoManager(&undo);
        navigateAndWait(*state, folder);
        video = std::make_unique<VideoPlaybackState>([this] {
            auto made = std::make_unique<FakeMediaPlayer>();
            player = made.get();
            return made;
        });
        runner = std::make_unique<EditSaveRunner>();
        VideoEdits::Exporter exporter;
        exporter.exportVideo = [this](const QString& source, std::optional<VideoExporter::TimeRange> range, int turns,
                                      const QString& suffix, std::atomic<double>& progress, const CancellationToken&) {
            progress = reportedProgress;
            std::this_thread::sleep_for(std::chrono::milliseconds(exportMilliseconds));
            return answer(ExportCall{source, range, turns, suffix, 0},
                          QFileInfo(source).completeBaseName() + suffix + QStringLiteral(".mp4"));
        };
        exporter.captureFrame = [this](const QString& source, double seconds, int turns, const CancellationToken&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(exportMilliseconds));
            return answer(ExportCall{source, std::nullopt, turns, {}, seconds},
                          QFileInfo(source).completeBaseName() + QStringLiteral(" 截帧 00-01-500.jpg"));
        };
        edits = std::make_unique<VideoEdits>(*state, *video, runner.get(), exporter);
        makeBar({true, true});
        video->load(clip);
        player->answerLoaded();
    }

    void TearDown() override
    {
        bar.reset();
        edits.reset();
        runner.reset();
        video.reset();
        state.reset();
        TrashHomeFixture::TearDown();
    }

    void makeBar(VideoToolbar::Features features)
    {
        bar.reset();
        bar = std::make_unique<VideoToolbar>(*state, *video, *edits, share, features);
        bar->show();
    }

    // Runs on the runner's thread.
    EditSaveResult answer(ExportCall call, const QString& name)
    {
        QMetaObject::invokeMethod(qApp, [this, call] { calls << call; }, Qt::BlockingQueuedConnection);
        if (failWith)
            return EditSaveResult::failure(*failWith);
        const QString output = folder + QLatin1Char('/') + name;
        writeFile(output, "written");
        return EditSaveResult::written(output);
    }

    QWidget* control(const char* name) const { return bar->control(QString::fromUtf8(name)); }
    bool enabled(const char* name) const
    {
        QWidget* w = control(name);
        EXPECT_TRUE(w) << name;
        return w && w->isEnabled();
    }
};

} // namespace

// The bar to a screen reader and the keyboard: every control named and
// reached with Tab, Space pressing it; the rate button says the rate in use
// and holds its nine entries in the tree even while its menu is closed.
TEST_F(VideoBarFixture, EveryControlIsNamedAndReachedByTab)
{
    for (QAbstractButton* b : bar->findChildren<QAbstractButton*>()) {
        EXPECT_FALSE(AccessibilityTest::name(AccessibilityTest::of(b)).isEmpty()) << b->text().toStdString();
        EXPECT_TRUE(b->focusPolicy() & Qt::TabFocus) << b->accessibleName().toStdString();
        EXPECT_FALSE(b->focusPolicy() & Qt::ClickFocus) << "a click leaves the viewer its keys";
        EXPECT_TRUE(ViewerKeyFilter::widgetTakesKey(b, Qt::Key_Space)) << b->accessibleName().toStdString();
    }
    QAccessibleInterface* rate = AccessibilityTest::of(bar->rateButton());
    EXPECT_EQ(rate->role(), QAccessible::ButtonMenu);
    EXPECT_EQ(AccessibilityTest::name(rate), QStringLiteral("播放速度：1×"));
    ASSERT_EQ(rate->childCount(), 1);
    QAccessibleInterface* menu = rate->child(0);
    EXPECT_EQ(menu->role(), QAccessible::PopupMenu);
    EXPECT_EQ(AccessibilityTest::childNames(menu),
              (QStringList{QStringLiteral("0.5×"), QStringLiteral("0.75×"), QStringLiteral("1×"), QStringLiteral("1.25×"),
                           QStringLiteral("1.5×"), QStringLiteral("2×"), QStringLiteral("3×"), QStringLiteral("4×"),
                           QStringLiteral("5×")}));
    EXPECT_EQ(rate->indexOfChild(menu), 0);
    bar->rateMenu()->actions().at(5)->trigger();
    EXPECT_EQ(AccessibilityTest::name(AccessibilityTest::of(bar->rateButton())), QStringLiteral("播放速度：2×"));
}

// A reader's "show menu" on the rate button is answered before the menu
// runs its loop, and the menu then opens.
TEST_F(VideoBarFixture, AReadersShowMenuOnTheRateIsAnsweredBeforeTheMenuOpens)
{
    ASSERT_TRUE(bar->rateButton()->isVisible());
    const AccessibilityTest::MenuByReader shown =
        AccessibilityTest::showMenuByReader(AccessibilityTest::of(bar->rateButton()), bar->rateMenu());
    EXPECT_TRUE(shown.opened);
    EXPECT_TRUE(shown.answeredFirst) << "the menu ran inside the reader's call";
}

TEST_F(VideoBarFixture, TheRateMenuOffersTheNineRatesAndShowsTheChosenOne)
{
    EXPECT_EQ(bar->rateButton()->text(), QStringLiteral("1×"));
    QStringList labels;
    for (QAction* action : bar->rateMenu()->actions())
        labels << action->text();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("0.5×"), QStringLiteral("0.75×"), QStringLiteral("1×"),
                                   QStringLiteral("1.25×"), QStringLiteral("1.5×"), QStringLiteral("2×"),
                                   QStringLiteral("3×"), QStringLiteral("4×"), QStringLiteral("5×")}));
    bar->rateMenu()->actions().at(4)->trigger();
    EXPECT_EQ(video->rate(), 1.5f);
    EXPECT_DOUBLE_EQ(player->speed(), 1.5);
    EXPECT_EQ(bar->rateButton()->text(), QStringLiteral("1.5×"));

    // Another video keeps the rate.
    video->load(other);
    EXPECT_EQ(bar->rateButton()->text(), QStringLiteral("1.5×"));
}

TEST_F(VideoBarFixture, ControlsFollowThePlayerTheTrimmingAndTheExportOfThisVideo)
{
    const char* rotate = "向右旋转 90°（回车另存副本，ESC 放弃）";
    const char* trim = "修剪：拖动黄色手柄选范围，另存为副本";
    const char* capture = "截取当前画面，存为 JPEG";
    const char* compress = "压缩视频…";
    const char* play = "播放 / 暂停（空格）";

    EXPECT_TRUE(enabled(rotate) && enabled(trim) && enabled(capture) && enabled(compress) && enabled(play));
    EXPECT_FALSE(control("另存旋转后的视频")->isVisible());
    static_cast<QToolButton*>(control(rotate))->click();
    EXPECT_EQ(video->quarterTurns(), 1);
    EXPECT_TRUE(control("另存旋转后的视频")->isVisible());

    video->beginExport(clip);
    EXPECT_FALSE(enabled(rotate) || enabled(trim) || enabled(compress) || enabled("另存旋转后的视频"));
    EXPECT_TRUE(enabled(capture) && enabled(play));
    // An export of another video leaves this one's controls alone.
    video->load(other);
    player->answerLoaded();
    EXPECT_TRUE(enabled(rotate) && enabled(trim) && enabled(compress));
    EXPECT_FALSE(bar->progressCapsule()->isVisible());

    ASSERT_TRUE(video->beginTrimming([](auto) {}));
    EXPECT_TRUE(bar->hint()->isVisible());
    EXPECT_FALSE(bar->controlBar()->isVisible());
    // Out of sight with the bar, they wait as they were, telling a reader
    // nothing; shown again, they follow the video.
    EXPECT_FALSE(control(capture)->isVisible() || control(compress)->isVisible() || control(rotate)->isVisible());
    video->cancelTrimming();
    EXPECT_TRUE(bar->controlBar()->isVisible());
    EXPECT_TRUE(enabled(capture) && enabled(compress) && enabled(rotate));

    player->answerUnplayable();
    EXPECT_FALSE(enabled(rotate) || enabled(trim) || enabled(capture) || enabled(play));

    // Without the compression sheet there is no compress button at all.
    makeBar({false, true});
    EXPECT_EQ(control(compress), nullptr);
}

TEST_F(VideoBarFixture, TheProgressCapsuleShowsWholePercentsOfThisVideosExport)
{
    const std::pair<float, const char*> cases[] = {
        {0.0f, "正在导出 0%"}, {0.42f, "正在导出 42%"}, {0.999f, "正在导出 99%"}, {1.0f, "正在导出 100%"}};
    video->beginExport(clip);
    for (const auto& [progress, text] : cases) {
        video->updateExport(clip, progress);
        EXPECT_TRUE(bar->progressCapsule()->isVisible());
        EXPECT_EQ(bar->progressText(), QString::fromUtf8(text));
    }
}

TEST_F(VideoBarFixture, ATurnedCopyIsSavedWithUndoAndTheBannerNamesIt)
{
    video->applyTurns(1);
    reportedProgress = 0.42;
    exportMilliseconds = 600;
    edits->saveRotatedVideo();
    EXPECT_TRUE(video->isExportingCurrent());
    // The progress reaches the capsule on the timer while the export runs.
    EXPECT_TRUE(waitUntil([&] { return bar->progressText() == QStringLiteral("正在导出 42%"); }));
    ASSERT_TRUE(waitUntil([&] { return !video->exportProgress(); }));

    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].source, clip);
    EXPECT_FALSE(calls[0].range);
    EXPECT_EQ(calls[0].turns, 1);
    EXPECT_EQ(calls[0].suffix, QStringLiteral("-旋转"));
    const QString output = folder + QStringLiteral("/clip-旋转.mp4");
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已另存：clip-旋转.mp4，Ctrl+Z 撤销"));
    EXPECT_EQ(video->lastOutput(), output);
    EXPECT_EQ(video->quarterTurns(), 0);
    EXPECT_TRUE(bar->banner()->isVisible());
    EXPECT_EQ(bar->bannerText(), QStringLiteral("已保存“clip-旋转.mp4”"));
    // A video copy cannot be marked up.
    EXPECT_FALSE(control("标注")->isVisible());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("旋转视频"));

    // Undo puts the copy in the Trash; the banner goes with the file.
    prompts.trashAnswers.push_back(true);
    undo.undo();
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(output); }));
    EXPECT_TRUE(waitUntil([&] { return !bar->banner()->isVisible(); }));
}

TEST_F(VideoBarFixture, ATrimmedCopyTakesTheConfirmedRangeAndTheTurns)
{
    video->applyTurns(3);
    edits->trimVideo();
    ASSERT_TRUE(video->isTrimming());
    video->cancelTrimming();
    ASSERT_TRUE(waitUntilQuiet([&] { return !video->isTrimming(); }));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(state->statusMessage());

    edits->trimVideo();
    video->setTrimStart(2);
    video->setTrimEnd(6);
    video->confirmTrimming();
    ASSERT_TRUE(waitUntil([&] { return video->lastOutput().has_value(); }));
    ASSERT_EQ(calls.size(), 1);
    ASSERT_TRUE(calls[0].range);
    EXPECT_DOUBLE_EQ(calls[0].range->start, 2);
    EXPECT_DOUBLE_EQ(calls[0].range->end, 6);
    EXPECT_EQ(calls[0].turns, 3);
    EXPECT_EQ(calls[0].suffix, QStringLiteral("-剪辑"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("修剪视频"));
}

TEST_F(VideoBarFixture, ACaptureOfTheFrameShownOffersMarkupAndRevealsTheFile)
{
    video->applyTurns(2);
    player->at = 1.5;
    exportMilliseconds = 300;
    edits->captureFrame();
    // Work is seen at once, in the export's capsule; the other keys stay.
    EXPECT_TRUE(bar->progressCapsule()->isVisible());
    EXPECT_EQ(bar->progressText(), QStringLiteral("正在截帧…"));
    EXPECT_TRUE(enabled("向右旋转 90°（回车另存副本，ESC 放弃）"));
    EXPECT_TRUE(enabled("截取当前画面，存为 JPEG"));
    ASSERT_TRUE(waitUntil([&] { return video->lastOutput().has_value(); }));
    EXPECT_FALSE(bar->progressCapsule()->isVisible());
    ASSERT_EQ(calls.size(), 1);
    EXPECT_DOUBLE_EQ(calls[0].seconds, 1.5);
    EXPECT_EQ(calls[0].turns, 2);
    const QString output = folder + QStringLiteral("/clip 截帧 00-01-500.jpg");
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已截帧：clip 截帧 00-01-500.jpg，Ctrl+Z 撤销"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("截帧"));
    EXPECT_TRUE(control("标注")->isVisible());

    static_cast<QPushButton*>(control("在文件管理器中显示"))->click();
    EXPECT_EQ(desktop.revealed, QStringList{output});
    // Nothing to show it: the bar says so and offers the path.
    auto* note = bar->findChild<RevealFallback*>();
    ASSERT_TRUE(note);
    EXPECT_FALSE(note->isVisibleTo(bar.get()));
    desktop.revealShowsNothing = true;
    static_cast<QPushButton*>(control("在文件管理器中显示"))->click();
    EXPECT_TRUE(note->isVisibleTo(bar.get()));
    EXPECT_EQ(note->paths(), QStringList{output});
    desktop.revealShowsNothing = false;

    // "标注" opens the picture in the viewer's markup mode.
    state->openViewer(displayedRecord(*state, QStringLiteral("clip.mp4")));
    static_cast<QPushButton*>(control("标注"))->click();
    ASSERT_TRUE(waitUntil([&] { return state->viewerImage() && state->viewerImage()->path == output; }));
    EXPECT_EQ(state->pendingViewerAction(), AppState::ViewerEntryAction::Markup);

    // Without the markup mode the banner offers no markup.
    makeBar({true, false});
    EXPECT_TRUE(bar->banner()->isVisible());
    EXPECT_FALSE(control("标注")->isVisible());

    // A file deleted outside takes the banner with it.
    ASSERT_TRUE(QFile::remove(output));
    EXPECT_TRUE(waitUntil([&] { return !bar->banner()->isVisible(); }));
}

// The bar's word that nothing showed a saved frame names it and reads at
// 4.5 : 1 on the viewer's ground in every theme, light and dark; Tab
// reaches it, and Escape there closes it (not the viewer) and gives the keys
// back.
TEST_F(VideoBarFixture, ARevealNobodyAnsweredReadsEverywhereAndClosesWithEscape)
{
    edits->captureFrame();
    ASSERT_TRUE(waitUntil([&] { return video->lastOutput().has_value(); }));
    const QString output = *video->lastOutput();
    // Over the viewer's own ground, as on screen.
    ViewerBackdrop backdrop(ThumbnailCache::shared());
    backdrop.resize(900, 300);
    bar->setParent(&backdrop);
    bar->setGeometry(backdrop.rect());
    backdrop.show();
    bar->show();
    const QPalette before = QApplication::palette();
    const auto restore = qScopeGuard([&] {
        LumvexTheme::setActiveKind(ThemeKind::classic);
        QApplication::setPalette(before);
        bar.reset();
    });
    desktop.revealShowsNothing = true;
    auto* fallback = bar->findChild<RevealFallback*>();
    ASSERT_TRUE(fallback);
    for (const RevealReading::Look& look : RevealReading::kLooks) {
        SCOPED_TRACE(RevealReading::describe(look));
        RevealReading::apply(look);
        auto* reveal = static_cast<QPushButton*>(control("在文件管理器中显示"));
        reveal->click();
        QApplication::processEvents();
        ASSERT_TRUE(fallback->isVisible());
        EXPECT_EQ(RevealReading::message(fallback)->text(),
                  QStringLiteral("没有文件管理器响应，无法显示“%1”。").arg(QFileInfo(output).fileName()));
        EXPECT_GE(RevealReading::contrast(&backdrop, fallback), TextContrast::kSmallText);
        if (look.dark || look.kind != ThemeKind::classic)
            continue;
        // Two buttons named 关闭 on the bar: each tells a screen reader what it closes.
        QStringList described;
        for (QAbstractButton* b : bar->findChildren<QAbstractButton*>()) {
            if (b->isVisible() && (b->accessibleName() == QStringLiteral("关闭") || b->text() == QStringLiteral("关闭")))
                described << b->accessibleDescription();
        }
        ASSERT_EQ(described.size(), 2);
        EXPECT_NE(described[0], described[1]);
        EXPECT_FALSE(described.contains(QString()));
        QApplication::setActiveWindow(&backdrop);
        QWidget* from = RevealReading::tabInto(reveal, fallback);
        ASSERT_TRUE(from) << "Tab reaches it";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(fallback->isVisible());
        EXPECT_TRUE(fallback->paths().isEmpty());
        EXPECT_TRUE(bar->banner()->isVisible()) << "the saved file's banner stays";
        EXPECT_EQ(QApplication::focusWidget(), from);
        for (QPushButton* button : fallback->findChildren<QPushButton*>())
            EXPECT_TRUE(ViewerKeyFilter::widgetTakesKey(button, Qt::Key_Escape)) << "the viewer leaves it the key";
    }
}

TEST_F(VideoBarFixture, AFailureWarnsAndAResultForAnotherVideoOnlyReports)
{
    failWith = QStringLiteral("这个文件里没有视频轨道。");
    edits->trimVideo();
    video->confirmTrimming();
    ASSERT_TRUE(waitUntil([&] { return prompts.count(QStringLiteral("showWarning")) == 1; }));
    EXPECT_EQ(prompts.calls.last().paths,
              (QStringList{QStringLiteral("视频另存失败"), QStringLiteral("这个文件里没有视频轨道。")}));
    EXPECT_FALSE(video->exportProgress());
    EXPECT_FALSE(state->statusMessage());
    EXPECT_FALSE(undo.canUndo());

    // The viewer steps on while a turned copy is written: the copy is
    // reported and undoable, but the new video keeps its own banner and turns.
    failWith.reset();
    exportMilliseconds = 300;
    video->applyTurns(1);
    edits->saveRotatedVideo();
    video->load(other);
    player->answerLoaded();
    video->applyTurns(2);
    ASSERT_TRUE(waitUntil([&] { return state->statusMessage().has_value(); }));
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已另存：clip-旋转.mp4，Ctrl+Z 撤销"));
    EXPECT_TRUE(undo.canUndo());
    EXPECT_FALSE(video->lastOutput());
    EXPECT_EQ(video->quarterTurns(), 2);
    EXPECT_FALSE(video->exportingPath());
}
