/*
 * Runs the application through its windows, sheets and modes while an in-process reader walks the
 * accessibility tree on the events the widgets send. startWithPhotos() writes three photos, starts
 * the application and fills `window`, `state` and `folder`, which the scenario methods then share.
 * Each scenario opens something through `state` or a command, sends it keys or clicks, and waits
 * for it to close, because the next one starts from the main window. The second test instead holds
 * one interface across a page change and asks it for a child index that has gone out of range.
 */
#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "App/Editor/ViewerEditController.h"
#include "App/Theme/AppearanceMode.h"
#include "App/Editor/WatermarkEditorModel.h"
#include "App/Viewer/FakeMediaPlayer.h"
#include "App/WindowRegistry.h"
#include "Utilities/Localization.h"
#include "Views/BatchProcess/BatchProcessSheet.h"
#include "Views/BatchProcess/VideoCompressSheet.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/Compare/CompareView.h"
#include "Views/Editor/WatermarkEditorWindow.h"
#include "Views/Settings/FakeMimeDefaults.h"
#include "Views/Settings/DefaultViewerSection.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/Viewer/ImageCanvasView.h"
#include "Views/Viewer/ImageViewerView.h"

#include <QButtonGroup>
#include <QDialog>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

using namespace TestSupport;

namespace {

// A failed ASSERT leaves only this function, not the test that called it. The same holds for the
// void scenario methods below, so a failure in one is recorded and the test body goes on to the
// next.
void writePhoto(const QString& path, const QColor& colour)
{
    QImage image(QSize(640, 480), QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "JPEG", 90));
}

// Skips hidden and disabled buttons, so polling it tells when a button becomes usable and not
// merely when it exists. Returns null until then.
QPushButton* pushButtonNamed(QWidget* in, const QString& text)
{
    for (QPushButton* b : in->findChildren<QPushButton*>()) {
        if (b->text() == text && b->isVisible() && b->isEnabled())
            return b;
    }
    return nullptr;
}

// The whole application as a person with a screen reader uses it: every
// window, sheet and mode opens, works, finishes and closes while a reader
// reads the tree on every event the widgets send.
class AccessibilityStressTest : public ThemeShellFixture {
protected:
    // Shared by each FakeMimeDefaults the settings factory makes, so a settings window opened
    // later works on the same table as an earlier one.
    std::shared_ptr<MimeTable> mimeTable = std::make_shared<MimeTable>();
    // Null until startWithPhotos() runs; the scenario methods use both pointers without checking
    // them.
    MainWindow* window = nullptr;
    AppState* state = nullptr;
    QString folder;

    // Starts from the fixture's options and replaces three pane factories. The prompts are
    // answered in code: no logo is chosen, alerts do nothing and a discard is always confirmed, so
    // the watermark editor never waits for an answer that no one gives.
    LumvexApp::Options readerOptions()
    {
        LumvexApp::Options o = themeOptions();
        o.panes.viewer = [](const PaneContext& c) -> QWidget* {
            ImageViewerView::Services services;
            services.settings = c.settings;
            services.panes = c.panes;
            services.images = c.viewerImages;
            services.editSaves = c.editSaves;
            services.editPrompts = c.editPrompts;
            services.exportLog = c.exportLog;
            services.makePlayer = [] { return std::make_unique<FakeMediaPlayer>(); };
            return new ImageViewerView(c.state, services);
        };
        o.panes.watermarkEditor = [](const PaneContext& c, const QString& path) -> QWidget* {
            WatermarkEditorWindow::Services services;
            services.editSaves = c.editSaves;
            services.exportLog = c.exportLog;
            services.chooseLogo = [](QWidget*) { return std::optional<QString>(); };
            services.alert = [](const QString&, const QString&) {};
            services.confirmDiscard = [](const QString&, const QString&, const QString&) { return true; };
            return new WatermarkEditorWindow(c.state, path, services);
        };
        // The lambda captures this local copy and not the fixture, so the table lives as long as
        // the factory that uses it.
        auto table = mimeTable;
        o.panes.settingsWindow =
            SettingsWindow::paneFactory([table] { return std::make_unique<FakeMimeDefaults>(table); });
        return o;
    }

    // `folder` has to be set first because file() builds on it, and the photos have to be on disk
    // before open() is told to expect 3.
    void startWithPhotos(ThemeKind kind)
    {
        folder = root.filePath(QStringLiteral("photos"));
        QDir().mkpath(folder);
        writePhoto(file(QStringLiteral("a.jpg")), QColor(200, 60, 60));
        writePhoto(file(QStringLiteral("b.jpg")), QColor(60, 200, 60));
        writePhoto(file(QStringLiteral("c.jpg")), QColor(60, 60, 200));
        window = startIn(kind, QSize(1200, 800), readerOptions());
        state = app->state();
        open(folder, 3);
    }

    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }

    // Searches only what is displayed now and returns an empty record when the name is missing, so
    // a new file must have reached displayedImages() before its record is asked for.
    ImageRecord recordOf(const QString& name) const
    {
        for (const ImageRecord& r : state->displayedImages()) {
            if (r.filename == name)
                return r;
        }
        return {};
    }

    ImageViewerView* viewer() const { return window->findChild<ImageViewerView*>(); }

    void showInViewer(const QString& name)
    {
        state->openViewer(recordOf(name));
        // Looks the viewer up again on each try, since it may not exist yet when the wait begins.
        ASSERT_TRUE(waitUntil([&] {
            ImageViewerView* v = viewer();
            return v && v->isVisible() && !v->canvasState().isLoading();
        }));
        settle();
    }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The target is looked up for each key because the one before may have moved the focus or
        // closed the window that had it.
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_TRUE(to);
        QTest::keyClick(to, k, modifiers);
        settle();
    }

    template <typename Sheet>
    Sheet* waitForSheet()
    {
        Sheet* sheet = nullptr;
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. On a timeout, or when the modal widget is of another type, the result
        // is null and callers have to check it.
        EXPECT_TRUE(waitUntil([&] {
            sheet = qobject_cast<Sheet*>(QApplication::activeModalWidget());
            return sheet != nullptr;
        }));
        return sheet;
    }

    // Each theme's shell in turn, with the focus inside a pane that moves
    // into the next shell.
    void switchThemes()
    {
        // Classic comes last because the tests start in it: the passes go classic to aurora, clay,
        // pop and back to classic. Each pass is thus a real change, and a second call begins from
        // the same theme as the first.
        for (ThemeKind kind : {ThemeKind::aurora, ThemeKind::clay, ThemeKind::pop, ThemeKind::classic}) {
            key(Qt::Key_Tab);
            key(Qt::Key_Tab);
            settings->setThemeKind(kind);
            settle();
            key(Qt::Key_Tab);
        }
    }

    void viewerModes()
    {
        showInViewer(QStringLiteral("a.jpg"));
        // Onto a toolbar button and back out, as a keyboard user does.
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Tab);
        key(Qt::Key_Right);
        // This reference belongs to the viewer, so the viewer has to stay open through crop,
        // adjust and markup. Its closing is awaited only after the last Escape.
        ViewerEditController& edits = viewer()->edits();
        edits.enterCropMode();
        settle();
        key(Qt::Key_Tab);
        key(Qt::Key_Escape);
        edits.enterAdjustMode();
        settle();
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        edits.exitAdjustMode();
        settle();
        edits.enterMarkupMode();
        settle();
        key(Qt::Key_Tab);
        edits.exitMarkupMode();
        settle();
        key(Qt::Key_Right);
        key(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !state->viewerImage(); }));
    }

    void video()
    {
        // The listing takes the file in although its bytes are no video, and the fake player
        // stands in for playback. The waits count exactly, 3 photos plus 1 clip and then 3 again,
        // so this scenario needs a folder that shows just the three photos when it starts.
        writeFile(file(QStringLiteral("clip.mp4")), "not really a video");
        state->reload();
        ASSERT_TRUE(waitUntil([&] { return state->displayedImages().size() == 4; }));
        state->openViewer(recordOf(QStringLiteral("clip.mp4")));
        settle();
        for (int i = 0; i < 4; ++i)
            key(Qt::Key_Tab);
        key(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !state->viewerImage(); }));
        QFile::remove(file(QStringLiteral("clip.mp4")));
        state->reload();
        ASSERT_TRUE(waitUntil([&] { return state->displayedImages().size() == 3; }));
    }

    void compare()
    {
        state->openCompare({file(QStringLiteral("a.jpg")), file(QStringLiteral("b.jpg"))});
        auto* view = window->findChild<CompareView*>();
        ASSERT_TRUE(view);
        ASSERT_TRUE(waitUntil([&] { return view->isLoaded(); }));
        key(Qt::Key_Tab);
        key(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !state->compareImages(); }));
    }

    void slideshow()
    {
        showInViewer(QStringLiteral("b.jpg"));
        state->startSlideshow();
        ASSERT_TRUE(waitUntil([&] { return state->isSlideshowRunning(); }));
        // The keys go straight to the active window, whichever widget has the focus. It is fetched
        // again for Escape, as the first key may have changed it.
        QWidget* show = QApplication::activeWindow();
        ASSERT_TRUE(show);
        QTest::keyClick(show, Qt::Key_Right);
        settle();
        QTest::keyClick(QApplication::activeWindow(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !state->isSlideshowRunning(); }));
        settle();
        // Ending the slideshow may leave the viewer open on a photo; it is closed here so that the
        // next scenario doesn't start behind it.
        if (state->viewerImage()) {
            key(Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return !state->viewerImage(); }));
        }
    }

    // Starts a sheet's work, waits for its end and closes it by its Done button.
    void runToItsEnd(QDialog* sheet, QPushButton* start)
    {
        ASSERT_TRUE(start);
        // Closing may delete the sheet or only hide it, so the last wait accepts either, and the
        // guarded pointer keeps it from touching a deleted dialog.
        QPointer<QDialog> watched(sheet);
        start->click();
        QPushButton* done = nullptr;
        // The predicate also stores the button it found, so `done` holds the one from the
        // successful try.
        ASSERT_TRUE(waitUntil([&] { return (done = pushButtonNamed(sheet, Localization::text("完成"))) != nullptr; },
                              std::chrono::seconds(60)));
        settle();
        key(Qt::Key_Tab);
        done->click();
        ASSERT_TRUE(waitUntil([&] { return watched.isNull() || !watched->isVisible(); }));
        settle();
    }

    void batch()
    {
        state->openBatchSheet({file(QStringLiteral("a.jpg")), file(QStringLiteral("b.jpg"))}, false);
        auto* sheet = waitForSheet<BatchProcessSheet>();
        ASSERT_TRUE(sheet);
        key(Qt::Key_Tab);
        runToItsEnd(sheet, pushButtonNamed(sheet, Localization::text("开始处理")));
    }

    void compression(const QString& clip)
    {
        state->openVideoCompressSheet({clip});
        auto* sheet = waitForSheet<VideoCompressSheet>();
        ASSERT_TRUE(sheet);
        key(Qt::Key_Tab);
        // Found by object name, so unlike pushButtonNamed() this doesn't check that the button is
        // visible or enabled. Clicking a disabled one does nothing, and the wait for the end would
        // then time out.
        runToItsEnd(sheet, sheet->findChild<QPushButton*>(QStringLiteral("startButton")));
    }

    void watermark()
    {
        state->openWatermarkEditor(recordOf(QStringLiteral("c.jpg")));
        settle();
        auto* editor = qobject_cast<WatermarkEditorWindow*>(
            app->windows().window(WindowRegistry::watermarkEditorKey(file(QStringLiteral("c.jpg")))));
        ASSERT_TRUE(editor);
        QPointer<WatermarkEditorWindow> watched(editor);
        QApplication::setActiveWindow(editor);
        ASSERT_TRUE(waitUntil([&] { return !editor->model().isLoading(); }));
        settle();
        key(Qt::Key_Tab);
        editor->addTextButton()->click();
        settle();
        key(Qt::Key_Tab);
        editor->saveCopyButton()->click();
        // Waits for the editor to be deleted, not just hidden: saving a copy has to close it
        // without a further click.
        ASSERT_TRUE(waitUntil([&] { return watched.isNull(); }, std::chrono::seconds(30)));
        ASSERT_TRUE(waitUntil([&] { return !state->isScanning(); }));
        settle();
        // Hands activation back, since key() falls back on the active window when no widget has
        // the focus.
        QApplication::setActiveWindow(window);
        settle();
    }

    void settingsWindow()
    {
        window->commands().trigger(QStringLiteral("edit.settings"));
        settle();
        auto* w = qobject_cast<SettingsWindow*>(app->windows().window(QStringLiteral("settings")));
        ASSERT_TRUE(w);
        QPointer<SettingsWindow> watched(w);
        QApplication::setActiveWindow(w);
        w->defaultViewer()->waitForWork();
        settle();
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        // The group's button ids are the AppearanceMode values. Dark and then light makes the open
        // window restyle twice under the reader.
        w->appearanceGroup()->button(int(AppearanceMode::dark))->click();
        settle();
        w->appearanceGroup()->button(int(AppearanceMode::light))->click();
        settle();
        key(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return watched.isNull() || !watched->isVisible(); }));
        QApplication::setActiveWindow(window);
        settle();
    }
};

} // namespace

// The reader stands in for a screen reader's bridge; the sanitizer build
// names any object it reaches after it was deleted.
TEST_F(AccessibilityStressTest, EveryWindowSheetAndModeOpensWorksAndClosesUnderAReader)
{
    // Created before the application starts, so it also hears the windows being built. As a local
    // it is gone before the fixture's teardown.
    AccessibilityTest::TreeReader reader;
    ASSERT_TRUE(QAccessible::isActive());
    startWithPhotos(ThemeKind::classic);
    reader.readAll();
    // Taken after startup, so the events of startup alone can't satisfy the check at the end.
    const int heard = reader.events();

    switchThemes();
    // Repeated walks matter because the reader remembers child counts. An interface that had 5
    // children and now has 2 is also asked for indexes 2 to 5, which are all past its end.
    reader.readAll();
    viewerModes();
    reader.readAll();
    video();
    compare();
    reader.readAll();
    slideshow();
    batch();
    reader.readAll();
    watermark();
    reader.readAll();
    settingsWindow();
    reader.readAll();
    switchThemes();
    reader.readAll();

    // Compression needs a clip that really decodes, so ffmpeg generates one second of test
    // pattern, 10 frames of 160x120. Without ffmpeg on the path this part is skipped and the test
    // can still pass.
    if (!QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) {
        const QString clip = file(QStringLiteral("short.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                      QStringLiteral("-i"), QStringLiteral("testsrc=size=160x120:rate=10:duration=1"),
                      QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), clip});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000));
        ASSERT_EQ(ffmpeg.exitCode(), 0);
        compression(clip);
        reader.readAll();
    }

    // It listened the whole time.
    EXPECT_GT(reader.events(), heard);
    EXPECT_GT(reader.reads(), 1000);
}

// The batch sheet's settings scroll; a reader read its children (the
// viewport and the bar) before the batch ran, and asks for the bar by that
// count once the sheet has turned to its result, where the form and its
// bar are hidden.
TEST_F(AccessibilityStressTest, TheSheetsFormAnswersACountReadBeforeItsPageTurned)
{
    AccessibilityTest::TreeReader reader;
    startWithPhotos(ThemeKind::classic);
    state->openBatchSheet({file(QStringLiteral("a.jpg")), file(QStringLiteral("b.jpg"))}, false);
    auto* sheet = waitForSheet<BatchProcessSheet>();
    ASSERT_TRUE(sheet);
    QScrollArea* form = nullptr;
    for (QScrollArea* area : sheet->findChildren<QScrollArea*>()) {
        // Requires a visible bar, because a form that fits without scrolling would have no bar to
        // lose and nothing to test.
        if (area->isVisible() && area->verticalScrollBar()->isVisible())
            form = area;
    }
    ASSERT_TRUE(form);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(form);
    ASSERT_TRUE(iface);
    // With 2 children, the viewport and the bar, the index asked for later is 2 - 1 = 1.
    const int read = iface->childCount();
    ASSERT_EQ(read, 2);

    pushButtonNamed(sheet, Localization::text("开始处理"))->click();
    ASSERT_TRUE(waitUntil([&] { return pushButtonNamed(sheet, Localization::text("完成")) != nullptr; },
                          std::chrono::seconds(60)));
    ASSERT_FALSE(form->verticalScrollBar()->isVisible());
    // Without this, a read past the end of the child list might find a leftover null and pass by
    // luck.
    AccessibilityTest::litterTheHeap();
    // Uses the interface obtained before the page turned, as a client holding on to it would;
    // fetching a new count first would miss the case.
    EXPECT_EQ(iface->child(read - 1), nullptr);
    pushButtonNamed(sheet, Localization::text("完成"))->click();
    settle();
}
