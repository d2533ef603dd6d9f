/*
 * Checks what AppState opens from the browser: the viewer, markup and watermark editors, the
 * comparison, the batch sheet, the slideshow and the desktop picture. One folder with three jpgs,
 * a gif, a video and a pdf is enough to show which kinds of file each of them accepts. The
 * desktop, the slideshow launcher and the wallpaper setter are fakes that record what they are
 * asked. A test sets how they answer, calls the state, and then compares the record with the
 * state's selection, focus and status line. Callbacks kept by the fakes are run by hand to play
 * answers that come late.
 */
#include "App/State/AppStateTestSupport.h"

#include "App/AppNotifications.h"

#include <QSignalSpy>

using namespace TestSupport;

namespace {

// a.jpg b.jpg c.jpg d.gif e.mp4 f.pdf, in display order.
class ViewerStateTest : public AppStateFixture {
protected:
    // The state gets a plain pointer to this. Members are destroyed in reverse order, so it must
    // stay declared above the state.
    FakeSlideshowLauncher launcher;
    QString folder;
    std::unique_ptr<AppState> state;

    void SetUp() override
    {
        AppStateFixture::SetUp();
        folder = makeFolder(QStringLiteral("Photos"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                                                       QStringLiteral("c.jpg"), QStringLiteral("d.gif"),
                                                       QStringLiteral("e.mp4"), QStringLiteral("f.pdf")});
        auto deps = dependencies();
        deps.slideshowLauncher = &launcher;
        state = std::make_unique<AppState>(deps);
        navigateAndWait(*state, folder);
        // The tests look files up by name in this list, so they need all six to be there after the
        // scan.
        ASSERT_EQ(state->displayedImages().size(), 6);
    }

    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }
    ImageRecord record(const QString& name) const { return displayedRecord(*state, name); }
};

} // namespace

TEST_F(ViewerStateTest, OpenViewerShowsImagesAndVideosAndHandsOtherFilesToTheirApplication)
{
    // A pdf is selected and focused like any opened file, but goes to the desktop and leaves the
    // viewer closed.
    state->openViewer(record(QStringLiteral("f.pdf")));
    EXPECT_EQ(state->selection(), QSet<QString>{file(QStringLiteral("f.pdf"))});
    EXPECT_EQ(state->focusedID(), file(QStringLiteral("f.pdf")));
    EXPECT_EQ(desktop.opened, QStringList{file(QStringLiteral("f.pdf"))});
    EXPECT_FALSE(state->viewerImage());

    desktop.openSucceeds = false;
    state->openViewer(record(QStringLiteral("f.pdf")));
    EXPECT_EQ(state->statusMessage(), QStringLiteral("无法打开：f.pdf"));
    EXPECT_FALSE(state->viewerImage());

    // The video is shown in the viewer, so the desktop's record stays at the two pdf requests.
    state->openViewer(record(QStringLiteral("e.mp4")));
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("e.mp4"));
    EXPECT_EQ(desktop.opened.size(), 2);

    // Open with Default App (beside a clip that cannot play) says the same,
    // whenever the desktop's answer comes.
    state->showStatus(QString());
    // The fake now keeps its answer in openAnswers until the test runs it. Until then nothing is
    // known to have failed, and the status line stays empty.
    desktop.openAnswersLater = true;
    state->openWithDefaultApplication(record(QStringLiteral("e.mp4")));
    EXPECT_EQ(desktop.opened.size(), 3);
    EXPECT_EQ(state->statusMessage(), QString());
    ASSERT_EQ(desktop.openAnswers.size(), 1u);
    // Plays the late refusal; only now may the message appear.
    desktop.openAnswers.front()();
    EXPECT_EQ(state->statusMessage(), QStringLiteral("无法打开：e.mp4"));
    desktop.openAnswers.clear();
    desktop.openAnswersLater = false;

    // A caller that says so in place hears it instead of the status line.
    state->showStatus(QString());
    int told = 0;
    // openSucceeds is still false from above, so this open fails as well. With a callback given,
    // the failure goes there once and the status line stays empty.
    state->openWithDefaultApplication(record(QStringLiteral("e.mp4")), [&] { ++told; });
    EXPECT_EQ(told, 1);
    EXPECT_EQ(state->statusMessage(), QString());
    desktop.openSucceeds = true;

    // The viewer finds its entry action as it opens.
    std::optional<AppState::ViewerEntryAction> seen;
    // Reads the action inside the signal. If it were set after the viewer image, seen would be
    // empty here, and a viewer built on this signal would miss its markup request.
    QObject::connect(state.get(), &AppState::viewerImageChanged, state.get(),
                     [&] { seen = state->pendingViewerAction(); });
    state->openMarkup(record(QStringLiteral("a.jpg")));
    EXPECT_EQ(seen, AppState::ViewerEntryAction::Markup);
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("a.jpg"));
    // The action stays pending until it is cleared, so whoever carries it out has to clear it.
    state->clearPendingViewerAction();
    EXPECT_FALSE(state->pendingViewerAction());
}

TEST_F(ViewerStateTest, EditorRequestsOnlyForFormatsTheEditorsWrite)
{
    // The viewer can show a gif and a video, but the editors take neither. The request is dropped
    // whole: no viewer opens and no editor request is left behind.
    state->openMarkup(record(QStringLiteral("d.gif")));
    state->openWatermarkEditor(record(QStringLiteral("d.gif")));
    state->openWatermarkEditor(record(QStringLiteral("e.mp4")));
    EXPECT_FALSE(state->viewerImage());
    EXPECT_FALSE(state->watermarkEditorRequest());

    // The selection is on another file, to show that the request carries its own path and leaves
    // the selection alone.
    state->setSelection({file(QStringLiteral("b.jpg"))});
    state->openWatermarkEditor(record(QStringLiteral("a.jpg")));
    EXPECT_EQ(state->watermarkEditorRequest(), file(QStringLiteral("a.jpg")));
    EXPECT_EQ(state->selection(), QSet<QString>{file(QStringLiteral("b.jpg"))});
    state->clearWatermarkEditorRequest();
    EXPECT_FALSE(state->watermarkEditorRequest());
}

TEST_F(ViewerStateTest, CompareTakesExactlyTwoImagesInDisplayOrder)
{
    // Three images are too many, and an image with a video leaves just one that can be compared.
    // Both calls do nothing.
    state->openCompare({file(QStringLiteral("a.jpg")), file(QStringLiteral("b.jpg")), file(QStringLiteral("c.jpg"))});
    EXPECT_FALSE(state->compareImages());
    state->openCompare({file(QStringLiteral("a.jpg")), file(QStringLiteral("e.mp4"))});
    EXPECT_FALSE(state->compareImages());
    // A set has no order, so left and right come from the displayed list: a.jpg stands before
    // c.jpg, whichever was named first.
    state->openCompare({file(QStringLiteral("c.jpg")), file(QStringLiteral("a.jpg"))});
    ASSERT_TRUE(state->compareImages());
    EXPECT_EQ(state->compareImages()->left.filename, QStringLiteral("a.jpg"));
    EXPECT_EQ(state->compareImages()->right.filename, QStringLiteral("c.jpg"));
}

TEST_F(ViewerStateTest, BatchSheetSelectsTheIdsAndMovesTheFocusInside)
{
    // Neither a video nor a pdf can be processed in a batch, so with no target left the sheet does
    // not open.
    state->openBatchSheet({file(QStringLiteral("e.mp4")), file(QStringLiteral("f.pdf"))}, false);
    EXPECT_FALSE(state->isBatchSheetPresented());

    // Puts the focus on a file outside the ids below, so that opening the sheet has to move it.
    state->setFocusedID(file(QStringLiteral("f.pdf")));
    const QSet<QString> ids{file(QStringLiteral("a.jpg")), file(QStringLiteral("c.jpg")), file(QStringLiteral("e.mp4"))};
    state->openBatchSheet(ids, true);
    EXPECT_EQ(state->selection(), ids);
    ASSERT_TRUE(state->focusedID());
    // Which of the ids gets the focus is left open; the rule is just that it lies inside the new
    // selection.
    EXPECT_TRUE(ids.contains(*state->focusedID()));
    EXPECT_TRUE(state->isBatchSheetPresented());
    EXPECT_TRUE(state->batchStartsWithWatermark());
    // All three ids are selected, but the video is no target, so two files remain, in display
    // order.
    EXPECT_EQ(names(state->batchTargets()), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("c.jpg")}));

    state->setBatchSheetPresented(false);
    // With no focus before, none is made up: the focus is moved when it lies outside the ids, not
    // created.
    state->setFocusedID(std::nullopt);
    state->openBatchSheet({file(QStringLiteral("b.jpg"))}, false);
    EXPECT_FALSE(state->focusedID());
    // The flag was true from the first sheet. Each opening sets it anew, so an ordinary batch does
    // not inherit the watermark start.
    EXPECT_FALSE(state->batchStartsWithWatermark());
}

TEST_F(ViewerStateTest, BatchWatermarkFollowsViewerThenSelection)
{
    // A video in the viewer is no batch target, so nothing opens.
    state->openViewer(record(QStringLiteral("e.mp4")));
    state->openBatchWatermark();
    EXPECT_FALSE(state->isBatchSheetPresented());

    state->openViewer(record(QStringLiteral("b.jpg")));
    // Two files are selected, but the open viewer wins: the batch is for b.jpg alone, and the
    // selection shrinks to match.
    state->setSelection({file(QStringLiteral("a.jpg")), file(QStringLiteral("b.jpg"))});
    state->openBatchWatermark();
    EXPECT_TRUE(state->isBatchSheetPresented());
    EXPECT_TRUE(state->batchStartsWithWatermark());
    EXPECT_EQ(state->selection(), QSet<QString>{file(QStringLiteral("b.jpg"))});

    state->setBatchSheetPresented(false);
    // With the viewer closed the same command takes the selection as it stands.
    state->setViewerImage(std::nullopt);
    state->setSelection({file(QStringLiteral("a.jpg")), file(QStringLiteral("c.jpg"))});
    state->openBatchWatermark();
    EXPECT_TRUE(state->isBatchSheetPresented());
    EXPECT_EQ(state->selection().size(), 2); // unchanged
}

TEST_F(ViewerStateTest, SlideshowListAndStart)
{
    struct Case {
        const char* name;
        QStringList selected;
        std::optional<QString> focused;
        std::optional<QString> viewer;
        QStringList slides;
        // An index into slides, not into the displayed list.
        int start;
    } cases[] = {
        {"one selected, focused", {"b.jpg"}, QStringLiteral("b.jpg"), {}, {"a.jpg", "b.jpg", "c.jpg", "d.gif"}, 1},
        {"three selected, focus among", {"a.jpg", "c.jpg", "d.gif"}, QStringLiteral("c.jpg"), {}, {"a.jpg", "c.jpg", "d.gif"}, 1},
        {"three selected, no focus", {"d.gif", "c.jpg", "b.jpg"}, {}, {}, {"b.jpg", "c.jpg", "d.gif"}, 0},
        {"viewer open, selection ignored", {"a.jpg", "b.jpg"}, {}, QStringLiteral("c.jpg"), {"a.jpg", "b.jpg", "c.jpg", "d.gif"}, 2},
    };
    // One selected file is taken as a starting point, so all four images play, beginning with
    // b.jpg at 1. Several selected files play alone: a, c, d with the focus on c.jpg starts at 1,
    // and without a focus at 0. An open viewer sets the selection aside, so c.jpg starts at 2
    // among all four.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake adds an entry for each start, so index 0 is this case's own only after
        // clearing.
        launcher.started.clear();
        state->setViewerImage(c.viewer ? std::optional<ImageRecord>(record(*c.viewer)) : std::nullopt);
        QSet<QString> selection;
        for (const QString& n : c.selected)
            selection.insert(file(n));
        state->setSelection(selection);
        // Set last, after viewer and selection, so that this value is the one the slideshow sees.
        state->setFocusedID(c.focused ? std::optional<QString>(file(*c.focused)) : std::nullopt);
        state->startSlideshow();
        ASSERT_EQ(launcher.started.size(), 1);
        QStringList slides;
        for (const QString& n : c.slides)
            slides << file(n);
        EXPECT_EQ(launcher.started[0].paths, slides);
        EXPECT_EQ(launcher.started[0].startIndex, c.start);
    }
    // The entry left from the last case, since the list is cleared at the start of a round and not
    // at its end.
    EXPECT_EQ(launcher.started[0].hint, QStringLiteral("空格暂停　← / → 切换　Esc 退出"));
}

TEST_F(ViewerStateTest, SlideshowFromAVideoStartsAtTheNextImage)
{
    // g.jpg follows the video in display order.
    writeFile(file(QStringLiteral("g.jpg")));
    // The list does not have the new file until the folder is read again.
    state->reload();
    waitForScan(*state);
    state->openViewer(record(QStringLiteral("e.mp4")));
    state->startSlideshow();
    ASSERT_EQ(launcher.started.size(), 1);
    // value() gives an empty string for an index out of range, so a wrong start fails the check
    // instead of stopping the program.
    EXPECT_EQ(launcher.started[0].paths.value(launcher.started[0].startIndex), file(QStringLiteral("g.jpg")));

    // Now no image follows the video, so the slideshow starts over at the first one.
    QFile::remove(file(QStringLiteral("g.jpg")));
    state->reload();
    waitForScan(*state);
    state->openViewer(record(QStringLiteral("e.mp4")));
    state->startSlideshow();
    ASSERT_EQ(launcher.started.size(), 2);
    EXPECT_EQ(launcher.started[1].startIndex, 0);
}

TEST_F(ViewerStateTest, SlideshowInterval_Notification_RunningAndEnd)
{
    settingsManager->setSlideshowInterval(5);
    // The notifications object is shared, so the spy is connected before the first start and
    // counts from there.
    QSignalSpy willStart(&AppNotifications::instance(), &AppNotifications::slideshowWillStart);

    launcher.running = true;
    state->startSlideshow();
    EXPECT_TRUE(launcher.started.isEmpty());
    EXPECT_EQ(willStart.count(), 1); // posted before the check, as the viewer pauses either way

    launcher.running = false;
    state->openViewer(record(QStringLiteral("a.jpg")));
    state->startSlideshow();
    ASSERT_EQ(launcher.started.size(), 1);
    // The whole number in the settings reaches the launcher as seconds in floating point.
    EXPECT_EQ(launcher.started[0].interval, 5.0);

    // Ending on the fourth image with the viewer open moves the viewer there.
    launcher.started[0].onFinish(file(QStringLiteral("d.gif")));
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("d.gif"));
    EXPECT_EQ(state->selection(), QSet<QString>{file(QStringLiteral("d.gif"))});

    // With the viewer closed, the end of the slideshow moves the focus to the last slide but does
    // not open the viewer.
    state->setViewerImage(std::nullopt);
    launcher.started[0].onFinish(file(QStringLiteral("b.jpg")));
    EXPECT_FALSE(state->viewerImage());
    EXPECT_EQ(state->focusedID(), file(QStringLiteral("b.jpg")));

    // Not while comparing or editing.
    launcher.started.clear();
    // Editing blocks both the question and the action, so a caller that skips canStartSlideshow
    // still starts nothing.
    state->setEditingImage(true);
    EXPECT_FALSE(state->canStartSlideshow());
    state->startSlideshow();
    EXPECT_TRUE(launcher.started.isEmpty());

    // The state object may go before the slideshow ends.
    state->setEditingImage(false);
    state->startSlideshow();
    ASSERT_EQ(launcher.started.size(), 1);
    // The launcher still holds the finish callback after the state is gone. The callback has to
    // notice that and do nothing, or the next line would use freed memory.
    state.reset();
    launcher.started[0].onFinish(file(QStringLiteral("b.jpg")));
}

TEST_F(ViewerStateTest, DesktopPictureReportsSuccessAndFailure)
{
    AppState::Dependencies deps = dependencies();
    QStringList set;
    std::optional<QString> answer;
    // Records the path and answers before returning. An empty answer means success; a text is the
    // reason for the failure.
    deps.wallpaperSetter = [&](const QString& p, AppState::Dependencies::WallpaperAnswer done) {
        set << p;
        done(answer);
    };
    AppState wallpaper(deps);
    navigateAndWait(wallpaper, folder);

    // A pdf is turned away before the setter is called, so the record stays empty.
    wallpaper.setDesktopWallpaper(record(QStringLiteral("f.pdf")));
    EXPECT_TRUE(set.isEmpty());

    wallpaper.setDesktopWallpaper(record(QStringLiteral("a.jpg")));
    EXPECT_EQ(set, QStringList{file(QStringLiteral("a.jpg"))});
    EXPECT_EQ(wallpaper.statusMessage(), QStringLiteral("已设为桌面壁纸：a.jpg（之后移走或删除这张图，壁纸会恢复默认）"));

    // The setter refers to this variable, so changing it here makes the next call fail.
    answer = QStringLiteral("portal refused");
    wallpaper.setDesktopWallpaper(record(QStringLiteral("b.jpg")));
    ASSERT_EQ(prompts.count(QStringLiteral("showWarning")), 1);
    // The fake keeps the title and the text of a warning in paths, so the reason given by the
    // setter is seen to reach the user unchanged.
    EXPECT_EQ(prompts.calls.last().paths,
              (QStringList{QStringLiteral("无法设为桌面壁纸"), QStringLiteral("portal refused")}));
}

// Another folder: the slideshow and the comparison over the old list end.
TEST_F(ViewerStateTest, AnotherFolderEndsTheSlideshowAndTheComparison)
{
    state->openCompare({file(QStringLiteral("a.jpg")), file(QStringLiteral("b.jpg"))});
    ASSERT_TRUE(state->compareImages());
    // Set by hand; the state learns of a running slideshow by asking the launcher.
    launcher.running = true;
    const QString other = makeFolder(QStringLiteral("Other"), {QStringLiteral("x.jpg")});
    navigateAndWait(*state, other);
    // Exactly one stop for the change of folder. The comparison is dropped too, since its two
    // images belong to the folder just left.
    EXPECT_EQ(launcher.stops, 1);
    EXPECT_FALSE(launcher.isRunning());
    EXPECT_FALSE(state->compareImages());
}
