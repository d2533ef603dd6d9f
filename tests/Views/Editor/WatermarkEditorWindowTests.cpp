#include "Views/MainWindow/Shell/ShellTestSupport.h"
#include "Views/Common/InputTestSupport.h"

#include "App/Editor/WatermarkEditorModel.h"
#include "App/UndoManager.h"
#include "App/WindowRegistry.h"
#include "Editing/EditFixtures.h"
#include "Views/Common/AccessibilityTestSupport.h"
#include "Utilities/Localization.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Editor/WatermarkCanvasView.h"
#include "Views/Editor/WatermarkEditorWindow.h"
#include "Views/Editor/WatermarkSidePanel.h"

#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <deque>

#include <sys/stat.h>

using namespace TestSupport;

namespace {

void writePhoto(const QString& path, QSize size = QSize(1200, 800))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    QPainter(&image).fillRect(QRect(0, size.height() / 2, size.width(), size.height() / 2), QColor(30, 120, 60));
    ASSERT_TRUE(image.save(path, "JPEG", 92));
}

void mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// The real editor windows of a real application over a temporary home: the
// logo chooser and the failure alert are scripted.
class WatermarkEditorTest : public ShellFixture {
protected:
    MainWindow* window = nullptr;
    AppState* state = nullptr;
    QString folder;
    std::optional<QString> nextLogo;
    QStringList alerts;
    QStringList questions;       // the discard questions asked
    std::deque<bool> discardAnswers;
    int editorsMade = 0;

    void open(const QStringList& photos, const QStringList& broken = {})
    {
        folder = root.filePath(QStringLiteral("photos"));
        QDir().mkpath(folder);
        for (const QString& name : photos)
            writePhoto(folder + QLatin1Char('/') + name);
        for (const QString& name : broken)
            writeFile(folder + QLatin1Char('/') + name, "\xff\xd8\xff\xe0 not a picture");
        LumvexApp::Options o = options();
        ShellPanes panes = allPanes();
        panes.watermarkEditor = [this](const PaneContext& c, const QString& path) -> QWidget* {
            ++editorsMade;
            WatermarkEditorWindow::Services services;
            services.editSaves = c.editSaves;
            services.exportLog = c.exportLog;
            services.chooseLogo = [this](QWidget*) { return nextLogo; };
            services.alert = [this](const QString& title, const QString& message) {
                alerts << title + QLatin1Char('|') + message;
            };
            services.confirmDiscard = [this](const QString& title, const QString& message, const QString& confirm) {
                questions << title + QLatin1Char('|') + message + QLatin1Char('|') + confirm;
                if (discardAnswers.empty())
                    return false;
                const bool answer = discardAnswers.front();
                discardAnswers.pop_front();
                return answer;
            };
            return new WatermarkEditorWindow(c.state, path, services);
        };
        o.panes = panes;
        window = start(std::move(o));
        state = app->state();
        state->navigateTo(folder);
        ASSERT_TRUE(waitUntil([&] { return !state->isScanning() && !state->displayedImages().isEmpty(); }));
    }

    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }

    WatermarkEditorWindow* editorFor(const QString& name, bool waitForPicture = true)
    {
        for (const ImageRecord& r : state->displayedImages()) {
            if (r.filename == name)
                state->openWatermarkEditor(r);
        }
        settle();
        auto* editor = qobject_cast<WatermarkEditorWindow*>(
            app->windows().window(WindowRegistry::watermarkEditorKey(file(name))));
        EXPECT_TRUE(editor);
        if (!editor)
            return nullptr;
        editor->resize(1000, 700);
        QApplication::setActiveWindow(editor);
        EXPECT_TRUE(waitUntil([&] { return !editor->model().isLoading(); }));
        if (waitForPicture) {
            EXPECT_EQ(editor->contentPage(), 1);
        }
        settle();
        return editor;
    }

    bool listed(const QString& name) const
    {
        for (const ImageRecord& r : state->displayedImages()) {
            if (r.filename == name)
                return true;
        }
        return false;
    }
};

} // namespace

TEST_F(WatermarkEditorTest, OneWindowPerImageRaisedOnASecondRequestAndClosedAtQuit)
{
    open({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    WatermarkEditorWindow* first = editorFor(QStringLiteral("a.jpg"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("水印编辑"));
    EXPECT_GE(first->minimumWidth(), 760);
    EXPECT_GE(first->minimumHeight(), 560);
    first->model().addText();

    WatermarkEditorWindow* other = editorFor(QStringLiteral("b.jpg"));
    EXPECT_NE(other, first);
    EXPECT_EQ(editorFor(QStringLiteral("a.jpg")), first);
    EXPECT_EQ(editorsMade, 2);
    EXPECT_EQ(first->model().layers().size(), 1); // the same window, not a new one
    EXPECT_FALSE(state->watermarkEditorRequest());

    QPointer<WatermarkEditorWindow> watched(first);
    app->quit();
    EXPECT_TRUE(watched.isNull());
}

// While the editor is active and no text field has the focus it takes the
// keys; the main window's Copy (which would copy the selected files) never
// fires. A focused text field keeps them, another active window too.
TEST_F(WatermarkEditorTest, KeysActOnlyInTheActiveEditorWithoutTextFocus)
{
    open({QStringLiteral("a.jpg")});
    state->selectAll();
    WatermarkEditorWindow* editor = editorFor(QStringLiteral("a.jpg"));
    ASSERT_TRUE(editor);
    WatermarkEditorModel& model = editor->model();
    model.addText();
    const qint64 pasteboardBefore = pasteboard.changeCount();

    QTest::keyClick(editor->canvas(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(model.clipboard().size(), 1);
    QTest::keyClick(editor->canvas(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor->canvas(), Qt::Key_V, Qt::MetaModifier);
    ASSERT_EQ(model.layers().size(), 3);
    // Both sets lie 5 % from the copied layer, on each other; the second is selected.
    EXPECT_EQ(model.layers()[1].offsetXPercent, 40);
    EXPECT_EQ(model.layers()[2].offsetXPercent, 40);
    EXPECT_EQ(model.selection(), QSet<QUuid>{model.layers()[2].id});
    EXPECT_EQ(pasteboard.changeCount(), pasteboardBefore);
    EXPECT_TRUE(pasteboard.files().isEmpty());

    // The text field keeps Backspace and Ctrl+V.
    auto* field = qobject_cast<QLineEdit*>(editor->sidePanel()->row(QStringLiteral("文字内容")));
    ASSERT_TRUE(field);
    field->setFocus();
    settle();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(model.layers().size(), 3);
    EXPECT_EQ(model.layers()[2].text, QStringLiteral("水印文"));
    editor->canvas()->setFocus();

    QTest::keyClick(editor->canvas(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(model.layers().size(), 2);
    EXPECT_TRUE(model.selection().isEmpty());

    // Another window active: the editor's keys are not its own.
    model.setSelection({model.layers()[0].id});
    QApplication::setActiveWindow(window);
    settle();
    QTest::keyClick(editor->canvas(), Qt::Key_Backspace);
    EXPECT_EQ(model.layers().size(), 2);
    QApplication::setActiveWindow(editor);
    settle();
    QTest::keyClick(editor->canvas(), Qt::Key_Backspace);
    EXPECT_EQ(model.layers().size(), 1);
    // Neither the menu's Copy nor its trash saw a key meant for the editor.
    EXPECT_TRUE(pasteboard.files().isEmpty());
    settle();
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("a.jpg"))));
    EXPECT_TRUE(prompts.calls.isEmpty());
}

// With the font picker focused (a pop-up, no text being typed) the layer
// keys act: copy, paste and delete.
TEST_F(WatermarkEditorTest, TheLayerKeysActWhileTheFontPickerHasTheFocus)
{
    open({QStringLiteral("a.jpg")});
    WatermarkEditorWindow* editor = editorFor(QStringLiteral("a.jpg"));
    ASSERT_TRUE(editor);
    WatermarkEditorModel& model = editor->model();
    model.addText();
    // The rows are built again for each selected layer: the picker of the moment.
    auto picker = [&]() -> QComboBox* {
        QWidget* row = editor->sidePanel()->row(QStringLiteral("字体"));
        auto* box = row ? row->findChild<QComboBox*>() : nullptr;
        if (box) {
            box->setFocus();
            settle();
        }
        return box;
    };
    QComboBox* box = picker();
    ASSERT_TRUE(box);
    ASSERT_EQ(QApplication::focusWidget(), box);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(model.clipboard().size(), 1);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(model.layers().size(), 2);
    EXPECT_EQ(model.selection(), QSet<QUuid>{model.layers()[1].id});
    box = picker();
    ASSERT_TRUE(box);
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(model.layers().size(), 1);
    EXPECT_TRUE(model.selection().isEmpty());
    EXPECT_TRUE(pasteboard.files().isEmpty());
}

// Return, keypad Enter and Escape in the text field stay there; the keys are
// then the canvas's, so Delete removes the layer, not a letter.
TEST_F(WatermarkEditorTest, ReturnAndEscapeInTheTextFieldHandTheKeysToTheCanvas)
{
    open({QStringLiteral("a.jpg")});
    WatermarkEditorWindow* editor = editorFor(QStringLiteral("a.jpg"));
    ASSERT_TRUE(editor);
    WatermarkEditorModel& model = editor->model();
    for (const InputTestSupport::CommitKey& k : InputTestSupport::commitKeys) {
        model.addText();
        settle();
        auto* field = qobject_cast<QLineEdit*>(editor->sidePanel()->row(QStringLiteral("文字内容")));
        ASSERT_TRUE(field) << k.name;
        field->setFocus();
        settle();
        QTest::keyClicks(field, QStringLiteral("!"));
        QTest::keyClick(field, k.key, k.modifiers);
        settle();
        EXPECT_TRUE(editor->isVisible()) << k.name;
        EXPECT_EQ(model.layers().size(), 1) << k.name;
        EXPECT_TRUE(model.layers()[0].text.endsWith(QLatin1Char('!'))) << k.name;
        EXPECT_EQ(QApplication::focusWidget(), editor->canvas()) << k.name;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        EXPECT_TRUE(model.layers().isEmpty()) << k.name;
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("a.jpg")});
}

// The side panel's pop-up and sliders change only once clicked; the wheel
// passing over them changes no layer.
TEST_F(WatermarkEditorTest, TheSidePanelTakesTheWheelOnlyOnAClickedControl)
{
    using namespace InputTestSupport;
    open({QStringLiteral("a.jpg")});
    WatermarkEditorWindow* editor = editorFor(QStringLiteral("a.jpg"));
    ASSERT_TRUE(editor);
    WatermarkEditorModel& model = editor->model();
    model.addText();
    settle();
    auto* fonts = editor->sidePanel()->row(QStringLiteral("字体"))->findChild<QComboBox*>();
    ASSERT_TRUE(fonts);
    ASSERT_TRUE(waitUntil([&] { return fonts->count() > 1; }));
    const WatermarkLayer before = model.layers()[0];
    QScrollBar* page = editor->sidePanel()->findChild<QScrollArea*>()->verticalScrollBar();
    EXPECT_GE(expectTheWheelPassesUnfocusedControls(editor->sidePanel(), page->maximum() > 0 ? page : nullptr,
                                                    editor->canvas()),
              3);
    EXPECT_TRUE(model.layers()[0] == before);
    expectTheWheelChangesFocusedControls(editor->sidePanel());
    EXPECT_FALSE(model.layers()[0] == before);
}

TEST_F(WatermarkEditorTest, SidePanelRowsFollowTheSelection)
{
    open({QStringLiteral("a.jpg")});
    WatermarkEditorWindow* editor = editorFor(QStringLiteral("a.jpg"));
    ASSERT_TRUE(editor);
    WatermarkEditorModel& model = editor->model();
    WatermarkSidePanel* panel = editor->sidePanel();
    EXPECT_TRUE(panel->emptyHint()->isVisibleTo(panel));
    EXPECT_FALSE(panel->layerList()->isVisibleTo(panel));
    EXPECT_TRUE(panel->rowTitles().isEmpty());
    EXPECT_FALSE(panel->duplicateButton()->isVisibleTo(panel));
    EXPECT_FALSE(editor->saveCopyButton()->isEnabled());

    editor->addTextButton()->click();
    EXPECT_TRUE(editor->saveCopyButton()->isEnabled());
    EXPECT_EQ(panel->rowTitles(),
              (QStringList{"文字内容", "字体", "颜色", "字号", "透明度", "旋转"}));
    const QUuid text = model.layers()[0].id;
    // The installed fonts fill the picker once listed; a pick stores the PostScript name.
    auto* picker = panel->row(QStringLiteral("字体"))->findChild<QComboBox*>();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(waitUntil([&] { return picker->count() > 0; }));
    // The stored default is the other platform's face: its stand-in shows, when installed.
    EXPECT_EQ(model.layer(text)->fontName, QStringLiteral("PingFangSC-Semibold"));
    EXPECT_EQ(picker->currentIndex(), picker->findData(QStringLiteral("NotoSansCJKsc-Bold"), Qt::UserRole));
    Q_EMIT picker->activated(picker->count() - 1);
    EXPECT_EQ(model.layer(text)->fontName, picker->itemData(picker->count() - 1, Qt::UserRole).toString());
    EXPECT_FALSE(model.layer(text)->fontName.isEmpty());
    const QUuid logo = model.addLogo(root.filePath(QStringLiteral("missing.png")));
    EXPECT_EQ(panel->rowTitles(), (QStringList{"大小", "透明度", "旋转"}));

    // Stored values show as whole numbers, also outside the slider's range.
    model.updateLayer(logo, [](WatermarkLayer& l) {
        l.sizePercent = 1;
        l.opacity = 0;
        l.rotation = 359.99;
    });
    auto valueText = [&](const QString& title) {
        QWidget* row = panel->row(title);
        QStringList texts;
        for (QLabel* label : row ? row->findChildren<QLabel*>() : QList<QLabel*>())
            texts << label->text();
        return texts.value(1);
    };
    EXPECT_EQ(valueText(QStringLiteral("大小")), QStringLiteral("1%"));
    EXPECT_EQ(valueText(QStringLiteral("透明度")), QStringLiteral("0%"));
    EXPECT_EQ(valueText(QStringLiteral("旋转")), QStringLiteral("359°"));
    model.updateLayer(logo, [](WatermarkLayer& l) { l.sizePercent = 35.9; });
    EXPECT_EQ(valueText(QStringLiteral("大小")), QStringLiteral("35%"));

    // A slider writes into its own layer.
    panel->row(QStringLiteral("透明度"))->findChild<QSlider*>()->setValue(500);
    EXPECT_DOUBLE_EQ(model.layer(logo)->opacity, 50);
    EXPECT_EQ(model.layer(text)->opacity, 100);

    // Selecting in the list selects on the canvas; two selected: no rows,
    // the buttons act on both.
    QListView* list = panel->layerList();
    list->selectionModel()->select(QItemSelection(list->model()->index(0, 0), list->model()->index(1, 0)),
                                   QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(model.selection(), (QSet<QUuid>{text, logo}));
    EXPECT_TRUE(panel->rowTitles().isEmpty());
    panel->duplicateButton()->click();
    EXPECT_EQ(model.layers().size(), 4);
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 2);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(3));
    panel->deleteButton()->click();
    EXPECT_EQ(model.layers().size(), 2);
    EXPECT_FALSE(panel->duplicateButton()->isVisibleTo(panel));

    // A layer without a preview is listed without an icon; a text layer has one.
    EXPECT_FALSE(list->model()->index(1, 0).data(Qt::DecorationRole).isValid());
    EXPECT_TRUE(list->model()->index(0, 0).data(Qt::DecorationRole).isValid());
    EXPECT_EQ(list->model()->index(1, 0).data().toString(), QStringLiteral("missing.png"));

    // A duplicate at 98 % lands at 100 %.
    model.setSelection({text});
    model.updateLayer(text, [](WatermarkLayer& l) { l.offsetXPercent = 98; });
    panel->duplicateButton()->click();
    EXPECT_EQ(model.layers().last().offsetXPercent, 100);
    EXPECT_EQ(model.layers().last().offsetYPercent, 40);
}

// Dragging a layer moves it, a handle turns it, a band on empty picture
// area selects, a click there clears.
TEST_F(WatermarkEditorTest, CanvasGestures)
{
    open({QStringLiteral("a.jpg")});
    WatermarkEditorWindow* editor = editorFor(QStringLiteral("a.jpg"));
    ASSERT_TRUE(editor);
    WatermarkEditorModel& model = editor->model();
    WatermarkCanvasView* canvas = editor->canvas();
    const QUuid id = model.addLogo(root.filePath(QStringLiteral("missing.png")));
    model.setSelection({});
    const QSizeF size = canvas->canvasSize();
    ASSERT_GT(size.width(), 100);
    const QSizeF box = model.layerSize(*model.layer(id), size);
    const QPointF centre = canvas->toWidget(QPointF(size.width() * 0.35, size.height() * 0.35))
                           + QPointF(box.width() / 2, box.height() / 2);

    mouse(canvas, QEvent::MouseButtonPress, centre);
    mouse(canvas, QEvent::MouseMove, centre + QPointF(size.width() * 0.05, 0));
    mouse(canvas, QEvent::MouseMove, centre + QPointF(size.width() * 0.10, 0));
    mouse(canvas, QEvent::MouseButtonRelease, centre + QPointF(size.width() * 0.10, 0));
    EXPECT_NEAR(model.layer(id)->offsetXPercent, 45, 1e-6);
    EXPECT_NEAR(model.layer(id)->offsetYPercent, 35, 1e-6);
    EXPECT_EQ(model.selection(), QSet<QUuid>{id});
    EXPECT_FALSE(model.isMoving());

    // The rotation handle dragged to the right of the centre: 90°.
    const QPointF moved = centre + QPointF(size.width() * 0.10, 0);
    const QPointF knob = moved - QPointF(0, box.height() / 2 + 24);
    mouse(canvas, QEvent::MouseButtonPress, knob);
    mouse(canvas, QEvent::MouseMove, moved + QPointF(100, 0));
    mouse(canvas, QEvent::MouseButtonRelease, moved + QPointF(100, 0));
    EXPECT_NEAR(model.layer(id)->rotation, 90, 1e-6);

    // A click on empty picture area clears the selection, even with Shift.
    const QPointF empty = canvas->toWidget(QPointF(5, 5));
    mouse(canvas, QEvent::MouseButtonPress, empty, Qt::ShiftModifier);
    mouse(canvas, QEvent::MouseButtonRelease, empty, Qt::ShiftModifier);
    EXPECT_TRUE(model.selection().isEmpty());
    // A band over the layer selects it.
    mouse(canvas, QEvent::MouseButtonPress, empty);
    mouse(canvas, QEvent::MouseMove, moved);
    EXPECT_TRUE(model.marquee());
    mouse(canvas, QEvent::MouseButtonRelease, moved);
    EXPECT_EQ(model.selection(), QSet<QUuid>{id});
    EXPECT_FALSE(model.marquee());
}

// Without a mouse: the window and its layers read to a screen reader, and
// the canvas's keys move and size the selected layer within their ranges.
TEST_F(WatermarkEditorTest, LayersAreReadAndPlacedByKeyboard)
{
    open({QStringLiteral("a.jpg")});
    WatermarkEditorWindow* editor = editorFor(QStringLiteral("a.jpg"));
    ASSERT_TRUE(editor);
    WatermarkEditorModel& model = editor->model();
    WatermarkCanvasView* canvas = editor->canvas();
    const QUuid text = model.addText();
    const QUuid logo = model.addLogo(root.filePath(QStringLiteral("标志.png")));
    settle();

    QAccessibleInterface* window = AccessibilityTest::of(editor);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(AccessibilityTest::name(window), QStringLiteral("水印编辑"));
    QAccessibleInterface* area = AccessibilityTest::of(canvas);
    EXPECT_EQ(area->role(), QAccessible::Canvas);
    ASSERT_EQ(area->childCount(), 2);
    EXPECT_EQ(AccessibilityTest::childNames(area),
              (QStringList{QStringLiteral("文字图层：水印文字"), QStringLiteral("图片图层：标志.png")}));
    EXPECT_TRUE(area->child(1)->state().selected);
    EXPECT_EQ(area->child(0)->text(QAccessible::Description), QStringLiteral("位置 35%, 35%，大小 8%"));
    EXPECT_TRUE(area->child(0)->rect().intersects(QRect(canvas->mapToGlobal(QPoint(0, 0)), canvas->size())));
    // Selecting through the reader's action.
    area->child(0)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(model.selection(), QSet<QUuid>{text});

    canvas->setFocus();
    struct Press {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double x, y, size;
    };
    for (const Press p : {Press{Qt::Key_Right, Qt::NoModifier, 36, 35, 8},
                          Press{Qt::Key_Down, Qt::ShiftModifier, 36, 45, 8},
                          Press{Qt::Key_Plus, Qt::NoModifier, 36, 45, 9},
                          Press{Qt::Key_Minus, Qt::ShiftModifier, 36, 45, 4},
                          Press{Qt::Key_Minus, Qt::ShiftModifier, 36, 45, 1}}) {
        QTest::keyClick(canvas, p.key, p.modifiers);
        const WatermarkLayer* l = model.layer(text);
        EXPECT_NEAR(l->offsetXPercent, p.x, 1e-9) << p.key;
        EXPECT_NEAR(l->offsetYPercent, p.y, 1e-9) << p.key;
        EXPECT_NEAR(l->sizePercent, p.size, 1e-9) << p.key;
    }
    // The other layer stays where it was; a layer stops at the edge.
    EXPECT_NEAR(model.layer(logo)->offsetXPercent, 35, 1e-9);
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_NEAR(model.layer(text)->offsetXPercent, 100, 1e-9);
    // The prominent save button wears the accent colour.
    EXPECT_EQ(editor->overwriteButton()->palette().color(QPalette::Button),
              ThemeColor::color(LumvexTheme::Token::accent, editor));
}

// The chosen logo is listed at once; its ratio arrives from a worker. A
// FIFO named as a logo blocks nothing and is listed without an icon.
TEST_F(WatermarkEditorTest, LogosAreReadOffTheMainThread)
{
    open({QStringLiteral("a.jpg")});
    WatermarkEditorWindow* editor = editorFor(QStringLiteral("a.jpg"));
    ASSERT_TRUE(editor);
    WatermarkEditorModel& model = editor->model();
    const QString logo = root.filePath(QStringLiteral("logo.png"));
    QImage wide(400, 100, QImage::Format_ARGB32);
    wide.fill(QColor(255, 0, 0, 128));
    ASSERT_TRUE(wide.save(logo));
    const QString fifo = root.filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    nextLogo = std::nullopt;
    editor->addLogoButton()->click();
    EXPECT_TRUE(model.layers().isEmpty());

    nextLogo = logo;
    editor->addLogoButton()->click();
    ASSERT_EQ(model.layers().size(), 1);
    EXPECT_EQ(model.layers()[0].kind, WatermarkLayerKind::image);
    EXPECT_EQ(model.layers()[0].sizePercent, 20);
    ASSERT_TRUE(waitUntil([&] { return model.logoAspects().contains(logo); }));
    EXPECT_DOUBLE_EQ(model.logoAspects().value(logo), 0.25);
    EXPECT_TRUE(model.logoImages().contains(logo));

    // A logo stored turned (orientation 6) is taken upright: 400 × 200 stored
    // is 200 wide and 400 high as shown.
    const QString turned = root.filePath(QStringLiteral("turned.jpg"));
    EditFixtures::writeTurnedGeotaggedJpeg(turned, 400, 200);
    nextLogo = turned;
    editor->addLogoButton()->click();
    ASSERT_TRUE(waitUntil([&] { return model.logoAspects().contains(turned); }));
    EXPECT_DOUBLE_EQ(model.logoAspects().value(turned), 2);
    EXPECT_EQ(model.logoImages().value(turned).size(), QSize(200, 400));
    model.setSelection({model.layers()[0].id});
    model.deleteSelection();

    nextLogo = fifo;
    editor->addLogoButton()->click();
    ASSERT_TRUE(waitUntil([&] { return model.logoAspects().contains(fifo); }));
    EXPECT_DOUBLE_EQ(model.logoAspects().value(fifo), 1);
    EXPECT_FALSE(model.logoImages().contains(fifo));
    QListView* list = editor->sidePanel()->layerList();
    EXPECT_FALSE(list->model()->index(1, 0).data(Qt::DecorationRole).isValid());
    EXPECT_TRUE(list->model()->index(0, 0).data(Qt::DecorationRole).isValid());
    editor->canvas()->grab(); // paints the empty box without reading the pipe
}

TEST_F(WatermarkEditorTest, APictureThatCannotBeDecodedShowsTheFailure)
{
    open({QStringLiteral("a.jpg")}, {QStringLiteral("broken.jpg")});
    WatermarkEditorWindow* editor = editorFor(QStringLiteral("broken.jpg"), false);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->contentPage(), 2);
    EXPECT_TRUE(editor->addTextButton()->isVisible());
    EXPECT_TRUE(editor->cancelButton()->isVisible());
}

// "另存副本" writes "-水印" beside the picture, reports it, closes the window
// and lists the copy; Ctrl+Z trashes it again.
TEST_F(WatermarkEditorTest, ACopySaveReportsClosesAndIsListed)
{
    open({QStringLiteral("photo.jpg")});
    WatermarkEditorWindow* editor = editorFor(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(editor);
    QPointer<WatermarkEditorWindow> watched(editor);
    // A red logo at the editor's default place: 20 % wide at 35 % / 35 %.
    const QString logo = root.filePath(QStringLiteral("red.png"));
    QImage red(100, 50, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(logo));
    nextLogo = logo;
    editor->addLogoButton()->click();
    ASSERT_TRUE(waitUntil([&] { return editor->model().logoAspects().contains(logo); }));
    // The canvas shows it there too, at canvas scale.
    {
        WatermarkCanvasView* canvas = editor->canvas();
        const QImage shown = canvas->grab().toImage();
        const QSizeF size = canvas->canvasSize();
        const QPoint inside = canvas->toWidget(QPointF(size.width() * 0.45, size.height() * 0.42)).toPoint();
        const QPoint outside = canvas->toWidget(QPointF(size.width() * 0.30, size.height() * 0.30)).toPoint();
        const qreal dpr = shown.devicePixelRatio();
        EXPECT_EQ(shown.pixelColor(inside * dpr), QColor(Qt::red));
        EXPECT_NE(shown.pixelColor(outside * dpr), QColor(Qt::red));
    }
    editor->addTextButton()->click();
    editor->saveCopyButton()->click();
    EXPECT_TRUE(editor->model().isSaving());
    EXPECT_FALSE(editor->saveCopyButton()->isEnabled());
    EXPECT_FALSE(editor->overwriteButton()->isEnabled());
    EXPECT_TRUE(editor->savingLabel()->isVisibleTo(editor));
    editor->overwriteButton()->click(); // disabled: nothing
    ASSERT_TRUE(waitUntil([&] { return watched.isNull(); }, std::chrono::seconds(20)));
    EXPECT_EQ(state->statusMessage().value_or(QString()), QStringLiteral("已另存副本：photo-水印.jpg，Ctrl+Z 撤销"));
    ASSERT_TRUE(waitUntil([&] { return listed(QStringLiteral("photo-水印.jpg")); }));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
    // The file has the logo where the canvas showed it: a 240 × 120 box at (420, 280).
    const QImage saved(file(QStringLiteral("photo-水印.jpg")));
    ASSERT_EQ(saved.size(), QSize(1200, 800));
    auto isRed = [&](int x, int y) {
        const QColor c = saved.pixelColor(x, y);
        return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    };
    EXPECT_TRUE(isRed(425, 285));
    EXPECT_TRUE(isRed(655, 395));
    EXPECT_FALSE(isRed(410, 285));
    EXPECT_FALSE(isRed(425, 270));
    EXPECT_FALSE(isRed(670, 395));
    EXPECT_FALSE(isRed(655, 410));
    EXPECT_TRUE(alerts.isEmpty());

    ASSERT_TRUE(app->undoManager().canUndo());
    EXPECT_EQ(app->undoManager().undoActionName(), QStringLiteral("添加水印"));
    prompts.trashAnswers.push_back(true);
    app->undoManager().undo();
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(file(QStringLiteral("photo-水印.jpg"))); }));
    EXPECT_EQ(home->trashedNames(), QStringList{QStringLiteral("photo-水印.jpg")});
}

// A failing save alerts, keeps the window and its layers, and enables the
// buttons again; nothing is registered.
TEST_F(WatermarkEditorTest, AFailingSaveAlertsAndKeepsTheWindow)
{
    open({QStringLiteral("photo.jpg")});
    WatermarkEditorWindow* editor = editorFor(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(editor);
    editor->addTextButton()->click();
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("photo.jpg"))));
    editor->overwriteButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(alerts, QStringList{QStringLiteral("水印保存失败|无法读取图片")});
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->model().layers().size(), 1);
    EXPECT_TRUE(editor->saveCopyButton()->isEnabled());
    EXPECT_TRUE(editor->overwriteButton()->isEnabled());
    EXPECT_FALSE(editor->savingLabel()->isVisibleTo(editor));
    EXPECT_FALSE(app->undoManager().canUndo());
}

// Closing the window while its save runs: the save still ends with its undo
// step, status line and listing.
TEST_F(WatermarkEditorTest, ClosingMidSaveStillRegistersTheUndo)
{
    open({QStringLiteral("photo.jpg")});
    WatermarkEditorWindow* editor = editorFor(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(editor);
    QPointer<WatermarkEditorWindow> watched(editor);
    editor->addTextButton()->click();
    editor->overwriteButton()->click();
    editor->cancelButton()->click();
    settle();
    EXPECT_TRUE(watched.isNull());
    ASSERT_TRUE(waitUntil([&] { return state->statusMessage().has_value(); }, std::chrono::seconds(20)));
    EXPECT_EQ(*state->statusMessage(), QStringLiteral("已覆盖原图（原图在废纸篓中可放回），Ctrl+Z 撤销"));
    EXPECT_EQ(app->undoManager().undoActionName(), QStringLiteral("添加水印"));
    EXPECT_EQ(home->trashedNames().size(), 1);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("photo.jpg")});
    EXPECT_TRUE(alerts.isEmpty());
}

// Escape and Ctrl+W close the editor as "取消" does; with layers added it asks
// first, and keeps the window and its layers unless the user discards them.
// Escape in a text field only leaves the field.
TEST_F(WatermarkEditorTest, EscapeCtrlWAndCancelAskBeforeDiscardingLayers)
{
    open({QStringLiteral("photo.jpg")});
    struct Way {
        const char* name;
        std::function<void(WatermarkEditorWindow*)> close;
    };
    const Way ways[] = {
        {"Escape", [](WatermarkEditorWindow* e) { QTest::keyClick(e->canvas(), Qt::Key_Escape); }},
        {"Ctrl+W", [](WatermarkEditorWindow* e) { QTest::keyClick(e->canvas(), Qt::Key_W, Qt::ControlModifier); }},
        {"取消", [](WatermarkEditorWindow* e) { e->cancelButton()->click(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        WatermarkEditorWindow* editor = editorFor(QStringLiteral("photo.jpg"));
        ASSERT_TRUE(editor);
        QPointer<WatermarkEditorWindow> watched(editor);
        // Nothing added: it closes without a question.
        editor->canvas()->setFocus();
        way.close(editor);
        settle();
        ASSERT_TRUE(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return watched.isNull();
        }));
        EXPECT_TRUE(questions.isEmpty());

        editor = editorFor(QStringLiteral("photo.jpg"));
        ASSERT_TRUE(editor);
        watched = editor;
        editor->addTextButton()->click();
        settle();
        // A text field has the keys: its Escape leaves it for the canvas.
        if (auto* field = editor->sidePanel()->findChild<QLineEdit*>(); field && field->isVisible()) {
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Escape);
            settle();
            EXPECT_TRUE(watched && watched->isVisible());
            EXPECT_TRUE(questions.isEmpty());
        }
        editor->canvas()->setFocus();
        discardAnswers = {false};
        way.close(editor);
        ASSERT_TRUE(waitUntil([&] { return questions.size() == 1; }));
        settle();
        ASSERT_TRUE(watched && watched->isVisible()) << "kept when the user says no";
        EXPECT_EQ(watched->model().layers().size(), 1);
        // One layer is "this watermark".
        EXPECT_EQ(questions.first().toStdString(),
                  "放弃添加的水印？|关闭水印编辑后，这个水印不会保存到图片。|放弃");
        discardAnswers = {true};
        way.close(editor);
        ASSERT_TRUE(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return watched.isNull();
        }));
        EXPECT_EQ(questions.size(), 2);
        questions.clear();
        settle();
    }
}

// Tab walks the side panel in reading order: a text layer's text, font and
// size come after the layer list and before the window's Cancel and Save,
// however often the rows are built again for another layer.
TEST_F(WatermarkEditorTest, TabReachesTheLayersRowsBeforeCancelAndSave)
{
    open({QStringLiteral("a.jpg")});
    WatermarkEditorWindow* editor = editorFor(QStringLiteral("a.jpg"));
    ASSERT_TRUE(editor);
    WatermarkEditorModel& model = editor->model();
    model.addText();
    model.addText();
    settle();
    model.setSelection({model.layers()[0].id});
    settle();
    auto* text = qobject_cast<QLineEdit*>(editor->sidePanel()->row(QStringLiteral("文字内容")));
    QWidget* fontRow = editor->sidePanel()->row(QStringLiteral("字体"));
    QWidget* sizeRow = editor->sidePanel()->row(QStringLiteral("字号"));
    ASSERT_TRUE(text && fontRow && sizeRow);
    QPushButton* cancel = nullptr;
    for (QPushButton* b : editor->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("取消") && b->isVisible())
            cancel = b;
    }
    ASSERT_TRUE(cancel);
    cancel->setFocus(Qt::TabFocusReason);
    // Once round from Cancel: the rows come after it has wrapped, before it again.
    QList<QWidget*> walk;
    for (int i = 0; i < 80; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == cancel)
            break;
        walk << now;
    }
    auto at = [&](QWidget* row) {
        for (qsizetype i = 0; i < walk.size(); ++i) {
            if (walk[i] == row || row->isAncestorOf(walk[i]))
                return i;
        }
        return qsizetype(-1);
    };
    const qsizetype t = walk.indexOf(text), f = at(fontRow), s = at(sizeRow);
    ASSERT_GE(t, 0);
    ASSERT_GE(f, 0);
    ASSERT_GE(s, 0);
    EXPECT_LT(t, f);
    EXPECT_LT(f, s);
    // Save comes after Cancel: whatever Tab reaches after the size and before
    // Cancel is no button of the window's foot.
    for (qsizetype i = s; i < walk.size(); ++i) {
        auto* button = qobject_cast<QPushButton*>(walk[i]);
        EXPECT_FALSE(button && button->parentWidget() == cancel->parentWidget())
            << button->text().toStdString() << " comes before the layer's rows end";
    }
}

// In English at the editor's default size, with a text layer's controls
// shown, the usage hint shows whole, its last line ("…Delete removes.")
// included: the controls above it scroll, the hint does not.
TEST_F(WatermarkEditorTest, TheUsageHintShowsWholeInEnglishAtTheDefaultSize)
{
    struct English {
        English() { Localization::installCatalog(QLocale(QLocale::English, QLocale::UnitedStates)); }
        ~English() { Localization::installCatalog(QLocale(QLocale::Chinese, QLocale::China)); }
    } english;
    open({QStringLiteral("a.jpg")});
    WatermarkEditorWindow* editor = editorFor(QStringLiteral("a.jpg"));
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->size(), QSize(1000, 700));
    editor->model().addText();
    settle();
    WatermarkSidePanel* panel = editor->sidePanel();
    QLabel* hint = panel->usageHint();
    ASSERT_TRUE(hint->isVisible());
    ASSERT_TRUE(hint->text().endsWith(QStringLiteral("Delete removes."))) << hint->text().toStdString();
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));
    EXPECT_EQ(hint->visibleRegion(), QRegion(hint->rect()));
    EXPECT_TRUE(panel->rect().contains(QRect(hint->mapTo(panel, QPoint()), hint->size())));
}
