/*
 * Drives the real application window through the viewer's crop, adjust and markup modes and checks
 * the files on disk, the status text, the undo step and the painted frames that result. A typical
 * test opens a folder of two-colour JPEGs, shows one, edits it with keys, clicks or sent mouse
 * events, and reads the saved file back. The fixture holds what the steps share: the queued prompt
 * answers, the window, the application state and the viewer. open must run first, since it sets
 * those pointers and the folder, then show, then a mode. Prompt answers are queued before the
 * action that asks for them, and waitForSave follows the apply directly.
 */
#include "Views/MainWindow/Shell/ShellTestSupport.h"

#include "App/Editor/FakeEditPrompts.h"
#include "Views/Common/AccessibilityTestSupport.h"
#include "Views/Common/InputTestSupport.h"
#include "App/Viewer/VideoPlaybackState.h"
#include "App/Editor/ViewerEditController.h"
#include "Editing/EditSaveRunner.h"
#include "App/Texts/AlertTexts.h"
#include "App/UndoManager.h"
#include "Utilities/Localization.h"
#include "Editing/AdjustmentPreviewer.h"
#include "Views/Viewer/AdjustPanelView.h"
#include "Views/Viewer/CropBarView.h"
#include "Views/Viewer/CropOverlayView.h"
#include "Views/Viewer/MarkupOverlayView.h"
#include "Views/Viewer/MarkupToolbarView.h"
#include "Views/Viewer/ImageCanvasView.h"
#include "Views/Viewer/ImageViewerView.h"
#include "Views/Viewer/ViewerPaneTestSupport.h"
#include "Views/Viewer/VideoToolbar.h"
#include "Views/Viewer/ViewerToolbar.h"

#include <QAbstractSlider>
#include <QComboBox>
#include <QBuffer>
#include <QDateTime>
#include <QImageReader>
#include <QScrollBar>
#include <QLineEdit>
#include <QSlider>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QAccessible>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace TestSupport;

namespace {

// A 1200 × 800 JPEG: left half red, right half blue.
void writeEditPhoto(const QString& path, QSize size = QSize(1200, 800))
{
    // Saved colours are later told apart by loose channel thresholds, not by exact values, because
    // JPEG compression shifts them a little.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(220, 40, 40));
    // The painter is a temporary that ends with this statement, so it has let go of the image
    // before the save. The blue width is the remainder after the halved left side, so an odd width
    // leaves no bare column: 5 gives red 0 to 1 and blue 2 to 4.
    QPainter(&image).fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()),
                              QColor(40, 40, 220));
    ASSERT_TRUE(image.save(path, "JPEG", 95));
}

QSize imageSize(const QString& path)
{
    // Only the header is read, not the pixels, which keeps this cheap enough to poll while an undo
    // runs. A file that is absent or unreadable gives an invalid size, which equals none of the
    // expected sizes, so a poll simply goes on.
    return QImageReader(path).size();
}

// Delivers the event straight to the widget and returns after it was handled, so a drag needs no
// event loop. `buttons` is the state after the event: a press and a move pass the left button, a
// release passes none. A move names no button of its own, as Qt's move events do.
void mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The real viewer in the real application, saving through its runner into
// a temporary folder with the Trash under a temporary home.
class EditModesTest : public ShellFixture {
protected:
    ViewerPanes::NoShare share;
    // The application gets this object's address in open, so answers queued here at any time
    // before a question are the ones it finds. The asked and failure lists in it show which
    // questions came up.
    FakeEditPrompts editPrompts;
    // These pointers stay null until open has run; the window and what hangs below it belong to
    // the started application, not to the fixture.
    MainWindow* window = nullptr;
    AppState* state = nullptr;
    ImageViewerView* viewer = nullptr;
    QString folder;

    void open(const QStringList& photos, const QStringList& others = {})
    {
        // The photos are written before the application starts and navigates, so the first scan
        // already finds them.
        folder = root.filePath(QStringLiteral("photos"));
        QDir().mkpath(folder);
        for (const QString& name : photos)
            writeEditPhoto(folder + QLatin1Char('/') + name);
        // These files get bytes that do not decode, whatever their extension says. They are listed
        // by name, and a test showing one must pass `decodes` as false to show.
        for (const QString& name : others)
            writeFile(folder + QLatin1Char('/') + name, "GIF89a not really");
        // The options are complete before start takes them by move; nothing set on them afterwards
        // would reach the application.
        LumvexApp::Options o = options();
        o.editPrompts = &editPrompts;
        ShellPanes panes = allPanes();
        panes.browser = ViewerPanes::browser();
        panes.viewer = ViewerPanes::editingViewer(share);
        panes.editModes = true;
        o.panes = panes;
        window = start(std::move(o));
        // A fixed size smaller than the 1200 × 800 photo makes the fitted picture a reduced one,
        // and leaves the later resize to 1300 × 900 a real change.
        window->resize(1000, 700);
        state = app->state();
        state->navigateTo(folder);
        // Scanning having ended is not enough, as it is also false before a scan begins. The list
        // must hold something too, because show looks its record up there by name.
        ASSERT_TRUE(waitUntil([&] { return !state->isScanning() && !state->displayedImages().isEmpty(); }));
        viewer = window->findChild<ImageViewerView*>();
        ASSERT_TRUE(viewer);
    }

    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }

    void show(const QString& name, bool decodes = true)
    {
        // The record comes from the listing, so a file added after open has to be scanned in
        // before it can be shown; showVideo does that with a reload.
        state->openViewer(ViewerPanes::record(*state, name));
        settle();
        ASSERT_TRUE(waitUntil([&] {
            // Not loading alone would also hold for a canvas that has nothing to draw, so a
            // decodable photo must have reached the picture phase. For a file with no picture to
            // decode that half is left out, or the wait would run to its limit.
            return !viewer->canvasState().isLoading()
                   && (!decodes || viewer->canvas()->phase() == ImageCanvasView::Phase::picture);
        }));
        settle();
    }

    CropOverlayView* overlay() const { return viewer->cropOverlay(); }

    // Draws a rectangle on the overlay from `from` to `to` (viewport points).
    void drag(QPointF from, QPointF to)
    {
        // The move goes through the midpoint first, so the overlay sees a drag in progress and not
        // just a jump to the end. The release carries the same point as the last move, so it
        // cannot change the rectangle.
        mouse(overlay(), QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(overlay(), QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        mouse(overlay(), QEvent::MouseMove, to, Qt::LeftButton);
        mouse(overlay(), QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    // Crop mode with a selection over the picture's middle; returns it in
    // file pixels, as large as its label says.
    QRect startCrop()
    {
        QToolButton* crop = viewer->toolbar()->button(Localization::text("裁剪"));
        // The fatal assertion macros return without a value and so cannot be used in a function
        // returning a QRect. A missing button is therefore reported here and the click guarded by
        // hand, instead of dereferencing null.
        EXPECT_TRUE(crop && crop->isEnabled());
        if (crop)
            crop->click();
        EXPECT_TRUE(viewer->canvasState().isCropping());
        EXPECT_TRUE(state->isEditingImage());
        EXPECT_TRUE(overlay()->isVisible());
        // The drag is given as fractions of the drawn picture, so the result does not depend on
        // the window's size. From 1/4 to 3/4 of 1200 × 800 is x 300 to 900 and y 200 to 600, a 600
        // × 400 crop; cropping that file again gives 300 × 200.
        const QRectF image = viewer->canvas()->zoom().imageRect();
        drag(image.topLeft() + QPointF(image.width() / 4, image.height() / 4),
             image.topLeft() + QPointF(image.width() * 3 / 4, image.height() * 3 / 4));
        EXPECT_TRUE(viewer->canvasState().hasCropSelection());
        EXPECT_TRUE(viewer->cropBar()->applyButton()->isEnabled());
        // The size the crop label names, which the save must give the file.
        const std::optional<QRectF> decoded = overlay()->decodedSelection();
        // The overlay's own mapping does the rounding to whole pixels, so the expected size is the
        // one the user reads and not a second calculation here. With no selection both optionals
        // are empty and an empty rectangle is returned.
        const std::optional<QSize> label = decoded ? overlay()->selection().mapping().pixelSize(*decoded) : std::nullopt;
        return label ? QRect(decoded->topLeft().toPoint(), *label) : QRect();
    }

    // Waits for the next save asked for (the apply runs on the next turn) to end.
    void waitForSave()
    {
        // Counts only the change from saving to not saving; the signal for the start is ignored.
        // The connection must be made before the event loop turns again after the apply, since a
        // save that had already ended would send nothing more and the wait would run its full 20
        // seconds.
        int ended = 0;
        QMetaObject::Connection c = QObject::connect(&viewer->canvasState(), &ImageCanvasState::isSavingChanged, [&] {
            if (!viewer->canvasState().isSaving())
                ++ended;
        });
        const bool done = waitUntil([&] { return ended > 0; }, std::chrono::milliseconds(20000));
        // The lambda holds a reference to the local counter, so it is disconnected before the
        // assertion below can return from this function.
        QObject::disconnect(c);
        ASSERT_TRUE(done);
        // The saved file changes the folder, so the listing may be scanned again; waiting here
        // lets callers read the displayed images and the status at once.
        ASSERT_TRUE(waitUntil([&] { return !state->isScanning(); }));
        settle();
    }

    // Return on the canvas applies whichever mode is open. The key only asks: the prompt and the
    // save come on later turns of the event loop, so a caller can still connect or queue a second
    // key after it.
    void apply() { QTest::keyClick(viewer->canvas(), Qt::Key_Return); }

    // Rewrites `name` as another program would: new bytes in place, a time
    // 10 s later and, unless `size` differs from the file's, the same length.
    void rewrite(const QString& name, QSize size)
    {
        // Time and length are read first, because the truncating open below destroys both.
        const QString path = file(name);
        const QDateTime before = QFileInfo(path).lastModified();
        const qint64 length = QFileInfo(path).size();
        // One flat colour at quality 50 compresses smaller than the two-colour original at quality
        // 95, which leaves room to pad it up to the old length. The assertion below stops the test
        // if that ever fails, before a negative padding could be asked for.
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(40, 200, 40));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "JPEG", 50));
        if (size == imageSize(path)) {
            // Past the end-of-image marker decoders read nothing.
            ASSERT_LE(bytes.size(), length);
            // For an old length of 9000 and 5200 new bytes, 3800 zeros follow. The length then
            // tells nothing about the change, and only the modification time and the pixels
            // differ.
            bytes.append(QByteArray(length - bytes.size(), '\0'));
        }
        // The file is truncated and written through its own path, not replaced by a rename, as a
        // program editing in place would do it.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes), bytes.size());
        out.close();
        // Closing has flushed the written bytes, so no late write can move the time again. The
        // file is opened anew because setFileTime needs an open file, and without truncation so
        // that the bytes stay. Ten seconds is more than a coarse file system clock could round
        // away.
        ASSERT_TRUE(out.open(QIODevice::ReadWrite));
        ASSERT_TRUE(out.setFileTime(before.addSecs(10), QFileDevice::FileModificationTime));
    }

    // A video beside the photos, shown in the viewer (a stand-in player plays it).
    void showVideo()
    {
        // The count is taken before the new file exists, so the wait below ends only once the
        // reload has listed the video as well.
        const qsizetype listed = state->displayedImages().size();
        writeFile(file(QStringLiteral("clip.mp4")), "not really a video");
        state->reload();
        ASSERT_TRUE(waitUntil([&] { return state->displayedImages().size() == listed + 1; }));
        show(QStringLiteral("clip.mp4"), false);
    }

    bool showsGreen() const
    {
        // The centre of a 1200 × 800 original is pixel (599, 399), in the red half with green near
        // 40, so it fails both tests. The rewritten file is (40, 200, 40) throughout and passes
        // with room for JPEG's drift. No picture counts as not green, which lets callers poll
        // through a load.
        const std::shared_ptr<const ViewerImage>& picture = viewer->canvas()->picture();
        if (!picture)
            return false;
        const QColor c = picture->image().pixelColor(picture->image().rect().center());
        return c.green() > 150 && c.red() < 120;
    }
};

} // namespace

// Saving a crop as a copy leaves the original shown, lists the new file, names the undo step after
// the edit and moves the copy to the Trash on undo. The second Return must neither ask nor save
// again, so one answer is queued for two keys.
TEST_F(EditModesTest, ACopyIsListedWithItsStatusAndUndoTrashesIt)
{
    open({QStringLiteral("photo.jpg"), QStringLiteral("other.jpg")});
    show(QStringLiteral("photo.jpg"));
    const QRect expected = startCrop();
    EXPECT_EQ(viewer->cropBar()->hint()->text(), QStringLiteral("回车应用裁剪，ESC 取消"));

    // The second field is whether to remember the choice; with false the setting checked further
    // down must still be to ask.
    editPrompts.saveAnswers.push_back({EditSaveMode::copy, false});
    apply();
    apply(); // a second Return before the first save ends
    waitForSave();
    const QString copy = file(QStringLiteral("photo-裁剪.jpg"));
    ASSERT_TRUE(QFileInfo::exists(copy));
    // The two photos and one copy: a second save from the repeated Return would make four.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(editPrompts.saveAsked.size(), 1);
    // The size the label named.
    EXPECT_EQ(imageSize(copy), expected.size());
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已另存副本：photo-裁剪.jpg，Ctrl+Z 撤销"));
    EXPECT_FALSE(viewer->canvasState().isCropping());
    EXPECT_FALSE(state->isEditingImage());
    EXPECT_TRUE(viewer->toolbar()->isVisible());
    EXPECT_EQ(state->viewerImage()->path, file(QStringLiteral("photo.jpg")));
    bool listed = false;
    for (const ImageRecord& r : state->displayedImages())
        listed = listed || r.path == copy;
    EXPECT_TRUE(listed);
    EXPECT_EQ(settings->editSaveBehavior(), SettingsManager::EditSaveBehavior::ask);

    EXPECT_EQ(app->undoManager().undoActionName(), QStringLiteral("裁剪"));
    // Undoing a copy puts a file in the Trash, which asks first, so the yes is queued before the
    // undo.
    prompts.trashAnswers.push_back(true);
    app->undoManager().undo();
    ASSERT_TRUE(waitUntil([&] { return !QFileInfo::exists(copy); }));
    EXPECT_EQ(home->trashedNames(), QStringList{QStringLiteral("photo-裁剪.jpg")});
}

// A remembered overwrite takes the following crop without a prompt, and one undo steps back one
// save only: the file goes 1200 × 800, 600 × 400, 300 × 200 and then back to 600 × 400.
TEST_F(EditModesTest, ARememberedOverwriteReloadsTheShownFileAndUndoBringsTheOriginalBack)
{
    open({QStringLiteral("photo.jpg")});
    show(QStringLiteral("photo.jpg"));
    startCrop();
    // True stores the choice in the settings, which is what lets the second crop below save with
    // no answer queued.
    editPrompts.saveAnswers.push_back({EditSaveMode::overwrite, true});
    apply();
    waitForSave();
    const QString photo = file(QStringLiteral("photo.jpg"));
    EXPECT_EQ(imageSize(photo), QSize(600, 400));
    EXPECT_EQ(settings->editSaveBehavior(), SettingsManager::EditSaveBehavior::overwrite);
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已覆盖原图（原图在废纸篓中可放回），Ctrl+Z 撤销"));
    ASSERT_TRUE(waitUntil([&] { return viewer->canvas()->pictureSize() == QSizeF(600, 400); }));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("photo.jpg")});

    // Remembered: the next crop saves at once, without a prompt.
    show(QStringLiteral("photo.jpg"));
    // The quarter to three-quarter drag now applies to the 600 × 400 file, hence 300 × 200. The
    // number of questions asked stays at 1 from the first crop.
    startCrop();
    apply();
    waitForSave();
    EXPECT_EQ(editPrompts.saveAsked.size(), 1);
    EXPECT_EQ(imageSize(photo), QSize(300, 200));

    // The token is read before the undo and must have grown afterwards. The file's size on disk
    // alone would not show that the viewer was told to load it again.
    const int token = state->viewerReloadToken();
    app->undoManager().undo();
    ASSERT_TRUE(waitUntil([&] { return imageSize(photo) == QSize(600, 400); }));
    ASSERT_TRUE(waitUntil([&] { return state->viewerReloadToken() > token; }));
    ASSERT_TRUE(waitUntil([&] { return viewer->canvas()->pictureSize() == QSizeF(600, 400); }));
}

// The file vanishes while crop mode is open on its decoded picture. The save must fail with one
// alert, write nothing, and leave the mode and its selection as they were, so the user loses no
// work to the failure.
TEST_F(EditModesTest, AFileGoneMidModeAlertsAndKeepsTheSelection)
{
    open({QStringLiteral("photo.jpg")});
    show(QStringLiteral("photo.jpg"));
    startCrop();
    // Kept in the decoded picture's coordinates, so the comparison after the failure does not
    // depend on layout.
    const std::optional<QRectF> selection = overlay()->decodedSelection();
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("photo.jpg"))));
    editPrompts.saveAnswers.push_back({EditSaveMode::copy, false});
    apply();
    waitForSave();
    ASSERT_EQ(editPrompts.failures.size(), 1);
    EXPECT_EQ(editPrompts.failures[0].first, EditKind::crop);
    EXPECT_FALSE(editPrompts.failures[0].second.isEmpty());
    EXPECT_EQ(AlertTexts::editSaveFailure(EditKind::crop, QStringLiteral("x")).title, QStringLiteral("裁剪保存失败"));
    EXPECT_TRUE(viewer->canvasState().isCropping());
    EXPECT_TRUE(viewer->canvasState().hasCropSelection());
    EXPECT_EQ(overlay()->decodedSelection(), selection);
    // The folder is empty: the original was removed by the test, and neither a copy nor a leftover
    // temporary took its place.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());

    // Esc leaves without a question.
    QTest::keyClick(viewer->canvas(), Qt::Key_Escape);
    EXPECT_FALSE(viewer->canvasState().isCropping());
    EXPECT_TRUE(state->viewerImage().has_value());
}

// A save outlives the viewer that asked for it: the copy is written, the undo step registered and
// the status shown although the image was closed while the save ran.
TEST_F(EditModesTest, ClosingTheViewerMidSaveStillRegistersTheUndo)
{
    open({QStringLiteral("photo.jpg")});
    show(QStringLiteral("photo.jpg"));
    startCrop();
    editPrompts.saveAnswers.push_back({EditSaveMode::copy, false});
    // Closed from the turn the save starts in: polling for it could miss a
    // save that starts and ends within one wait on a busy machine.
    bool closed = false;
    // The viewer is the context object, so the connection goes with it if it is destroyed first.
    QObject::connect(&viewer->canvasState(), &ImageCanvasState::isSavingChanged, viewer, [&] {
        if (!closed && viewer->canvasState().isSaving()) {
            closed = true;
            // Queued, so that the viewer closes on the next turn and not inside the signal that
            // reports the start of its own save. The flag set above keeps a later signal from
            // closing it twice.
            QMetaObject::invokeMethod(state, [&] { state->setViewerImage(std::nullopt); }, Qt::QueuedConnection);
        }
    });
    apply();
    ASSERT_TRUE(waitUntil([&] { return closed && !state->viewerImage(); }));
    settle();
    // The undo step's name is awaited instead of the canvas's saving state, since the canvas's
    // image is already gone at this point.
    ASSERT_TRUE(waitUntil([&] { return app->undoManager().undoActionName() == QStringLiteral("裁剪"); }, std::chrono::milliseconds(20000)));
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("photo-裁剪.jpg"))));
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已另存副本：photo-裁剪.jpg，Ctrl+Z 撤销"));
}

// The selection is kept in picture coordinates, and its place on screen follows from them. After a
// resize the first must be identical while the second moves with the picture.
TEST_F(EditModesTest, TheSelectionStaysOnThePictureWhenTheWindowIsResized)
{
    open({QStringLiteral("photo.jpg")});
    show(QStringLiteral("photo.jpg"));
    startCrop();
    const std::optional<QRectF> decoded = overlay()->decodedSelection();
    const QPointF before = viewer->canvas()->zoom().imageRect().topLeft();
    window->resize(1300, 900);
    settle();
    // Makes sure the resize really moved the picture; otherwise the unchanged selection below
    // would prove nothing.
    EXPECT_NE(viewer->canvas()->zoom().imageRect().topLeft(), before);
    EXPECT_EQ(overlay()->decodedSelection(), decoded);
    const QRectF shown = *overlay()->selection().selectionRect();
    const QRectF image = viewer->canvas()->zoom().imageRect();
    // The left edge must again lie a quarter into the newly placed picture, within one point for
    // rounding. With a picture starting at x 50 and 800 wide it would be at 250.
    EXPECT_NEAR(shown.left(), image.left() + image.width() / 4, 1.0);
    EXPECT_EQ(overlay()->geometry().size(), viewer->canvas()->viewport()->size());
}

// A GIF refuses the crop mode on each route in: the direct call, the toolbar button and the
// context menu entry. The button stays visible and gives its reason both as tool tip and as
// accessible description.
TEST_F(EditModesTest, GifAndRawShowTheEditButtonsDisabledAndEnterNoMode)
{
    open({QStringLiteral("photo.jpg")}, {QStringLiteral("anim.gif")});
    show(QStringLiteral("anim.gif"), false);
    // Called directly, past the disabled button, so the refusal has to come from the mode's own
    // entry check.
    viewer->edits().enterCropMode();
    EXPECT_FALSE(viewer->canvasState().isCropping());
    QToolButton* crop = viewer->toolbar()->button(Localization::text("裁剪"));
    ASSERT_TRUE(crop);
    EXPECT_FALSE(crop->isEnabled());
    EXPECT_EQ(crop->toolTip(), Localization::text("RAW、GIF 不支持裁剪"));
    EXPECT_EQ(crop->accessibleDescription(), Localization::text("RAW、GIF 不支持裁剪"));
    QMenu* menu = viewer->makeContextMenu();
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("裁剪…")) {
            EXPECT_FALSE(action->isEnabled());
        }
    }
    // The menu is never shown, so nothing closes and disposes of it; the test deletes it itself.
    delete menu;
}

// Ctrl+Q while a crop is being saved over its original asks first:
// "取消" lets the save finish; "停止并退出" cancels it and quits, leaving
// no temporary and the file as it was or the whole crop, never a part.
TEST_F(EditModesTest, QuittingMidSaveAsksAndLeavesNoTemporaryBehind)
{
    open({QStringLiteral("photo.jpg")});
    show(QStringLiteral("photo.jpg"));
    // The key goes to the widget that has the focus, as a real key press would, and to the window
    // only if nothing has it.
    const auto quitKey = [&] {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window, Qt::Key_Q, Qt::ControlModifier);
    };
    startCrop();
    editPrompts.saveAnswers.push_back({EditSaveMode::overwrite, false});
    apply();
    ASSERT_TRUE(waitUntil([&] { return viewer->canvasState().isSaving(); }));
    // The answer is set only after the save is seen running, so the question that uses it comes
    // from the quit during the save.
    prompts.confirmAnswers = {false};
    quitKey();
    ASSERT_TRUE(waitUntil([&] { return prompts.count(QStringLiteral("confirm")) == 1; }));
    EXPECT_FALSE(app->isQuitting());
    // Both sides are awaited: the runner having no work left and the canvas having left its saving
    // state. The declined quit must leave the save to finish, hence 600 × 400 below.
    ASSERT_TRUE(waitUntil([&] { return !app->editSaves().isBusy() && !viewer->canvasState().isSaving(); },
                          std::chrono::milliseconds(20000)));
    settle();
    EXPECT_EQ(imageSize(file(QStringLiteral("photo.jpg"))), QSize(600, 400));
    EXPECT_FALSE(app->isQuitting());

    show(QStringLiteral("photo.jpg"));
    startCrop();
    editPrompts.saveAnswers.push_back({EditSaveMode::overwrite, false});
    apply();
    ASSERT_TRUE(waitUntil([&] { return viewer->canvasState().isSaving(); }));
    prompts.confirmAnswers = {true};
    quitKey();
    ASSERT_TRUE(waitUntil([&] { return app->hasQuit(); }));
    // The count runs over the whole test: one question for the declined quit and one for the
    // accepted.
    EXPECT_EQ(prompts.count(QStringLiteral("confirm")), 2);
    // Hidden entries are listed too, as a temporary file may well have a name starting with a dot.
    const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(left, QStringList{QStringLiteral("photo.jpg")});
    const QSize size = imageSize(file(QStringLiteral("photo.jpg")));
    // Cancelling races with the save's last step, so both outcomes are right: the file before this
    // crop, 600 × 400, or the finished crop, 300 × 200. Any other size would be a broken file.
    EXPECT_TRUE(size == QSize(600, 400) || size == QSize(300, 200)) << size.width() << "×" << size.height();
}

// A signal's quit while a crop is being saved asks nothing and cancels it:
// no temporary is left, and the file is the original or the whole crop.
TEST_F(EditModesTest, ASignalMidSaveCancelsItAndLeavesNoTemporaryBehind)
{
    open({QStringLiteral("photo.jpg")});
    show(QStringLiteral("photo.jpg"));
    startCrop();
    editPrompts.saveAnswers.push_back({EditSaveMode::overwrite, false});
    apply();
    ASSERT_TRUE(waitUntil([&] { return viewer->canvasState().isSaving(); }));
    // Unlike the key, this call has quit by the time it returns, so the checks follow without a
    // wait. The cancelled save must have cleaned up by then too.
    app->quit(0);
    EXPECT_TRUE(app->hasQuit());
    EXPECT_EQ(prompts.count(QStringLiteral("confirm")), 0);
    const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(left, QStringList{QStringLiteral("photo.jpg")});
    // Either the original or the whole crop, never a part.
    const QSize size = imageSize(file(QStringLiteral("photo.jpg")));
    EXPECT_TRUE(size == QSize(1200, 800) || size == QSize(600, 400)) << size.width() << "×" << size.height();
}

// ---- adjust mode ----

TEST_F(EditModesTest, AdjustSlidersPreviewOffTheMainThreadAndACopyIsSaved)
{
    open({QStringLiteral("photo.jpg")});
    show(QStringLiteral("photo.jpg"));
    QToolButton* adjust = viewer->toolbar()->button(Localization::text("旋转 / 亮度 / 对比度 / 饱和度（A）"));
    ASSERT_TRUE(adjust && adjust->isEnabled());
    adjust->click();
    ASSERT_TRUE(viewer->canvasState().isAdjusting());
    AdjustPanelView* panel = viewer->adjustPanel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->angleField()->text(), QStringLiteral("+0"));
    EXPECT_FALSE(panel->applyButton()->isEnabled());
    // The canvas drop-down explains its choices, not the angle field.
    EXPECT_NE(panel->canvasModePicker()->toolTip(), panel->angleField()->toolTip());
    EXPECT_TRUE(panel->canvasModePicker()->toolTip().contains(panel->canvasModePicker()->itemText(0)));

    // Fifty quick changes: only the last one shows.
    QSlider* brightness = panel->slider(QStringLiteral("亮度"));
    // The values run from 504 to 700 without the event loop turning in between, so the preview
    // gets no chance to show each one. The last, 200 steps above the middle at 500, reads as
    // +0.20.
    for (int i = 1; i <= 50; ++i)
        brightness->setValue(500 + i * 4);
    EXPECT_EQ(panel->valueText(QStringLiteral("亮度")), QStringLiteral("+0.20"));
    // A reduced copy of the fitted picture's size on screen (the canvas
    // beside the panel), made from the smallest level covering it.
    ASSERT_TRUE(waitUntil([&] {
        // The preview arrives later from another thread, so it is polled for. Its size has to
        // match too, because the panel that opened beside the canvas changes the fitted size.
        const auto& preview = viewer->canvas()->adjustmentPreview();
        return preview && preview->colour.size() == viewer->canvas()->fittedPictureSize();
    }));
    settle();
    const QImage shown = viewer->canvas()->adjustmentPreview()->colour;
    EXPECT_LT(shown.width(), 1200);
    QImage proxy;
    // The last level that still covers the preview wins, so the loop counts on the levels running
    // from large to small. For levels of 1200, 600 and 300 pixels and a preview 500 wide it ends
    // with 600.
    for (const QImage& level : viewer->canvas()->picture()->levels())
        if (level.width() >= shown.width() && level.height() >= shown.height())
            proxy = level;
    proxy = proxy.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The same adjustments rendered here in one go serve as the reference for the preview. Single
    // channels may differ by 1 from rounding.
    const std::optional<QImage> whole
        = AdjustmentPreviewer::renderWhole(proxy, viewer->canvasState().adjustments(), true);
    ASSERT_TRUE(whole);
    EXPECT_EQ(shown.size(), whole->size());
    const QRgb a = shown.pixel(10, 10), b = whole->pixel(10, 10);
    EXPECT_LE(std::abs(qRed(a) - qRed(b)), 1);
    EXPECT_LE(std::abs(qBlue(a) - qBlue(b)), 1);

    // Enhance changes three fields; the rest stays.
    QToolButton* flip = nullptr;
    // The button is found by its accessible name, so this also fails if a screen reader would no
    // longer hear that name.
    for (QToolButton* button : panel->findChildren<QToolButton*>())
        if (button->accessibleName() == QStringLiteral("水平翻转（左右镜像）"))
            flip = button;
    ASSERT_TRUE(flip);
    flip->click();
    panel->enhanceButton()->click();
    // The flip was set before the enhancement and must survive it; contrast and saturation take
    // the enhancement's fixed values.
    EXPECT_TRUE(viewer->canvasState().adjustments().flipHorizontal);
    EXPECT_DOUBLE_EQ(viewer->canvasState().adjustments().contrast, 1.1);
    EXPECT_DOUBLE_EQ(viewer->canvasState().adjustments().saturation, 1.15);
    // The vertical flip through its accessible toggle (a reader's, voice
    // control's or a switch's action, which clicks nothing), on and off.
    QToolButton* flipV = nullptr;
    for (QToolButton* button : panel->findChildren<QToolButton*>())
        if (button->accessibleName() == QStringLiteral("垂直翻转（上下镜像）"))
            flipV = button;
    ASSERT_TRUE(flipV);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(flipV);
    ASSERT_TRUE(reader && reader->actionInterface());
    ASSERT_TRUE(reader->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    // On and then off again, so the file saved below is mirrored only horizontally.
    for (const bool on : {true, false}) {
        reader->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(viewer->canvasState().adjustments().flipVertical, on);
        EXPECT_EQ(flipV->isChecked(), on);
    }

    editPrompts.saveAnswers.push_back({EditSaveMode::copy, false});
    panel->applyButton()->click();
    waitForSave();
    const QString copy = file(QStringLiteral("photo-调整.jpg"));
    ASSERT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已另存副本：photo-调整.jpg，Ctrl+Z 撤销"));
    // The flip reached the file: the red half is on the right now.
    const QImage saved(copy);
    // Pixel (50, 400) is far inside the left half, which was red in the original; more blue than
    // red there means the halves changed sides.
    EXPECT_GT(qBlue(saved.pixel(50, 400)), qRed(saved.pixel(50, 400)));
    // Leaving shows the decoded picture, fitted.
    EXPECT_FALSE(viewer->canvasState().isAdjusting());
    EXPECT_FALSE(viewer->canvas()->adjustmentPreview());
    EXPECT_TRUE(viewer->canvas()->zoom().isFitMode());
    EXPECT_EQ(viewer->canvas()->pictureSize(), QSizeF(1200, 800));
}

// The first turn asks how the canvas should grow; declining leaves the picture alone, and
// accepting holds for later turns in the same mode. The turned picture is then saved in place and
// undone, with both sizes checked on disk and on the canvas.
TEST_F(EditModesTest, TurnsAskOnceRefitTheCanvasAndAnInPlaceSaveUndoes)
{
    open({QStringLiteral("photo.jpg")});
    show(QStringLiteral("photo.jpg"));
    viewer->edits().enterAdjustMode();
    AdjustPanelView* panel = viewer->adjustPanel();
    // An empty choice stands for a cancelled question, so the turn must not happen and the next
    // one has to ask again.
    editPrompts.rotationAnswers.push_back({std::nullopt, false});
    viewer->edits().quickRotateRight();
    EXPECT_EQ(viewer->canvasState().adjustments().rotationQuarterTurns, 0);
    editPrompts.rotationAnswers.push_back({RotationCanvasMode::fullCanvas, false});
    viewer->edits().quickRotateRight();
    EXPECT_EQ(viewer->canvasState().adjustments().rotationQuarterTurns, 1);
    EXPECT_EQ(panel->angleField()->text(), QStringLiteral("+90"));
    // A quarter turn on the full canvas swaps the sides of 1200 × 800.
    EXPECT_EQ(viewer->canvas()->pictureSize(), QSizeF(800, 1200));

    // A typed angle: bad text beeps and restores; a good one replaces the turns.
    int beeps = 0;
    panel->beep = [&] { ++beeps; };
    // Out of range, no number, two words that number parsers commonly accept though they are no
    // angle, and nothing at all. Each must beep once and put the current angle back.
    for (const char* bad : {"181", "abc", "nan", "inf", ""}) {
        panel->angleField()->setText(QString::fromUtf8(bad));
        panel->submitAngle();
        EXPECT_EQ(panel->angleField()->text(), QStringLiteral("+90")) << bad;
    }
    EXPECT_EQ(beeps, 5);
    // The escape takes exactly four digits, so the text is the typographic minus sign followed by
    // 90,0. Both that sign and the decimal comma must be understood, giving -90.
    panel->angleField()->setText(QString::fromUtf8("\u221290,0"));
    panel->submitAngle();
    EXPECT_EQ(panel->angleField()->text(), QStringLiteral("-90"));
    // The typed angle is the whole rotation, not an addition: the quarter turn of +90 is cleared
    // and -90 stands in the degrees. Were they added, the picture would be upright.
    EXPECT_EQ(viewer->canvasState().adjustments().rotationQuarterTurns, 0);
    EXPECT_EQ(viewer->canvasState().adjustments().rotationDegrees, -90);
    // Still the two questions from the quick turns; typing an angle did not ask a third.
    EXPECT_EQ(editPrompts.rotationAsked, 2);

    // Set just before the save, so Return overwrites without a prompt and no save answer is
    // queued.
    settings->setEditSaveBehavior(SettingsManager::EditSaveBehavior::overwrite);
    QTest::keyClick(viewer->canvas(), Qt::Key_Return);
    waitForSave();
    const QString photo = file(QStringLiteral("photo.jpg"));
    EXPECT_EQ(imageSize(photo), QSize(800, 1200));
    ASSERT_TRUE(waitUntil([&] { return viewer->canvas()->pictureSize() == QSizeF(800, 1200); }));
    app->undoManager().undo();
    ASSERT_TRUE(waitUntil([&] { return imageSize(photo) == QSize(1200, 800); }));
    ASSERT_TRUE(waitUntil([&] { return viewer->canvas()->pictureSize() == QSizeF(1200, 800); }));
}

// ---- markup mode ----

TEST_F(EditModesTest, MarkupDrawnOnScreenLandsAtTheSamePlaceInTheFile)
{
    open({QStringLiteral("photo.jpg")});
    show(QStringLiteral("photo.jpg"));
    QToolButton* markup = viewer->toolbar()->button(Localization::text("标注（箭头 / 矩形 / 椭圆 / 画笔 / 文字）"));
    ASSERT_TRUE(markup && markup->isEnabled());
    markup->click();
    ASSERT_TRUE(viewer->canvasState().isMarkingUp());
    EXPECT_TRUE(viewer->markupBar()->isVisible());
    MarkupOverlayView* overlay = viewer->markupOverlay();
    ASSERT_TRUE(overlay->isVisible());

    viewer->canvasState().setMarkupTool(MarkupTool::rectangle);
    viewer->canvasState().setMarkupColorHex(QStringLiteral("#34C759"));
    // Picture rectangle and magnification are both read before the window is resized below,
    // because the drawn line's width in file pixels follows from the scale at the time of drawing.
    const QRectF image = viewer->canvas()->zoom().imageRect();
    const double m = viewer->canvas()->zoom().magnification();
    const QPointF from = image.topLeft() + QPointF(image.width() * 0.25, image.height() * 0.25);
    const QPointF to = image.topLeft() + QPointF(image.width() * 0.75, image.height() * 0.75);
    mouse(overlay, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(overlay, QEvent::MouseMove, to, Qt::LeftButton);
    mouse(overlay, QEvent::MouseButtonRelease, to, Qt::NoButton);
    ASSERT_EQ(viewer->canvasState().markupAnnotations().size(), 1);

    // A resize mid-markup moves nothing on the picture.
    window->resize(1300, 900);
    settle();

    editPrompts.saveAnswers.push_back({EditSaveMode::copy, false});
    QTest::keyClick(viewer->canvas(), Qt::Key_Return);
    waitForSave();
    const QString copy = file(QStringLiteral("photo-标注.jpg"));
    ASSERT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已另存副本：photo-标注.jpg，Ctrl+Z 撤销"));
    const QImage saved(copy);
    ASSERT_EQ(saved.size(), QSize(1200, 800));
    // The left edge at x = 300 in file pixels, 4 points wide at magnification m.
    const int half = int(std::floor(4 / m / 2)) - 1;
    for (int dx : {-half, 0, half}) {
        const QColor c = saved.pixelColor(300 + dx, 400);
        EXPECT_GT(c.green(), 150) << dx;
        EXPECT_LT(c.red(), 120) << dx;
    }
    // In the same example this is x 307, past the line's edge at 304, where the red of the photo
    // must show through. It proves that the line was not drawn thicker than on screen.
    const QColor outside = saved.pixelColor(300 + half + 4, 400);
    EXPECT_GT(outside.red(), 150); // the red half of the photo
    EXPECT_FALSE(viewer->canvasState().isMarkingUp());
}

// An action passed along when opening a file is carried out once the viewer is ready and then
// cleared, so it cannot run again on the next picture. A flip opens adjust mode with just that
// flip set.
TEST_F(EditModesTest, EntryActionsOpenMarkupOrAFlipInAdjustMode)
{
    open({QStringLiteral("photo.jpg"), QStringLiteral("b.jpg")});
    state->openViewer(ViewerPanes::record(*state, QStringLiteral("photo.jpg")), AppState::ViewerEntryAction::Markup);
    ASSERT_TRUE(waitUntil([&] { return viewer->canvasState().isMarkingUp(); }));
    EXPECT_FALSE(state->pendingViewerAction());
    viewer->edits().exitMarkupMode();
    // The viewer is closed in between, so the second request starts from no image and not from a
    // change of picture.
    state->setViewerImage(std::nullopt);
    settle();

    state->openViewer(ViewerPanes::record(*state, QStringLiteral("b.jpg")), AppState::ViewerEntryAction::FlipVertical);
    ASSERT_TRUE(waitUntil([&] { return viewer->canvasState().isAdjusting(); }));
    EXPECT_TRUE(viewer->canvasState().adjustments().flipVertical);
    EXPECT_FALSE(viewer->canvasState().adjustments().flipHorizontal);
}

// "标注" on a frame just captured from the video shown asks for the picture in
// markup mode while the viewer still shows the video: the viewer moves to the
// picture and opens markup there.
TEST_F(EditModesTest, MarkupAskedWhileAVideoIsShownOpensOnThePicture)
{
    open({QStringLiteral("photo.jpg")}, {QStringLiteral("clip.mp4")});
    show(QStringLiteral("clip.mp4"), false);
    // Confirms the starting point: the request below has to arrive while the video is still the
    // viewer's file.
    ASSERT_EQ(state->viewerImage()->filename, QStringLiteral("clip.mp4"));
    state->openViewer(ViewerPanes::record(*state, QStringLiteral("photo.jpg")), AppState::ViewerEntryAction::Markup);
    ASSERT_TRUE(waitUntil([&] { return viewer->canvasState().isMarkingUp(); }));
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("photo.jpg"));
    EXPECT_TRUE(viewer->markupBar()->isVisible());
    EXPECT_FALSE(state->pendingViewerAction());
}

// Every control of the adjust panel and the markup bar has a name a person
// would say, and a drawn annotation is an item of the markup layer with its
// kind and, for a label, its text.
TEST_F(EditModesTest, EditControlsAndAnnotationsAreNamedForScreenReaders)
{
    using namespace AccessibilityTest;
    open({QStringLiteral("photo.jpg")});
    show(QStringLiteral("photo.jpg"));
    // Checks the visible controls below a bar and returns how many there were. Callers demand a
    // minimum, because a bar that shows nothing would otherwise pass without a single name being
    // looked at.
    const auto expectNamed = [](QWidget* bar) {
        int controls = 0;
        for (QWidget* w : bar->findChildren<QWidget*>()) {
            // A line edit inside a combo box is part of that box and not counted as a control of
            // its own.
            const bool control = qobject_cast<QAbstractSlider*>(w) || qobject_cast<QAbstractButton*>(w)
                                 || qobject_cast<QComboBox*>(w)
                                 || (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget()));
            if (!control || !w->isVisible())
                continue;
            ++controls;
            const QString said = name(of(w));
            EXPECT_FALSE(said.isEmpty()) << w->metaObject()->className();
            // A name starting with this sign would be a colour's hex code read aloud, such as the
            // #34C759 used for drawing, where a person would say green.
            EXPECT_FALSE(said.startsWith(QLatin1Char('#'))) << said.toStdString();
        }
        return controls;
    };

    viewer->edits().enterAdjustMode();
    AdjustPanelView* panel = viewer->adjustPanel();
    EXPECT_EQ(name(of(panel->angleSlider())), QStringLiteral("旋转角度"));
    EXPECT_EQ(name(of(panel->angleField())), QStringLiteral("旋转角度"));
    EXPECT_GE(expectNamed(panel), 20);
    viewer->edits().exitAdjustMode();

    viewer->edits().enterMarkupMode();
    MarkupToolbarView* bar = viewer->markupBar();
    EXPECT_GE(expectNamed(bar), 15);
    QStringList swatches;
    for (QWidget* w : bar->findChildren<QWidget*>()) {
        if (w->isVisible() && w->property("lumvexMarkupRole").toString() == QLatin1String("swatch"))
            swatches << name(of(w));
    }
    // Compared as an ordered list, so a swatch missing, renamed or moved fails as well.
    EXPECT_EQ(swatches, (QStringList{QStringLiteral("红色"), QStringLiteral("橙色"), QStringLiteral("黄色"),
                                     QStringLiteral("绿色"), QStringLiteral("蓝色"), QStringLiteral("黑色"),
                                     QStringLiteral("白色")}));

    MarkupOverlayView* overlay = viewer->markupOverlay();
    const QRectF image = viewer->canvas()->zoom().imageRect();
    viewer->canvasState().setMarkupTool(MarkupTool::rectangle);
    mouse(overlay, QEvent::MouseButtonPress, image.topLeft() + QPointF(20, 20), Qt::LeftButton);
    mouse(overlay, QEvent::MouseMove, image.topLeft() + QPointF(120, 90), Qt::LeftButton);
    mouse(overlay, QEvent::MouseButtonRelease, image.topLeft() + QPointF(120, 90), Qt::NoButton);
    viewer->canvasState().setMarkupTool(MarkupTool::text);
    // With the text tool a press and release at one point is enough to open the label's text field
    // there.
    mouse(overlay, QEvent::MouseButtonPress, image.center(), Qt::LeftButton);
    mouse(overlay, QEvent::MouseButtonRelease, image.center(), Qt::NoButton);
    ASSERT_TRUE(overlay->textField());
    // A single key event carries both characters as its text, the way composed input arrives,
    // since they correspond to no key.
    QTest::sendKeyEvent(QTest::Press, overlay->textField(), Qt::Key_unknown, QStringLiteral("你好"), Qt::NoModifier);
    QTest::keyClick(overlay->textField(), Qt::Key_Return);
    ASSERT_EQ(viewer->canvasState().markupAnnotations().size(), 2);

    QAccessibleInterface* layer = of(overlay);
    ASSERT_TRUE(layer);
    ASSERT_GE(layer->childCount(), 2);
    EXPECT_EQ(layer->child(0)->role(), QAccessible::Graphic);
    EXPECT_EQ(name(layer->child(0)), QStringLiteral("矩形"));
    EXPECT_EQ(name(layer->child(1)), QStringLiteral("文字标注：你好"));
    // The two lookups must agree: the index found for a child has to be the one it was fetched
    // with.
    EXPECT_EQ(layer->indexOfChild(layer->child(1)), 1);
    EXPECT_TRUE(layer->child(1)->state().selected);
    // Accessible rectangles are in screen coordinates, so the overlay's own rectangle is mapped to
    // the screen before the two are compared.
    EXPECT_TRUE(layer->child(0)->rect().intersects(QRect(overlay->mapToGlobal(QPoint(0, 0)), overlay->size())));

    // Undone, the label is gone from the layer too.
    viewer->edits().undoLastMarkup();
    // The same interface is asked again after the undo, so its children have to follow the
    // annotations and not a list made earlier.
    EXPECT_EQ(childNames(layer).first(), QStringLiteral("矩形"));
    EXPECT_FALSE(childNames(layer).contains(QStringLiteral("文字标注：你好")));
}

// The adjust panel's sliders and pop-up change only once clicked: a wheel
// passing over them leaves the picture as it was.
TEST_F(EditModesTest, TheAdjustPanelTakesTheWheelOnlyOnAClickedControl)
{
    using namespace InputTestSupport;
    open({QStringLiteral("photo.jpg")});
    show(QStringLiteral("photo.jpg"));
    // With a canvas mode remembered, turning the angle by the wheel brings up no question that
    // would interrupt the run below.
    settings->setRememberedRotationCanvasMode(RotationCanvasMode::fullCanvas);
    viewer->edits().enterAdjustMode();
    settle();
    const ImageAdjustments before = viewer->canvasState().adjustments();
    // The count guards against an empty pass: at least a dozen controls must have been given the
    // wheel before unchanged adjustments mean anything.
    EXPECT_GE(expectTheWheelPassesUnfocusedControls(viewer->adjustPanel(), nullptr, viewer->canvas()), 12);
    EXPECT_TRUE(viewer->canvasState().adjustments() == before);
    expectTheWheelChangesFocusedControls(viewer->adjustPanel());
    // The same wheel on focused controls must change something, which shows that the events above
    // could have had an effect.
    EXPECT_FALSE(viewer->canvasState().adjustments() == before);
    EXPECT_TRUE(editPrompts.saveAsked.isEmpty());
}

// ---- keys in the modes' text fields ----

// Return, keypad Enter and Escape typed into a mode's text field stay there:
// with "覆盖原图" remembered, nothing is saved and nothing asked, and the
// keys are the canvas's again, so the next Escape leaves the mode. Escape in
// the angle field drops what was typed and leaves the mode itself, as
// Escape in any other control of the mode does; the viewer stays.
TEST_F(EditModesTest, ReturnAndEscapeInAModesTextFieldStayInTheField)
{
    open({QStringLiteral("photo.jpg")});
    show(QStringLiteral("photo.jpg"));
    const QString photo = file(QStringLiteral("photo.jpg"));
    const QByteArray original = readFile(photo);
    // With overwriting remembered, a key leaking through to the canvas would save without a
    // question, and the comparison with the original bytes would show it.
    settings->setEditSaveBehavior(SettingsManager::EditSaveBehavior::overwrite);
    settings->setRememberedRotationCanvasMode(RotationCanvasMode::fullCanvas);

    enum class Mode { adjust, markup };
    ImageCanvasState& canvas = viewer->canvasState();
    for (const Mode mode : {Mode::adjust, Mode::markup}) {
        for (const InputTestSupport::CommitKey& k : InputTestSupport::commitKeys) {
            const std::string label = std::string(mode == Mode::adjust ? "angle field, " : "markup label, ") + k.name;
            QLineEdit* field = nullptr;
            if (mode == Mode::adjust) {
                viewer->edits().enterAdjustMode();
                ASSERT_TRUE(canvas.isAdjusting()) << label;
                field = viewer->adjustPanel()->angleField();
                field->setFocus();
                // Selecting first makes the typed 30 replace the field's text instead of being
                // added to it.
                field->selectAll();
                QTest::keyClicks(field, QStringLiteral("30"));
            } else {
                viewer->edits().enterMarkupMode();
                ASSERT_TRUE(canvas.isMarkingUp()) << label;
                canvas.setMarkupTool(MarkupTool::text);
                const QPointF middle = viewer->canvas()->zoom().imageRect().center();
                mouse(viewer->markupOverlay(), QEvent::MouseButtonPress, middle, Qt::LeftButton);
                mouse(viewer->markupOverlay(), QEvent::MouseButtonRelease, middle, Qt::NoButton);
                field = viewer->markupOverlay()->textField();
                ASSERT_TRUE(field) << label;
                // The overlay's field takes the focus by itself, perhaps a turn later; pressing
                // the commit key earlier would not test a field in use.
                ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); })) << label;
                QTest::keyClicks(field, QStringLiteral("Hi"));
            }
            QTest::keyClick(field, k.key, k.modifiers);
            // An apply would run on the next turn and the save after it.
            ASSERT_TRUE(waitUntilQuiet([&] { return !canvas.isSaving(); })) << label;

            // Escape in the angle field is the one combination that ends the mode at once; the
            // others must leave it open.
            const bool leaves = mode == Mode::adjust && k.key == Qt::Key_Escape;
            EXPECT_EQ(mode == Mode::adjust ? canvas.isAdjusting() : canvas.isMarkingUp(), !leaves) << label;
            EXPECT_TRUE(editPrompts.saveAsked.isEmpty()) << label;
            EXPECT_FALSE(canvas.isSaving()) << label;
            EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("photo.jpg")}) << label;
            EXPECT_EQ(readFile(photo), original) << label;
            // Dropped text means a rotation of 0, not 30. The mode is already closed, so the
            // checks on an open mode and the final Escape are skipped.
            if (leaves) {
                EXPECT_EQ(canvas.adjustments().rotationDegrees, 0) << label;
                EXPECT_TRUE(state->viewerImage().has_value()) << label;
                continue;
            }
            // Return and Enter commit the number, and the field shows it back in its signed form.
            if (mode == Mode::adjust && k.key != Qt::Key_Escape) {
                EXPECT_EQ(canvas.adjustments().rotationDegrees, 30) << label;
                EXPECT_EQ(field->text(), QStringLiteral("+30")) << label;
            }
            // In a label all the commit keys, Escape included, keep the typed text and end the
            // editing, leaving one annotation.
            if (mode == Mode::markup) {
                ASSERT_EQ(canvas.markupAnnotations().size(), 1) << label;
                EXPECT_EQ(canvas.markupAnnotations()[0].text, QStringLiteral("Hi")) << label;
                EXPECT_FALSE(canvas.markupEditingID()) << label;
            }

            // The keys are the mode's again: Escape where the focus is now leaves it.
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus) << label;
            // If a line edit still had the focus, the Escape sent next would test that field again
            // and not the way out of the mode.
            EXPECT_FALSE(qobject_cast<QLineEdit*>(focus)) << label << ": the focus stayed in a field";
            QTest::keyClick(focus, Qt::Key_Escape);
            settle();
            EXPECT_FALSE(canvas.isAdjusting() || canvas.isMarkingUp()) << label;
            EXPECT_TRUE(state->viewerImage().has_value()) << label;
        }
    }
    EXPECT_EQ(readFile(photo), original);
}

// ---- the file changing under the viewer ----

TEST_F(EditModesTest, AFileRewrittenOutsideIsShownAnewWithoutABlankFrame)
{
    // A file of unchanged pixel size keeps the zoom and the place looked at, since the old view
    // still fits it. A file of another size starts fitted again. Each case rewrites its own photo,
    // so both begin at 1200 × 800.
    const struct {
        const char* what;
        QSize size;
        bool keepsView;
    } cases[] = {
        {"same length, new time", {1200, 800}, true},
        {"new size", {900, 600}, false},
    };
    open({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    for (const auto& c : cases) {
        const QString name = c.keepsView ? QStringLiteral("a.jpg") : QStringLiteral("b.jpg");
        show(name);
        ImageCanvasView* canvas = viewer->canvas();
        canvas->applyZoom(ZoomAction::actualSize);
        // A third of the way along is neither end nor middle, so a view that was reset or centred
        // again would be noticed.
        canvas->horizontalScrollBar()->setValue(canvas->horizontalScrollBar()->maximum() / 3);
        settle();
        const double magnification = canvas->zoom().magnification();
        // The picture's point at the middle of the view: the panel beside may
        // take another width with the new details, and a resize keeps it there.
        const auto centre = [canvas] {
            const QSizeF view = canvas->zoom().viewportSize();
            return canvas->zoom().toDocument(QPointF(view.width() / 2, view.height() / 2));
        };
        const QPointF middle = centre();
        ASSERT_FALSE(canvas->zoom().isFitMode());

        QList<ImageCanvasView::Phase> frames;
        // Records the phase of each paint from before the rewrite on, so a single blank or loading
        // frame during the change is caught even if the end state is right.
        canvas->onPainted = [&](ImageCanvasView::Phase shown) { frames << shown; };
        rewrite(name, c.size);
        // The folder's watcher notices; nobody steps away and back.
        ASSERT_TRUE(waitUntil([&] { return showsGreen(); }, std::chrono::milliseconds(5000))) << c.what;
        settle();
        // The canvas lives on beyond this round, while the list the callback refers to does not.
        canvas->onPainted = nullptr;
        EXPECT_EQ(canvas->pictureSize(), QSizeF(c.size)) << c.what;
        // Without this, a canvas that never painted would satisfy the next check with 0 equal to
        // 0.
        EXPECT_FALSE(frames.isEmpty()) << c.what;
        EXPECT_EQ(frames.count(ImageCanvasView::Phase::picture), frames.size()) << c.what;
        if (c.keepsView) {
            EXPECT_DOUBLE_EQ(canvas->zoom().magnification(), magnification) << c.what;
            EXPECT_FALSE(canvas->zoom().isFitMode()) << c.what;
            // Compared in the picture's coordinates with half a pixel of room, not by scroll bar
            // values, which change along with the view's width.
            EXPECT_NEAR(centre().x(), middle.x(), 0.5) << c.what;
            EXPECT_NEAR(centre().y(), middle.y(), 0.5) << c.what;
        } else {
            EXPECT_TRUE(canvas->zoom().isFitMode()) << c.what;
        }
    }
}

// A crop selection belongs to the bytes it was drawn on. When another program replaces them, the
// mode ends and the status says why, even though the new picture has the same size and length.
TEST_F(EditModesTest, AFileRewrittenUnderAnOpenModeEndsIt)
{
    open({QStringLiteral("photo.jpg")});
    show(QStringLiteral("photo.jpg"));
    startCrop();
    rewrite(QStringLiteral("photo.jpg"), QSize(1200, 800));
    // The canvas's own full decode may read the new bytes before the scan
    // reports the change: wait for both.
    ASSERT_TRUE(waitUntil([&] { return showsGreen() && !viewer->canvasState().isCropping(); },
                          std::chrono::milliseconds(5000)));
    EXPECT_FALSE(state->isEditingImage());
    EXPECT_EQ(state->statusMessage(), QStringLiteral("文件已在别处更改"));
    EXPECT_TRUE(viewer->toolbar()->isVisible());
}

// Recording starts before the crop and runs through the save and its undo. Both reloads must go
// from picture to picture with no empty or loading paint between them.
TEST_F(EditModesTest, AnInPlaceSaveAndItsUndoKeepTheOldPictureUntilTheNewOneIsDrawn)
{
    open({QStringLiteral("photo.jpg")});
    show(QStringLiteral("photo.jpg"));
    settings->setEditSaveBehavior(SettingsManager::EditSaveBehavior::overwrite);
    QList<ImageCanvasView::Phase> frames;
    viewer->canvas()->onPainted = [&](ImageCanvasView::Phase shown) { frames << shown; };
    startCrop();
    apply();
    waitForSave();
    ASSERT_TRUE(waitUntil([&] { return viewer->canvas()->pictureSize() == QSizeF(600, 400); }));
    app->undoManager().undo();
    ASSERT_TRUE(waitUntil([&] { return viewer->canvas()->pictureSize() == QSizeF(1200, 800); }));
    settle();
    viewer->canvas()->onPainted = nullptr;
    EXPECT_FALSE(frames.isEmpty());
    // All recorded paints must be in the picture phase; the check above makes sure there were
    // some.
    EXPECT_EQ(frames.count(ImageCanvasView::Phase::picture), frames.size());
}

// From the moment an in-place save ends its mode, the canvas shows what the
// edit made (the crop's part, the flipped picture, the drawn rectangle) and
// then the saved file, never the original in between.
TEST_F(EditModesTest, AnInPlaceSaveGoesFromTheEditStraightToTheSavedPicture)
{
    // One photo for each kind of edit, because an overwritten file could not serve as the next
    // case's red and blue original.
    open({QStringLiteral("cropped.jpg"), QStringLiteral("flipped.jpg"), QStringLiteral("marked.jpg")});
    settings->setEditSaveBehavior(SettingsManager::EditSaveBehavior::overwrite);
    enum class Edit { crop, flip, markup };
    const struct {
        const char* name;
        Edit edit;
    } cases[] = {{"cropped.jpg", Edit::crop}, {"flipped.jpg", Edit::flip}, {"marked.jpg", Edit::markup}};
    // Positions are fractions, so they hold for a reduced decode as well as the full one. The
    // clamp keeps the far edge inside: 1.0 of 1200 gives 1200 and becomes column 1199.
    auto colourAt = [](const ViewerImage& picture, double x, double y) {
        const QImage& image = picture.image();
        return image.pixelColor(std::clamp(int(image.width() * x), 0, image.width() - 1),
                                std::clamp(int(image.height() * y), 0, image.height() - 1));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show(QString::fromLatin1(c.name));
        ImageCanvasView* canvas = viewer->canvas();
        // Whether a picture shows the edit: the crop's size, a blue left
        // side (red on the original), the green rectangle's left edge on
        // the red half.
        auto edited = [&](const ViewerImage& picture) {
            switch (c.edit) {
            // The crop is recognised by the canvas's picture size, not by colour: the cropped
            // middle is red on the left and blue on the right, just like the original.
            case Edit::crop: return canvas->pictureSize() == QSizeF(600, 400);
            case Edit::flip: {
                // At 5 percent from the left the original is red, so more blue there can only come
                // from the mirrored picture.
                const QColor left = colourAt(picture, 0.05, 0.5);
                return left.blue() > left.red();
            }
            case Edit::markup: {
                // The rectangle's left edge lies at a quarter of the width, column 300 of 1200,
                // where the original is plainly red.
                const QColor edge = colourAt(picture, 0.25, 0.5);
                return edge.green() > 150 && edge.red() < 120;
            }
            }
            return false;
        };
        // What each paint showed once the mode had ended.
        QList<bool> frames;
        bool recording = false;
        canvas->onPainted = [&](ImageCanvasView::Phase) {
            const ImageCanvasState& edit = viewer->canvasState();
            // Paints with the mode still open are left out, since they show the original under the
            // editing tools. The first one counted is therefore the first after the mode has
            // ended, just where the original could flash up.
            if (!recording || edit.isCropping() || edit.isAdjusting() || edit.isMarkingUp())
                return;
            const std::shared_ptr<const ViewerImage>& picture = canvas->picture();
            frames << (picture && edited(*picture));
        };
        switch (c.edit) {
        case Edit::crop:
            startCrop();
            recording = true;
            apply();
            break;
        case Edit::flip: {
            QToolButton* adjust = viewer->toolbar()->button(Localization::text("旋转 / 亮度 / 对比度 / 饱和度（A）"));
            ASSERT_TRUE(adjust);
            adjust->click();
            ASSERT_TRUE(viewer->canvasState().isAdjusting());
            QToolButton* flip = nullptr;
            for (QToolButton* button : viewer->adjustPanel()->findChildren<QToolButton*>())
                if (button->accessibleName() == QStringLiteral("水平翻转（左右镜像）"))
                    flip = button;
            ASSERT_TRUE(flip);
            flip->click();
            // The rendering of the flip comes from another thread. Applying before it exists would
            // leave no finished preview for the canvas to go on showing.
            ASSERT_TRUE(waitUntil([&] { return viewer->canvas()->adjustmentPreview().has_value(); }));
            recording = true;
            viewer->adjustPanel()->applyButton()->click();
            break;
        }
        case Edit::markup: {
            viewer->edits().enterMarkupMode();
            ASSERT_TRUE(viewer->canvasState().isMarkingUp());
            viewer->canvasState().setMarkupTool(MarkupTool::rectangle);
            viewer->canvasState().setMarkupColorHex(QStringLiteral("#34C759"));
            // A wide line keeps the sampled column well inside the green, also where the picture
            // is reduced and its edges are blurred.
            viewer->canvasState().setMarkupLineWidth(12);
            const QRectF image = canvas->zoom().imageRect();
            MarkupOverlayView* overlay = viewer->markupOverlay();
            const QPointF from = image.topLeft() + QPointF(image.width() * 0.25, image.height() * 0.25);
            const QPointF to = image.topLeft() + QPointF(image.width() * 0.75, image.height() * 0.75);
            mouse(overlay, QEvent::MouseButtonPress, from, Qt::LeftButton);
            mouse(overlay, QEvent::MouseMove, to, Qt::LeftButton);
            mouse(overlay, QEvent::MouseButtonRelease, to, Qt::NoButton);
            ASSERT_EQ(viewer->canvasState().markupAnnotations().size(), 1);
            recording = true;
            viewer->edits().applyMarkup();
            break;
        }
        }
        waitForSave();
        // Until the saved file's own picture is on the canvas (a decode,
        // which knows the file's pixel size).
        ASSERT_TRUE(waitUntil([&] {
            const std::shared_ptr<const ViewerImage>& picture = canvas->picture();
            // The edit's own result may already look right, so the original pixel size is asked
            // for too; it is there once the saved file itself has been decoded.
            return picture && picture->originalPixelSize() && edited(*picture);
        }));
        settle();
        // The callback refers to locals of this round, so it is taken off before they go out of
        // scope.
        canvas->onPainted = nullptr;
        ASSERT_FALSE(frames.isEmpty());
        // One paint showing the original would be a false in the list and make the two numbers
        // differ.
        EXPECT_EQ(frames.count(true), frames.size());
    }
}

// The photo bears the name of a captured frame and is announced as the video's last output, so the
// banner appears without a real capture. Its button must move the viewer from the video to that
// picture and open markup there.
TEST_F(EditModesTest, TheCaptureBannersMarkupOpensTheCapturedPictureInMarkupMode)
{
    open({QStringLiteral("clip 截帧 00-01-000.jpg")});
    showVideo();
    VideoPlaybackState& video = viewer->videoState();
    ASSERT_EQ(video.currentPath(), file(QStringLiteral("clip.mp4")));
    // What a finished capture leaves for the banner.
    video.setLastOutput(file(QStringLiteral("clip 截帧 00-01-000.jpg")));
    settle();
    auto* markup = qobject_cast<QPushButton*>(viewer->videoToolbar()->control(Localization::text("标注")));
    ASSERT_TRUE(markup && markup->isVisible());
    markup->click();
    ASSERT_TRUE(waitUntil([&] { return viewer->canvasState().isMarkingUp(); }));
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("clip 截帧 00-01-000.jpg"));
    EXPECT_TRUE(viewer->markupBar()->isVisible());
    EXPECT_FALSE(state->pendingViewerAction());
}

// Two quick clicks on the rotate key turn the preview twice: the save key
// that appears beside it after the first never slides under the pointer,
// with or without the banner of a file just written above the bar.
TEST_F(EditModesTest, TheRotateKeyStaysUnderThePointerWhenTheSaveKeyAppears)
{
    open({QStringLiteral("a.jpg")});
    showVideo();
    VideoPlaybackState& video = viewer->videoState();
    QWidget* rotate = viewer->videoToolbar()->control(Localization::text("向右旋转 90°（回车另存副本，ESC 放弃）"));
    QWidget* saveTurned = viewer->videoToolbar()->control(Localization::text("另存旋转后的视频"));
    ASSERT_TRUE(rotate && saveTurned);
    // The round without the banner comes first, as the second sets the output that brings it up;
    // both must leave the rotate key in place.
    for (const bool banner : {false, true}) {
        if (banner)
            video.setLastOutput(file(QStringLiteral("a.jpg")));
        settle();
        ASSERT_TRUE(rotate->isVisible() && rotate->isEnabled());
        ASSERT_FALSE(saveTurned->isVisible());
        // Taken once in the viewer's coordinates and not updated after a click, like a pointer
        // held still while the bar lays itself out again.
        const QPoint pointer = rotate->mapTo(viewer, rotate->rect().center());
        for (int turns = 1; turns <= 2; ++turns) {
            // Asks the viewer which widget is under the pointer now. Clicking the rotate key
            // directly would hit it wherever it had moved and hide the fault.
            QWidget* under = viewer->childAt(pointer);
            ASSERT_EQ(under, rotate) << "banner " << banner << ", click " << turns;
            QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(viewer, pointer));
            settle();
            EXPECT_EQ(video.quarterTurns(), turns);
            EXPECT_TRUE(saveTurned->isVisible());
        }
        // The turns are only a preview: no file with the rotation's name may appear until the save
        // key is used.
        EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*旋转*")}, QDir::Files).isEmpty());
        // Back to no turn, which hides the save key again; the next round requires it hidden at
        // its start.
        video.applyTurns(0);
    }
}
