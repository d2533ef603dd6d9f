/*
 * Starts the app in a theme, opens one of three generated photos in the viewer and sends it key
 * events, then checks where the focus, the shown picture and the edit modes end up. The tests
 * share the fixture's pointers into the running app, which are set anew with each start. The order
 * is fixed: start a theme, show a photo, focus a control, then press keys; the helpers settle the
 * event loop after each step, so the next expectation reads the finished state. Saves go to
 * copies, so the files in the folder tell whether a key saved something.
 */
#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "App/Editor/AngleText.h"
#include "App/Editor/FakeEditPrompts.h"
#include "App/Theme/TextContrast.h"
#include "App/Editor/ViewerEditController.h"
#include "App/Viewer/ImageCanvasState.h"
#include "Utilities/Localization.h"
#include "Views/Common/Appearance.h"
#include "Views/MainWindow/Aurora/AuroraShell.h"
#include "Views/MainWindow/Aurora/AuroraViewerBar.h"
#include "Views/MainWindow/Clay/ClayKey.h"
#include "Views/MainWindow/Clay/ClayShell.h"
#include "Views/MainWindow/Clay/ClayTopBar.h"
#include "Views/MainWindow/Pop/PopShell.h"
#include "Views/MainWindow/Pop/PopStickerButton.h"
#include "Views/MainWindow/Pop/PopViewerBar.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/Viewer/AdjustPanelView.h"
#include "Views/Viewer/CropBarView.h"
#include "Views/Viewer/CropOverlayView.h"
#include "Views/Viewer/ImageCanvasView.h"
#include "Views/Viewer/ImageViewerView.h"
#include "Views/Viewer/MarkupOverlayView.h"
#include "Views/Viewer/MarkupToolbarView.h"
#include "Views/Viewer/ViewerFocusFrame.h"
#include "Views/Viewer/ViewerToolbar.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <cmath>

using namespace TestSupport;

namespace {

void writeKeyPhoto(const QString& path)
{
    QImage image(1200, 800, QImage::Format_RGB32);
    image.fill(QColor(200, 60, 40));
    // The painter is a temporary that is destroyed at the end of this statement, so painting is
    // finished before save reads the image.
    QPainter(&image).fillRect(QRect(600, 0, 600, 800), QColor(40, 60, 200));
    ASSERT_TRUE(image.save(path, "JPEG", 92));
}

// What a reader would call the control.
QString nameOf(const QWidget* w)
{
    // Failure messages pass in QApplication::focusWidget(), which is null when nothing has the
    // focus.
    if (!w)
        return QStringLiteral("<none>");
    // The accessible name wins over the visible text. The expected Tab lists are compared with
    // these names, so renaming a control for screen readers changes them too.
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
        return b->text();
    // A control with neither name nor text is listed by its class, so it shows up as a mismatch in
    // a Tab list instead of as an empty entry.
    return QString::fromLatin1(w->metaObject()->className());
}

// The tests that loop over themes take them from here; a theme left out of this list is not
// covered by them.
const ThemeKind kThemes[] = {ThemeKind::classic, ThemeKind::aurora, ThemeKind::clay, ThemeKind::pop};

// The pointers are null until startTheme has run and lead into the app started there. A test that
// starts several themes must fetch its widgets again after each start, because the previous app is
// gone by then.
class ViewerKeyboardTest : public ThemeShellFixture {
protected:
    // The app gets the address of this object in its options, so it has to outlive the app.
    FakeEditPrompts editPrompts;
    MainWindow* window = nullptr;
    AppState* state = nullptr;
    ImageViewerView* viewer = nullptr;
    QString folder;

    void SetUp() override
    {
        // The base goes first, since the folder below is made under its root.
        ThemeShellFixture::SetUp();
        folder = root.filePath(QStringLiteral("work"));
        QDir().mkpath(folder);
        // Three files, the count startTheme hands to open(). Their names are five characters long,
        // which the clean-up between themes uses to tell them from saved copies.
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            writeKeyPhoto(folder + QLatin1Char('/') + QLatin1String(name));
    }

    void TearDown() override
    {
        // The app is inherited and would outlive the members of this class. Ending it here keeps
        // it from holding a pointer to editPrompts after that is destroyed.
        app.reset();
        // One test applies the dark appearance to the whole process; the next test has to start
        // from light again.
        Appearance::apply(AppearanceMode::light);
        ThemeShellFixture::TearDown();
    }

    void startTheme(ThemeKind kind)
    {
        // The previous app, if there is one, ends before the settings change and another one
        // starts on them.
        app.reset();
        // With copies, a save adds a file and leaves the original alone. The tests count files to
        // see whether a save took place.
        settings->setEditSaveBehavior(SettingsManager::EditSaveBehavior::copy);
        // A fixed starting point for the canvas picker: one step down from here is expected to
        // arrive at cropToFill.
        settings->setRememberedRotationCanvasMode(RotationCanvasMode::fullCanvas);
        LumvexApp::Options o = themeOptions();
        o.editPrompts = &editPrompts;
        window = startIn(kind, QSize(1200, 800), std::move(o));
        state = app->state();
        open(folder, 3);
        viewer = window->findChild<ImageViewerView*>();
        // A fatal assertion in a helper ends the helper, not the test that called it.
        ASSERT_TRUE(viewer);
    }

    void show(const QString& name)
    {
        // The name has to belong to a photo in the open folder, as the record found is
        // dereferenced at once.
        state->openViewer(*recordNamed(*state, name));
        settle();
        // Opening returns before the picture is there. Both conditions are needed: the state has
        // finished loading, and the canvas shows a picture whose zoom and rectangle can be
        // measured.
        ASSERT_TRUE(waitUntil([&] {
            return !viewer->canvasState().isLoading() && viewer->canvas()->phase() == ImageCanvasView::Phase::picture;
        }));
        settle();
    }

    // Empty when the viewer is closed, so comparing this with a file name checks both that the
    // viewer is still open and that it has not stepped.
    QString shown() const { return state->viewerImage() ? state->viewerImage()->filename : QString(); }

    // A key as the focused widget gets it, shortcut override first.
    static void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // While a menu is open it takes the keys, although focusWidget() may still name the widget
        // underneath. Without this choice, Right in an open menu would be sent to the canvas.
        QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                             : QApplication::focusWidget();
        ASSERT_TRUE(target);
        QTest::keyClick(target, Qt::Key(k), m);
        settle();
    }

    // Buttons are looked up by translated title; the argument is the source text, written exactly
    // as in the translation key.
    QToolButton* toolbarButton(const char* name) const { return viewer->toolbar()->button(Localization::text(name)); }
    QToolButton* cropButton() const { return toolbarButton("裁剪"); }
    QToolButton* adjustButton() const { return toolbarButton("旋转 / 亮度 / 对比度 / 饱和度（A）"); }
    QToolButton* markupButton() const { return toolbarButton("标注（箭头 / 矩形 / 椭圆 / 画笔 / 文字）"); }

    QAbstractButton* backButton() const
    {
        // Each themed shell keeps its back button in a bar of its own, so the shell's type decides
        // where to look.
        ThemeShell* shell = window->content()->shell();
        if (auto* aurora = qobject_cast<AuroraShell*>(shell))
            return aurora->viewerBar()->backButton();
        if (auto* pop = qobject_cast<PopShell*>(shell))
            return pop->viewerBar()->backButton();
        if (auto* clay = qobject_cast<ClayShell*>(shell))
            return clay->topBar()->backKey();
        // Classic has no such button. Callers that loop over the themes check for null.
        return nullptr;
    }

    // Focus on `w` as Tab would put it there.
    static void focus(QWidget* w)
    {
        // Qt does not move the focus to a hidden or disabled widget, so this is checked first to
        // give a clearer failure than the comparison below.
        ASSERT_TRUE(w && w->isVisible() && w->isEnabled()) << nameOf(w).toStdString();
        // The reason travels with the focus event, and a control may show its focus differently
        // for the keyboard than for the mouse.
        w->setFocus(Qt::TabFocusReason);
        settle();
        // Also fails for a widget with a focus proxy, since the focus then lands on the proxy.
        ASSERT_EQ(QApplication::focusWidget(), w);
    }

    // The controls Tab visits inside `area`, from the focus now, once round.
    static QStringList tabOrder(QWidget* area, Qt::Key k = Qt::Key_Tab)
    {
        QStringList names;
        // The starting widget ends the walk and is not listed itself. To see all the controls of
        // an area, start outside it; starting on the crop rectangle lists just what follows the
        // rectangle.
        QWidget* start = QApplication::focusWidget();
        // The limit ends a walk that gets caught in a loop which does not pass the start again.
        for (int i = 0; i < 200; ++i) {
            // Backtab is sent with Shift, as a real keyboard does.
            QTest::keyClick(QApplication::focusWidget(), k, k == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget* now = QApplication::focusWidget();
            if (!now || now == start)
                break;
            // Controls outside the area are skipped, but the walk goes on, so the area is still
            // listed in full if Tab leaves it and comes back.
            if (area->isAncestorOf(now))
                names << nameOf(now);
        }
        return names;
    }

    // Presses `k` to save and end the mode, and waits for that save to end.
    // Counted from before the key: a quick save may start and end before a
    // look at the saving flag would catch it.
    void saveWith(int k)
    {
        int ended = 0;
        const QMetaObject::Connection counting =
            QObject::connect(&viewer->canvasState(), &ImageCanvasState::isSavingChanged, [&] {
                // The signal comes at both the start and the end of a save; the flag is already
                // false at the end, so one save counts once.
                if (!viewer->canvasState().isSaving())
                    ++ended;
            });
        key(k);
        const bool saved = waitUntil([&] { return ended > 0; }, std::chrono::milliseconds(30000));
        // Disconnected before the assertion, which may return early: the lambda writes to the
        // local counter and must not outlive it.
        QObject::disconnect(counting);
        ASSERT_TRUE(saved);
        settle();
    }
};

} // namespace

// Space and Return press the focused button; the viewer's map never steps
// or closes on a key the button took.
TEST_F(ViewerKeyboardTest, SpaceAndReturnPressTheFocusedButtonAndNothingSteps)
{
    // Two kinds of row need a back button, which classic does not have.
    startTheme(ThemeKind::aurora);
    enum class Then { markup, adjust, crop, zoomedIn, fitted, closed };
    const struct {
        // Either a toolbar title or the word "back", which is no title and selects backButton().
        const char* button;
        int key;
        Then then;
    } rows[] = {
        {"标注（箭头 / 矩形 / 椭圆 / 画笔 / 文字）", Qt::Key_Space, Then::markup},
        {"标注（箭头 / 矩形 / 椭圆 / 画笔 / 文字）", Qt::Key_Return, Then::markup},
        {"旋转 / 亮度 / 对比度 / 饱和度（A）", Qt::Key_Enter, Then::adjust},
        {"裁剪", Qt::Key_Space, Then::crop},
        {"放大（+）", Qt::Key_Space, Then::zoomedIn},
        {"放大（+）", Qt::Key_Return, Then::zoomedIn},
        {"适应窗口", Qt::Key_Return, Then::fitted},
        {"back", Qt::Key_Space, Then::closed},
        {"back", Qt::Key_Return, Then::closed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.button << " key " << row.key);
        // Opens the viewer again for each row, because the row before has left it closed.
        show(QStringLiteral("b.jpg"));
        viewer->canvas()->applyZoom(ZoomAction::fit);
        // The baseline for two outcomes: zooming in has to exceed it, and the fit button has to
        // return to it exactly.
        const double fitted = viewer->canvas()->zoom().magnification();
        const bool back = QLatin1String(row.button) == QLatin1String("back");
        QAbstractButton* button = back ? backButton() : toolbarButton(row.button);
        // Zooms away from the fitted size first; otherwise the fit button would have nothing to
        // change and the check would pass even if the key did nothing.
        if (row.then == Then::fitted)
            viewer->canvas()->applyZoom(ZoomAction::zoomIn);
        focus(button);
        key(row.key);
        ImageCanvasState& c = viewer->canvasState();
        switch (row.then) {
        case Then::markup: EXPECT_TRUE(c.isMarkingUp()); break;
        case Then::adjust: EXPECT_TRUE(c.isAdjusting()); break;
        case Then::crop: EXPECT_TRUE(c.isCropping()); break;
        case Then::zoomedIn: EXPECT_GT(viewer->canvas()->zoom().magnification(), fitted); break;
        case Then::fitted: EXPECT_DOUBLE_EQ(viewer->canvas()->zoom().magnification(), fitted); break;
        case Then::closed: EXPECT_FALSE(state->viewerImage().has_value()); break;
        }
        // The back rows have no picture left to compare.
        if (row.then != Then::closed) {
            EXPECT_EQ(shown(), QStringLiteral("b.jpg")) << "the viewer stepped or closed";
        }
        key(Qt::Key_Escape); // out of the mode, or out of the viewer
        // A second Escape is needed where the first one merely ended a mode. Where the first
        // already closed the viewer, none is sent.
        if (state->viewerImage())
            key(Qt::Key_Escape);
        // A mode left open here would carry over into the next row.
        EXPECT_FALSE(viewer->edits().isEditing());
    }
}

// Tab reaches every control of each mode in reading order, Shift+Tab goes
// back the same way, and focus never leaves for the rest of the window
// without passing them.
TEST_F(ViewerKeyboardTest, TabReachesEveryControlOfEachModeInReadingOrder)
{
    startTheme(ThemeKind::classic);
    show(QStringLiteral("a.jpg"));
    const QStringList toolbar = {Localization::text("上一张（←）"),
                                 Localization::text("下一张（→ 或 空格）"),
                                 Localization::text("缩小（−）"),
                                 Localization::text("适应窗口"),
                                 Localization::text("原始大小"),
                                 Localization::text("放大（+）"),
                                 Localization::text("裁剪"),
                                 Localization::text("向右旋转 90°（回车保存，ESC 取消）"),
                                 Localization::text("旋转 / 亮度 / 对比度 / 饱和度（A）"),
                                 Localization::text("标注（箭头 / 矩形 / 椭圆 / 画笔 / 文字）")};
    // The walk starts on the picture, so the first toolbar button is listed as well.
    focus(viewer->canvas());
    QStringList seen = tabOrder(viewer->toolbar());
    ASSERT_GE(seen.size(), toolbar.size());
    // Compares the first ten stops; more controls may follow them in the toolbar.
    EXPECT_EQ(seen.mid(0, toolbar.size()), toolbar);

    // Crop: the rectangle, then the bar.
    focus(cropButton());
    key(Qt::Key_Space);
    ASSERT_TRUE(viewer->canvasState().isCropping());
    EXPECT_EQ(QApplication::focusWidget(), viewer->cropOverlay());
    key(Qt::Key_Right); // selects the picture, so apply is enabled
    seen = tabOrder(viewer);
    // Round to the picture, the viewer's key home, and back to the rectangle.
    EXPECT_EQ(seen, (QStringList{Localization::text("取消"), Localization::text("应用裁剪"), QStringLiteral("a.jpg")}));
    focus(viewer->cropOverlay());
    key(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), cropButton()) << "back to what opened the mode";

    // Adjust: row by row, the pop-up and every slider and button.
    focus(adjustButton());
    key(Qt::Key_Space);
    ASSERT_TRUE(viewer->canvasState().isAdjusting());
    AdjustPanelView* panel = viewer->adjustPanel();
    focus(panel->slider(Localization::text("亮度")));
    key(Qt::Key_Right); // something to reset and apply
    // Back to the picture, outside the panel, so that the panel's first control is part of the
    // list.
    focus(viewer->canvas());
    // The angle's name stands twice because two neighbouring Tab stops carry it.
    const QStringList adjust = {Localization::text("旋转角度"), Localization::text("旋转角度"),
                                Localization::text("旋转画布"), Localization::text("向左旋转 90°"),
                                Localization::text("向右旋转 90°"), Localization::text("水平翻转（左右镜像）"),
                                Localization::text("垂直翻转（上下镜像）"), Localization::text("亮度"),
                                Localization::text("对比度"), Localization::text("饱和度"),
                                Localization::text("一键增强"), Localization::text("色相"),
                                Localization::text("红"), Localization::text("绿"),
                                Localization::text("蓝"), Localization::text("伽马"),
                                Localization::text("锐化"), Localization::text("模糊"),
                                Localization::text("重置"), Localization::text("取消"),
                                Localization::text("应用")};
    EXPECT_EQ(tabOrder(panel), adjust);
    QStringList reversed(adjust.rbegin(), adjust.rend());
    focus(viewer->canvas());
    // Starting from the same place, Shift+Tab enters the panel at its last control, so the whole
    // list has to come out reversed.
    EXPECT_EQ(tabOrder(panel, Qt::Key_Backtab), reversed);
    focus(viewer->canvas());
    key(Qt::Key_Escape);
    EXPECT_FALSE(viewer->canvasState().isAdjusting());

    // Markup: the layer, the chosen tool and the chosen colour (one Tab stop
    // each: the arrows choose within), the width, then undo, cancel, done.
    focus(markupButton());
    key(Qt::Key_Return);
    ASSERT_TRUE(viewer->canvasState().isMarkingUp());
    EXPECT_EQ(QApplication::focusWidget(), viewer->markupOverlay());
    key(Qt::Key_Space); // a rectangle in the middle, so undo and done are enabled
    EXPECT_EQ(viewer->canvasState().markupAnnotations().size(), 1);
    // The tool's title is read from the state, as the Tab stop is whichever tool is chosen; the
    // colour is expected to be red at the start.
    QStringList markup{title(viewer->canvasState().markupTool()), Localization::text("红色")};
    markup << Localization::text("粗细") << Localization::text("撤销") << Localization::text("取消")
           << Localization::text("完成") << QStringLiteral("a.jpg");
    EXPECT_EQ(tabOrder(viewer), markup);
    key(Qt::Key_Escape);
    EXPECT_FALSE(viewer->canvasState().isMarkingUp());
    EXPECT_EQ(QApplication::focusWidget(), markupButton());
}

// Arrows move a focused slider, not the picture; crop's rectangle moves and
// resizes with them and the crop saves what it shows.
TEST_F(ViewerKeyboardTest, ArrowsMoveAFocusedSliderAndCropsRectangle)
{
    startTheme(ThemeKind::clay);
    show(QStringLiteral("b.jpg"));
    focus(adjustButton());
    key(Qt::Key_Space);
    QSlider* brightness = viewer->adjustPanel()->slider(Localization::text("亮度"));
    focus(brightness);
    // An arrow moves a hundredth of the range (−0.5 to +0.5), enough to see.
    key(Qt::Key_Right);
    // Two steps of 0.01 from 0 give 0.02.
    key(Qt::Key_Right);
    EXPECT_NEAR(viewer->canvasState().adjustments().brightness, 0.02, 1e-9);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    // The third step left goes through zero: 0.02 − 0.03 = −0.01.
    key(Qt::Key_Left);
    EXPECT_NEAR(viewer->canvasState().adjustments().brightness, -0.01, 1e-9);
    // A page is ten arrow steps: −0.01 + 0.10 = 0.09.
    key(Qt::Key_PageUp);
    EXPECT_NEAR(viewer->canvasState().adjustments().brightness, 0.09, 1e-9);
    QComboBox* mode = viewer->adjustPanel()->canvasModePicker();
    focus(mode);
    // Down on the closed picker changes its choice directly, from the fullCanvas set in startTheme
    // to the entry below it.
    key(Qt::Key_Down);
    EXPECT_EQ(viewer->canvasState().adjustments().rotationCanvasMode, RotationCanvasMode::cropToFill);
    EXPECT_EQ(shown(), QStringLiteral("b.jpg"));
    // Leaves without saving. The count of files further down allows for the crop's copy and no
    // other.
    focus(viewer->canvas());
    key(Qt::Key_Escape);

    focus(markupButton());
    key(Qt::Key_Space);
    QWidget* width = viewer->markupBar()->control(Localization::text("粗细"));
    const double before = viewer->canvasState().markupLineWidth();
    focus(width);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    // Just the direction is checked, so the size of a width step may change without breaking this.
    EXPECT_GT(viewer->canvasState().markupLineWidth(), before);
    EXPECT_TRUE(viewer->canvasState().isMarkingUp());
    focus(viewer->markupOverlay());
    key(Qt::Key_Escape);

    focus(cropButton());
    key(Qt::Key_Space);
    CropOverlayView* crop = viewer->cropOverlay();
    ASSERT_EQ(QApplication::focusWidget(), crop);
    key(Qt::Key_Down); // the whole picture
    const QRectF whole = *crop->selection().selectionRect();
    const QRectF picture = viewer->canvas()->zoom().imageRect();
    EXPECT_NEAR(whole.width(), picture.width(), 1);
    EXPECT_NEAR(whole.height(), picture.height(), 1);
    // The keys move the frame in whole file pixels: each step lies within
    // a file pixel of its ten points (or one).
    const std::optional<QSize> wholePixels = crop->selection().mapping().pixelSize(*crop->decodedSelection());
    ASSERT_TRUE(wholePixels && wholePixels->width() > 0);
    // How many points on screen one file pixel covers. If 1200 file pixels are shown 600 points
    // wide, this is 0.5.
    const double pixel = whole.width() / wholePixels->width();
    // Half as wide and high: Ctrl+Shift+Left / Up in steps of ten points.
    const int stepsX = int(whole.width() / 2 / 10), stepsY = int(whole.height() / 2 / 10);
    for (int i = 0; i < stepsX; ++i)
        key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    for (int i = 0; i < stepsY; ++i)
        key(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    // Moving comes after shrinking, because a frame as large as the picture has no room to move.
    // Shift makes the step ten points, a plain arrow one.
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Down);
    const QRectF moved = *crop->selection().selectionRect();
    EXPECT_NEAR(moved.left(), whole.left() + 10, pixel);
    EXPECT_NEAR(moved.top(), whole.top() + 1, pixel);
    // Each step may be off by up to a file pixel and the errors can add up, so the tolerance grows
    // with the steps: 30 steps at 0.5 points allow 15.
    EXPECT_NEAR(moved.width(), whole.width() - 10 * stepsX, pixel * stepsX);
    EXPECT_NEAR(moved.height(), whole.height() - 10 * stepsY, pixel * stepsY);
    EXPECT_TRUE(viewer->canvasState().hasCropSelection());
    // Read while the crop is still open, since the save ends the mode.
    const std::optional<QSize> pixels = crop->selection().mapping().pixelSize(*crop->decodedSelection());
    ASSERT_TRUE(pixels);
    EXPECT_EQ(shown(), QStringLiteral("b.jpg"));
    saveWith(Qt::Key_Return);
    const QStringList copies = QDir(folder).entryList({QStringLiteral("b*.jpg")}, QDir::Files);
    // The original and one copy.
    ASSERT_EQ(copies.size(), 2) << copies.join(u',').toStdString();
    for (const QString& name : copies) {
        // The copy's name is left open: it is whichever file is not the original.
        if (name != QStringLiteral("b.jpg")) {
            // QImageReader::size gets the dimensions from the file without decoding the picture.
            // They have to match the selection to the pixel.
            EXPECT_EQ(QImageReader(folder + QLatin1Char('/') + name).size(), *pixels);
        }
    }
    EXPECT_TRUE(viewer->isAncestorOf(QApplication::focusWidget())) << nameOf(QApplication::focusWidget()).toStdString();
}

// While Alt or F10 has the menu bar, the viewer's keys are silent: Right
// goes to the next menu, Down opens one, and no picture steps.
TEST_F(ViewerKeyboardTest, AltAndF10GiveClassicsViewerKeysToTheMenus)
{
    // The test needs a visible menu bar, which is asserted next.
    startTheme(ThemeKind::classic);
    QMenuBar* bar = window->menuBar();
    ASSERT_TRUE(bar && bar->isVisible());
    const QString edit = Localization::text("编辑");

    show(QStringLiteral("a.jpg"));
    focus(viewer->canvas());
    key(Qt::Key_F10);
    ASSERT_TRUE(QApplication::activePopupWidget()) << "F10 opens the first menu";
    key(Qt::Key_Right);
    ASSERT_TRUE(bar->activeAction());
    // The ampersand marks the mnemonic in a menu title and is not part of the word.
    EXPECT_EQ(bar->activeAction()->text().remove(u'&'), edit);
    // Right is also the viewer's key for the next picture, so a leaked key would show here.
    EXPECT_EQ(shown(), QStringLiteral("a.jpg"));
    key(Qt::Key_Escape);
    // Closing the menu may leave the bar itself highlighted, which takes another Escape. Sent
    // without this check, the key could reach the viewer and close it.
    if (!QApplication::activePopupWidget() && bar->hasFocus())
        key(Qt::Key_Escape);
    EXPECT_FALSE(QApplication::activePopupWidget());
    EXPECT_EQ(QApplication::focusWidget(), viewer->canvas()) << "the menus give the keys back";
    EXPECT_TRUE(state->viewerImage().has_value());

    // Alt highlights the bar: Right moves to 编辑, Down opens it.
    QTest::keyPress(viewer->canvas(), Qt::Key_Alt, Qt::AltModifier);
    // Press and release are sent separately: Qt gives the menu bar the focus when Alt is released
    // with no other key in between. The modifier is already gone in the release event.
    QTest::keyRelease(viewer->canvas(), Qt::Key_Alt, Qt::NoModifier);
    settle();
    ASSERT_TRUE(qobject_cast<QMenuBar*>(QApplication::focusWidget())) << "Alt did not highlight the menu bar";
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    ASSERT_TRUE(QApplication::activePopupWidget());
    ASSERT_TRUE(bar->activeAction());
    EXPECT_EQ(bar->activeAction()->text().remove(u'&'), edit);
    EXPECT_EQ(shown(), QStringLiteral("a.jpg"));
    key(Qt::Key_Escape);
    // This menu was opened from a highlighted bar and falls back to it, so the first Escape closes
    // the menu and the second releases the bar.
    key(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), viewer->canvas());
}

// Closing a mode or a menu gives the focus back in the viewer in every
// theme, never to the window's next pane.
TEST_F(ViewerKeyboardTest, FocusComesBackAfterEveryCloseInEveryTheme)
{
    for (ThemeKind kind : kThemes) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        // Replaces the window, state and viewer of the round before.
        startTheme(kind);
        show(QStringLiteral("a.jpg"));

        // Markup with a label: Escape ends the label, Escape the mode.
        focus(markupButton());
        key(Qt::Key_Space);
        ASSERT_TRUE(viewer->canvasState().isMarkingUp());
        // Set directly on the state, since choosing a tool by key is not the subject here.
        viewer->canvasState().setMarkupTool(MarkupTool::text);
        focus(viewer->markupOverlay());
        // With the text tool, Space on the layer opens a text field there instead of drawing a
        // shape.
        key(Qt::Key_Space);
        ASSERT_TRUE(viewer->markupOverlay()->textField());
        EXPECT_EQ(QApplication::focusWidget(), viewer->markupOverlay()->textField());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hi"));
        key(Qt::Key_Escape);
        EXPECT_TRUE(viewer->canvasState().isMarkingUp());
        key(Qt::Key_Escape);
        EXPECT_FALSE(viewer->canvasState().isMarkingUp());
        EXPECT_EQ(QApplication::focusWidget(), markupButton()) << nameOf(QApplication::focusWidget()).toStdString();

        // Adjust and crop, each closed with Escape.
        for (QToolButton* opener : {adjustButton(), cropButton()}) {
            focus(opener);
            key(Qt::Key_Space);
            ASSERT_TRUE(viewer->edits().isEditing());
            key(Qt::Key_Escape);
            EXPECT_FALSE(viewer->edits().isEditing());
            EXPECT_EQ(QApplication::focusWidget(), opener) << nameOf(QApplication::focusWidget()).toStdString();
        }

        // A menu opened with F10 and closed with Escape.
        focus(viewer->canvas());
        key(Qt::Key_F10);
        ASSERT_TRUE(QApplication::activePopupWidget());
        key(Qt::Key_Escape);
        // The second Escape goes out only while a menu bar still has the focus; otherwise it would
        // act on the viewer.
        if (!QApplication::activePopupWidget() && qobject_cast<QMenuBar*>(QApplication::focusWidget()))
            key(Qt::Key_Escape);
        settle();
        EXPECT_EQ(QApplication::focusWidget(), viewer->canvas()) << nameOf(QApplication::focusWidget()).toStdString();

        // A flip saved from the keyboard: the save ends the mode.
        state->openViewer(*recordNamed(*state, QStringLiteral("a.jpg")), AppState::ViewerEntryAction::FlipHorizontal);
        ASSERT_TRUE(waitUntil([&] { return viewer->canvasState().isAdjusting(); }));
        saveWith(Qt::Key_Return);
        EXPECT_FALSE(viewer->canvasState().isAdjusting());
        // The viewer may load a picture again after the save; the focus is looked at once that has
        // ended.
        ASSERT_TRUE(waitUntil([&] { return !viewer->canvasState().isLoading(); }));
        // No button opened this mode, so the focus may be on whichever control of the viewer.
        EXPECT_TRUE(viewer->isAncestorOf(QApplication::focusWidget()))
            << nameOf(QApplication::focusWidget()).toStdString();
        // The app ends before its folder's files are deleted.
        app.reset();
        for (const QString& name : QDir(folder).entryList(QDir::Files)) {
            // "a.jpg" has five characters and stays, while a copy's longer name goes. The next
            // theme then finds the expected three files again.
            if (name.size() > 5)
                QFile::remove(folder + QLatin1Char('/') + name);
        }
    }
}

// The angle field says what the picture shows: Escape drops what was typed
// (and leaves the mode), Tab applies it, the next photo starts at its own 0.
TEST_F(ViewerKeyboardTest, TheAngleFieldShowsOnlyWhatIsApplied)
{
    startTheme(ThemeKind::pop);
    show(QStringLiteral("a.jpg"));
    focus(adjustButton());
    key(Qt::Key_Space);
    QLineEdit* field = viewer->adjustPanel()->angleField();
    focus(field);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("7"));
    EXPECT_EQ(field->text(), QStringLiteral("7"));
    key(Qt::Key_Escape);
    // The field shows the applied angle in its own format, so the expected text comes from the
    // same formatter.
    EXPECT_EQ(field->text(), AngleText::formatted(0));
    EXPECT_EQ(viewer->canvasState().adjustments().rotationDegrees, 0);
    EXPECT_FALSE(viewer->canvasState().isAdjusting()) << "Escape leaves the mode from the field as from its other controls";
    EXPECT_EQ(QApplication::focusWidget(), adjustButton());
    // The focus is back on the button, so Space opens the mode again without another focus call.
    key(Qt::Key_Space);
    ASSERT_TRUE(viewer->canvasState().isAdjusting());
    EXPECT_EQ(field->text(), AngleText::formatted(0)) << "what was typed came back";

    focus(field);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("7"));
    // Leaving the field is what applies the typed angle.
    key(Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return viewer->canvasState().adjustments().rotationDegrees == 7; }));
    EXPECT_EQ(field->text(), AngleText::formatted(7));

    // A draft left in the field does not follow to the next photo.
    focus(field);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("12"));
    // Called directly instead of by key, so the field gets no Tab or Escape that would settle the
    // draft first.
    viewer->edits().exitAdjustMode();
    settle();
    show(QStringLiteral("b.jpg"));
    focus(adjustButton());
    key(Qt::Key_Space);
    EXPECT_EQ(field->text(), AngleText::formatted(0));
    EXPECT_EQ(viewer->canvasState().adjustments().rotationDegrees, 0);
}

// Opening a mode from its button puts the keys on the mode's first control;
// Escape in any control of the mode (its layer, each button, slider, pop-up
// and the angle field) leaves the mode and gives the keys back to the
// button, every time, also with something typed in the field, which is not
// applied.
TEST_F(ViewerKeyboardTest, EscapeInEveryControlOfAModeLeavesItForItsButton)
{
    startTheme(ThemeKind::classic);
    show(QStringLiteral("a.jpg"));
    // The reference belongs to the running app; this test starts the app once, so it holds
    // throughout.
    ImageCanvasState& c = viewer->canvasState();
    const QString angle = Localization::text("旋转角度");
    const struct {
        const char* name;
        QToolButton* opener;
        QWidget* first;        // absent: the first Tab stop of `bar`
        QWidget* bar;
        // A pointer to the state's query lets one loop ask each mode whether it is open.
        bool (ImageCanvasState::*isOpen)() const;
        int work; // a key on the first control that gives the mode something to apply
    } modes[] = {
        {"crop", cropButton(), viewer->cropOverlay(), viewer->cropBar(), &ImageCanvasState::isCropping, Qt::Key_Right},
        {"adjust", adjustButton(), nullptr, viewer->adjustPanel(), &ImageCanvasState::isAdjusting, Qt::Key_Right},
        {"markup", markupButton(), viewer->markupOverlay(), viewer->markupBar(), &ImageCanvasState::isMarkingUp,
         Qt::Key_Space},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        // Opens the mode from its button, gives it something to apply and tells whether it is
        // open. It must be called with the mode closed.
        auto enter = [&] {
            focus(mode.opener);
            key(Qt::Key_Space);
            QWidget* first = QApplication::focusWidget();
            // Buttons such as apply are disabled while there is nothing to apply, and disabled
            // controls would be left out of the list below.
            key(mode.work);
            EXPECT_EQ(QApplication::focusWidget(), first);
            return (c.*mode.isOpen)();
        };
        ASSERT_TRUE(enter());
        QWidget* first = QApplication::focusWidget();
        if (mode.first)
            EXPECT_EQ(first, mode.first) << nameOf(first).toStdString();
        else
            EXPECT_TRUE(first && mode.bar->isAncestorOf(first) && first->accessibleName() == angle)
                << nameOf(first).toStdString();
        // Every control of the mode.
        QList<QPointer<QWidget>> controls{first};
        for (QWidget* w : mode.bar->findChildren<QWidget*>()) {
            // Takes what Tab can reach. A widget with a focus proxy is left out, since focus()
            // insists that the focus stays on the widget it was given.
            if (w != first && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
                controls << w;
        }
        // Keeps the loop from passing with nothing to try.
        ASSERT_GE(controls.size(), 3);
        int tried = 0;
        for (const QPointer<QWidget>& control : controls) {
            // The first round uses the mode opened above; after that, Escape has closed it and it
            // is opened again.
            if (!(c.*mode.isOpen)()) {
                ASSERT_TRUE(enter());
            }
            // A control from the first opening may be gone, hidden or disabled in this one.
            if (!control || !control->isVisible() || !control->isEnabled())
                continue;
            SCOPED_TRACE(nameOf(control).toStdString());
            focus(control);
            auto* field = qobject_cast<QLineEdit*>(control.data());
            if (field) {
                field->selectAll();
                // Typed but not applied: Escape has to drop it.
                QTest::keyClicks(field, QStringLiteral("7"));
            }
            key(Qt::Key_Escape);
            ++tried;
            EXPECT_FALSE((c.*mode.isOpen)()) << "the mode stayed open";
            EXPECT_FALSE(viewer->edits().isEditing());
            EXPECT_EQ(QApplication::focusWidget(), mode.opener) << "the keys are on " << nameOf(QApplication::focusWidget()).toStdString();
            // Covers both the change made by the work key and a 7 left in the angle field.
            EXPECT_TRUE(c.adjustments().isIdentity());
            EXPECT_TRUE(state->viewerImage().has_value()) << "Escape went on and closed the viewer";
        }
        // Counts the controls really tried, as the loop may skip some of those it collected.
        EXPECT_GE(tried, 3);
    }
    // A save would have added a copy to the three photos.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3) << "Escape saved something";
}

// Shift+F10 opens the picture's menu on the picture, wherever the pointer is.
TEST_F(ViewerKeyboardTest, ShiftF10OpensTheMenuAtThePicture)
{
    startTheme(ThemeKind::aurora);
    show(QStringLiteral("a.jpg"));
    // Stays empty if no menu was asked for, which a default point could not tell apart from a menu
    // at the origin.
    std::optional<QPoint> openedAt;
    viewer->setMenuPresenter([&](QMenu& menu, const QPoint& at) {
        openedAt = at;
        // Deleted later, not at once, because the code that called the presenter may still be
        // using the menu.
        menu.deleteLater();
    });
    // The pointer is parked in the window's corner, so a menu placed by the pointer would open at
    // a different point from the one expected.
    QCursor::setPos(window->mapToGlobal(QPoint(3, 3)));
    focus(viewer->canvas());
    key(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(openedAt);
    // The part of the picture that is on screen, in viewport coordinates. When zoomed in, the
    // centre of the whole picture could lie outside the viewport.
    const QRect picture = viewer->canvas()->zoom().imageRect().toAlignedRect().intersected(
        viewer->canvas()->viewport()->rect());
    EXPECT_EQ(*openedAt, viewer->canvas()->viewport()->mapToGlobal(picture.center()));
    EXPECT_TRUE(state->viewerImage().has_value());
}

// Every focusable control of the viewer's bars shows its focus, visibly
// different from its unfocused look (3:1 at least along a ring around it),
// in every theme, light and dark.
TEST_F(ViewerKeyboardTest, AFocusedControlLooksFocusedInEveryThemeLightAndDark)
{
    for (ThemeKind kind : kThemes) {
        for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
            SCOPED_TRACE(testing::Message() << rawValue(kind).toStdString()
                                            << (mode == AppearanceMode::dark ? " dark" : " light"));
            // Set before the start, so the app comes up in this appearance.
            settings->setAppearanceMode(mode);
            startTheme(kind);
            Appearance::apply(mode);
            settle();
            show(QStringLiteral("a.jpg"));
            auto check = [&](QWidget* control) {
                SCOPED_TRACE(nameOf(control).toStdString());
                ASSERT_TRUE(control && control->isVisible());
                // The parent is grabbed, not the control, so a focus frame drawn outside the
                // control's edges is in the picture too. The margin of six points makes room for
                // it.
                QWidget* ground = control->parentWidget();
                const QRect area = control->geometry().adjusted(-6, -6, 6, 6);
                // Takes the focus away from the control, so the first grab shows it unfocused.
                viewer->canvas()->setFocus(Qt::OtherFocusReason);
                settle();
                const QImage plain = ground->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
                control->setFocus(Qt::TabFocusReason);
                settle();
                const QImage focused = ground->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
                // The loop below uses one pair of coordinates for both images.
                ASSERT_EQ(plain.size(), focused.size());
                int strong = 0;
                for (int y = 0; y < plain.height(); ++y) {
                    for (int x = 0; x < plain.width(); ++x) {
                        // Compares each pixel with itself before and after, so what counts is how
                        // strongly the focus changes it, not its contrast with its neighbours.
                        if (TextContrast::ratio(plain.pixelColor(x, y), focused.pixelColor(x, y)) >= 3.0)
                            ++strong;
                    }
                }
                // At least a one-pixel line all round the control.
                const QSize s = control->size() * plain.devicePixelRatio();
                EXPECT_GE(strong, 2 * (s.width() + s.height())) << "pixels changed at 3:1 or more";
                // Saves both grabs for looking at when the variable is set. Its value is put in
                // front of the file name as it stands, so a folder needs its closing slash.
                if (qEnvironmentVariableIsSet("LUMVEX_FOCUS_PNG")) {
                    const QString stem = qEnvironmentVariable("LUMVEX_FOCUS_PNG") + rawValue(kind)
                                         + (mode == AppearanceMode::dark ? QStringLiteral("-dark-") : QStringLiteral("-light-"))
                                         + QString::number(qHash(nameOf(control)));
                    plain.save(stem + QStringLiteral("-plain.png"));
                    focused.save(stem + QStringLiteral("-focused.png"));
                }
            };
            check(toolbarButton("放大（+）"));
            check(markupButton());
            if (QAbstractButton* back = backButton())
                check(back);
            focus(adjustButton());
            key(Qt::Key_Space);
            check(viewer->adjustPanel()->slider(Localization::text("亮度")));
            check(viewer->adjustPanel()->canvasModePicker());
            check(viewer->adjustPanel()->enhanceButton());
            // The check leaves the focus on the last control; from the picture, Escape ends the
            // mode.
            focus(viewer->canvas());
            key(Qt::Key_Escape);
            focus(markupButton());
            key(Qt::Key_Space);
            // Red is the colour chosen at the start, so blue is not a Tab stop of its own here.
            // The check sets the focus on it directly.
            check(viewer->markupBar()->control(Localization::text("蓝色")));
            check(viewer->markupBar()->control(Localization::text("取消")));
            focus(viewer->markupOverlay());
            key(Qt::Key_Escape);
            app.reset();
        }
    }
}

// In every theme Tab from the picture passes the whole toolbar, and the
// back key before it comes round to the picture again.
TEST_F(ViewerKeyboardTest, TabReachesTheToolbarAndTheBackKeyInEveryTheme)
{
    for (ThemeKind kind : kThemes) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        startTheme(kind);
        show(QStringLiteral("a.jpg"));
        focus(viewer->canvas());
        QList<QWidget*> visited;
        for (int i = 0; i < 200; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (!now || now == viewer->canvas())
                break;
            visited << now;
        }
        // The loop also ends when the focus is lost or after 200 steps; this tells those endings
        // from a full round.
        EXPECT_EQ(QApplication::focusWidget(), viewer->canvas()) << "Tab comes round";
        EXPECT_EQ(shown(), QStringLiteral("a.jpg"));
        QList<QToolButton*> buttons;
        // The buttons come in the order of the toolbar's child widgets, and Tab has to visit them
        // in that same order.
        for (QToolButton* b : viewer->toolbar()->findChildren<QToolButton*>()) {
            if (b->isVisible() && b->isEnabled() && (b->focusPolicy() & Qt::TabFocus))
                buttons << b;
        }
        ASSERT_GE(buttons.size(), 10);
        // indexOf gives −1 for a button Tab did not visit. Starting from −1 and asking for more
        // makes that fail even for the first button.
        qsizetype last = -1;
        for (QToolButton* b : buttons) {
            const qsizetype at = visited.indexOf(b);
            EXPECT_GT(at, last) << nameOf(b).toStdString();
            // Keeps the furthest position reached, so one button out of place does not lower the
            // mark for those after it.
            last = std::max(last, at);
        }
        if (QAbstractButton* back = backButton()) {
            EXPECT_GT(visited.indexOf(back), last) << "the back key comes after the toolbar, before the picture";
        }
    }
}
