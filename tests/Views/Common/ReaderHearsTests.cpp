/*
 * Drives the app's real windows by keys and state changes, and compares what an accessibility
 * client can read from them, and what events it is sent, with what is on screen. The first fixture
 * starts the app in a language and theme over a small folder of photos; the second, derived from
 * it, adds journeys made from the keyboard. A test that listens creates its listener before the
 * app starts, clears it just before the step under test, lets the event loop settle, then judges
 * the events recorded since. Tests that loop over looks or languages destroy the app at the end of
 * a pass, and the next start renews the fixture's pointers. Texts are looked up by their
 * Simplified Chinese keys, so expectations follow the language of the pass.
 */
#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "App/Editor/ViewerEditController.h"
#include "App/Editor/WatermarkEditorModel.h"
#include "App/Settings/InterfaceLanguage.h"
#include "App/Texts/AlertTexts.h"
#include "Models/VideoCompressModel.h"
#include "Utilities/DisplayName.h"
#include "Utilities/Localization.h"
#include "Views/BatchProcess/BatchProcessSheet.h"
#include "Views/BatchProcess/VideoCompressSheet.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/Common/AccessibilityTestSupport.h"
#include "Views/Common/AlertPresenter.h"
#include "App/WindowRegistry.h"
#include "Views/Editor/WatermarkEditorWindow.h"
#include "Views/Settings/FakeMimeDefaults.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/Compare/CompareCanvasView.h"
#include "Views/Compare/CompareView.h"
#include "Views/MainWindow/Browser/BrowserTableView.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/Slideshow/SlideshowWindow.h"
#include "Views/Viewer/CropOverlayView.h"
#include "Views/Viewer/AdjustPanelView.h"
#include "Views/Viewer/ImageViewerView.h"
#include "Views/Viewer/VideoPlayerView.h"
#include "Views/Viewer/MarkupToolbarView.h"
#include "Views/Viewer/ViewerToolbar.h"
#include "Views/Common/SegmentButton.h"
#include "Views/Settings/Stepper.h"
#include "Editing/MarkupTool.h"
#include "App/Theme/LumvexTheme.h"

#include <QCheckBox>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <QMessageBox>
#include <QScrollArea>
#include <QTextEdit>
#include <QSpinBox>
#include <QTest>

using namespace TestSupport;

namespace {

// The format is passed by name, so the bytes are JPEG whatever the path ends in. The ASSERT leaves
// this helper only: a failed write is recorded, and the caller goes on.
void writePhoto(const QString& path)
{
    QImage image(QSize(320, 240), QImage::Format_RGB32);
    image.fill(QColor(120, 90, 60));
    ASSERT_TRUE(image.save(path, "JPEG", 90));
}

// What a reader is read: no character that only steers line breaking.
bool holdsInvisible(const QString& text)
{
    // Word joiner, soft hyphen, zero width space, zero width joiner and byte order mark. Each fits
    // in one UTF-16 unit, so a QChar search finds it.
    for (char16_t c : {u'\u2060', u'\u00AD', u'\u200B', u'\u200D', u'\uFEFF'}) {
        if (text.contains(QChar(c)))
            return true;
    }
    return false;
}

// Asks the accessible interface, not the widget's accessibleName property, so the result is the
// name a reader gets, wherever the interface takes it from. No interface and no name both give an
// empty string. Qt keeps the interface; it must not be deleted here.
QString nameOf(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The same path as nameOf for the value: for a drop-down this is expected to be its current
// choice.
QString valueOf(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Value) : QString();
}

// Every field, drop-down, spin box and slider a reader can land on in
// `form` is named, and a drop-down by its label, not by its choice.
void expectFieldsNamed(QWidget* form)
{
    // The callback returns false for every interface, so none counts as a match and the search
    // serves as a walk through the whole form.
    AccessibilityTest::find(QAccessible::queryAccessibleInterface(form), [&](QAccessibleInterface* i) {
        const QAccessible::Role role = i->role();
        // A read-only text shares the EditableText role but is not a field to fill in, so it is
        // left out here.
        const bool field = role == QAccessible::ComboBox || role == QAccessible::SpinBox
                           || role == QAccessible::Slider || (role == QAccessible::EditableText && !i->state().readOnly);
        auto* widget = qobject_cast<QWidget*>(i->object());
        // Visibility is taken relative to the form: a field on a page that is not showing is
        // skipped, while whether the form itself is on screen makes no difference.
        if (!field || !widget || !widget->isVisibleTo(form))
            return false;
        const QString name = i->text(QAccessible::Name);
        // A nameless field can't be reported by its name, so the message gives its class, object
        // name and value to find it by.
        EXPECT_FALSE(name.isEmpty()) << widget->metaObject()->className() << " "
                                     << widget->objectName().toStdString() << " reads "
                                     << i->text(QAccessible::Value).toStdString();
        // An unlabelled drop-down may still read something, its own choice. Name equal to value is
        // the sign of that, so it fails. An empty name was reported just above and is not reported
        // twice.
        if (role == QAccessible::ComboBox && !name.isEmpty()) {
            EXPECT_NE(name.toStdString(), i->text(QAccessible::Value).toStdString());
        }
        EXPECT_FALSE(holdsInvisible(name)) << name.toStdString();
        return false;
    });
}

// The slideshow is a top-level window, so it is looked for among the application's windows and not
// under the main one. The visibility test passes over one that is closed but not yet deleted. Null
// when none is showing.
SlideshowWindow* slideshowWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* show = qobject_cast<SlideshowWindow*>(w); show && show->isVisible())
            return show;
    }
    return nullptr;
}

// The number a text shows: 85 for "85%", 0.01 for "+0.01", -4 for "-4°".
double numberIn(const QString& text)
{
    // Keeps digits, point and ASCII signs, and drops the rest before converting. "+0.01" stays
    // whole and gives 0.01; "-4°" loses its degree sign and gives -4. The text must hold a single
    // number: "2 / 3" would become "23". A text without digits gives 0.
    QString digits;
    for (QChar c : text) {
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+'))
            digits += c;
    }
    return digits.toDouble();
}

// First descendant of the type, at any depth and hidden or not, whose accessible name is exactly
// `name`. The name has to be in the interface's language already, so callers pass it through
// Localization::text. Null when there is none.
template <typename Widget>
Widget* namedIn(QWidget* in, const QString& name)
{
    for (Widget* w : in->findChildren<Widget*>()) {
        if (nameOf(w) == name)
            return w;
    }
    return nullptr;
}

// The value label beside a slider: the last label of its row.
QString besideSlider(const QSlider* slider)
{
    // Direct children only, so labels of a nested row don't count. Children come in the order they
    // were given to the row, so this relies on the value label being added after any caption.
    const QList<QLabel*> labels = slider->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    return labels.isEmpty() ? QString() : labels.last()->text();
}

// The search of namedIn for a drop-down. Since it goes by the accessible name, finding the box at
// all already shows that its row's label names it.
QComboBox* boxNamed(QWidget* in, const QString& label)
{
    for (QComboBox* box : in->findChildren<QComboBox*>()) {
        if (nameOf(box) == label)
            return box;
    }
    return nullptr;
}

// Starts the app over Pictures (a.jpg, b.jpg, c.jpg) with Trip (d.jpg) beside it, and holds the
// steps the tests share. Helpers that return a pointer record a failure or give null when a step
// doesn't come about, so a caller asserts the pointer before using it.
class ReaderHearsTest : public ThemeShellFixture {
protected:
    // Both are set again by startIn. After app.reset() they are stale, so a loop starts the next
    // pass before touching them.
    MainWindow* window = nullptr;
    AppState* state = nullptr;
    // Full paths under the test's root, empty until startIn has run.
    QString folder;
    QString trip;

    void TearDown() override
    {
        // The language is set for the process, not for the fixture, so it is put back to
        // Simplified Chinese for whichever test runs next. TearDown runs after a failed ASSERT
        // too.
        InterfaceLanguage::apply(SettingsManager::AppLanguage::zhHans, QLocale::c());
        ThemeShellFixture::TearDown();
    }

    // Hides the base fixture's startIn, which is called by its qualified name below. It can run
    // several times in one test: the folders may already exist, and the photos are written over.
    void startIn(SettingsManager::AppLanguage language, ThemeKind theme = ThemeKind::classic)
    {
        // Before the window is built, so that texts put into widgets while they are constructed
        // are in this language.
        InterfaceLanguage::apply(language, QLocale::c());
        folder = root.filePath(QStringLiteral("Pictures"));
        trip = root.filePath(QStringLiteral("Trip"));
        QDir().mkpath(folder);
        QDir().mkpath(trip);
        for (const QString& name : {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")})
            writePhoto(file(name));
        writePhoto(trip + QStringLiteral("/d.jpg"));
        LumvexApp::Options o = themeOptions();
        // The factory lambda holds the table by shared pointer and passes it to each
        // FakeMimeDefaults it makes, so the table outlives this function and settings windows
        // opened later work on the same one.
        auto table = std::make_shared<MimeTable>();
        o.panes.settingsWindow =
            SettingsWindow::paneFactory([table] { return std::make_unique<FakeMimeDefaults>(table); });
        o.panes.watermarkEditor = [](const PaneContext& c, const QString& path) -> QWidget* {
            WatermarkEditorWindow::Services services;
            services.editSaves = c.editSaves;
            services.exportLog = c.exportLog;
            // The three services answer at once instead of opening a dialog that would hold up the
            // test: no logo is chosen, alerts show nothing, and discarding is agreed to, so an
            // editor with an unsaved text mark can be closed.
            services.chooseLogo = [](QWidget*) { return std::optional<QString>(); };
            services.alert = [](const QString&, const QString&) {};
            services.confirmDiscard = [](const QString&, const QString&, const QString&) { return true; };
            return new WatermarkEditorWindow(c.state, path, services);
        };
        // The options are moved into the app; `o` is not to be used after this.
        window = ThemeShellFixture::startIn(theme, QSize(1200, 800), std::move(o));
        state = app->state();
        // The 3 is the number of photos just written to the folder; it changes with that list.
        open(folder, 3);
    }

    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }

    // The lookup's result is dereferenced unchecked: the photo must be listed in the folder that
    // is open now.
    ImageRecord recordOf(const QString& name) const { return *recordNamed(*state, name); }

    // First visible view of the type under the main window. The grid and the table can exist while
    // not shown, so a plain findChild could return the wrong one. Call it after settle() when the
    // view mode has just changed. Null when none is visible.
    template <typename View>
    View* shown() const
    {
        for (View* v : window->findChildren<View*>()) {
            if (v->isVisible())
                return v;
        }
        return nullptr;
    }

    ImageViewerView* showInViewer(const QString& name)
    {
        // Opens through the state, not by a key, so where the keys were beforehand plays no part.
        // The wait ends once a viewer is visible and its canvas has stopped loading.
        state->openViewer(recordOf(name));
        ImageViewerView* viewer = nullptr;
        // EXPECT, because a function that returns a value can't use ASSERT. When the wait fails,
        // the pointer may be null or a viewer still loading.
        EXPECT_TRUE(waitUntil([&] {
            viewer = shown<ImageViewerView>();
            return viewer && !viewer->canvasState().isLoading();
        }));
        settle();
        return viewer;
    }

    void closeViewer()
    {
        // Clearing the viewer's image is what closes it. The keys take no part, unlike the Escape
        // used in the focus tests.
        state->setViewerImage(std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return !state->viewerImage(); }));
        settle();
    }

    // Shows `name`'s details and gives the keys to the panel's modification
    // date, a row every theme shows as a field.
    QTextEdit* focusPanelField(const QString& name)
    {
        // A photo is identified by its full path. Selection and focused photo are separate pieces
        // of state, so both are set.
        state->setSelection({file(name)});
        state->setFocusedID(file(name));
        settle();
        for (QTextEdit* field : window->findChildren<QTextEdit*>()) {
            // Found by its name in the current language. Fields that are not visible are skipped.
            if (!field->isVisible() || nameOf(field) != Localization::text("修改时间"))
                continue;
            field->setFocus(Qt::TabFocusReason);
            settle();
            // Null also when the field is there but did not take the keys, so asserting the
            // pointer proves both at once.
            return QApplication::focusWidget() == field ? field : nullptr;
        }
        return nullptr;
    }

    BatchProcessSheet* openBatchSheet()
    {
        state->openBatchSheet({file(QStringLiteral("a.jpg"))}, false);
        BatchProcessSheet* sheet = nullptr;
        // The sheet becomes the active modal widget some turns of the event loop later, so the
        // predicate assigns and tests it on each poll. `sheet` stays null if it never shows.
        EXPECT_TRUE(waitUntil([&] { return (sheet = qobject_cast<BatchProcessSheet*>(QApplication::activeModalWidget())); }));
        return sheet;
    }

    // The watermark editor on c.jpg, loaded, with a text mark added.
    WatermarkEditorWindow* openWatermarkEditorWithText()
    {
        // The editor is a window of its own. It is looked up in the registry under a key made from
        // the photo's path, not among the main window's children.
        state->openWatermarkEditor(recordOf(QStringLiteral("c.jpg")));
        settle();
        auto* editor = qobject_cast<WatermarkEditorWindow*>(
            app->windows().window(WindowRegistry::watermarkEditorKey(file(QStringLiteral("c.jpg")))));
        if (!editor) {
            // ADD_FAILURE with a null return does the work of ASSERT, which can't be used in a
            // function that returns a pointer.
            ADD_FAILURE() << "no watermark editor opened";
            return nullptr;
        }
        if (!waitUntil([&] { return !editor->model().isLoading(); })) {
            ADD_FAILURE() << "the watermark editor did not load";
            return nullptr;
        }
        // Clicked once loading is over, so the mark goes onto a loaded photo and the editor's form
        // is filled for it.
        editor->addTextButton()->click();
        return editor;
    }
};

} // namespace

// The places a reader lands on are named in the interface's language, from
// the list of a folder to a slide, and the forms' fields by their labels, in
// each theme's window.
TEST_F(ReaderHearsTest, EveryPlaceAReaderLandsOnIsNamedInEachLanguage)
{
    // Not the full product: each of the four themes appears at least once and both languages are
    // covered. Simplified Chinese is absent because the keys are Simplified Chinese, and the check
    // further down wants a text that differs from its key.
    const struct {
        SettingsManager::AppLanguage language;
        ThemeKind theme;
    } runs[] = {
        {SettingsManager::AppLanguage::en, ThemeKind::classic},
        {SettingsManager::AppLanguage::zhHant, ThemeKind::classic},
        {SettingsManager::AppLanguage::en, ThemeKind::aurora},
        {SettingsManager::AppLanguage::zhHant, ThemeKind::pop},
        {SettingsManager::AppLanguage::en, ThemeKind::clay},
    };
    for (const auto& run : runs) {
        // Declared first in the pass, so it hears the app's start and is still there when the app
        // is destroyed at the end.
        AccessibilityTest::Listener listener;
        startIn(run.language, run.theme);
        SCOPED_TRACE(Localization::interfaceLanguage().toStdString() + " " + std::to_string(int(run.theme)));
        const QString place = DisplayName::of(folder);
        // Pins the folder's shown name to a literal. Without it the later comparisons with `place`
        // would pass on whatever DisplayName returned.
        ASSERT_EQ(place, QStringLiteral("Pictures"));

        ThumbnailGridView* grid = shown<ThumbnailGridView>();
        ASSERT_TRUE(grid);
        // The table is fetched in details mode and the grid before and after it. The pointers are
        // kept, and both names are read later, when only the grid is showing.
        state->setViewMode(AppState::ViewMode::Details);
        settle();
        BrowserTableView* table = shown<BrowserTableView>();
        ASSERT_TRUE(table);
        state->setViewMode(AppState::ViewMode::Grid);
        settle();

        state->openCompare({file(QStringLiteral("a.jpg")), file(QStringLiteral("b.jpg"))});
        auto* compare = window->findChild<CompareView*>();
        ASSERT_TRUE(compare);
        ASSERT_TRUE(waitUntil([&] { return compare->isLoaded(); }));
        // Which photo lands on which side is not relied on: the names are sorted, so a.jpg comes
        // first and b.jpg second in either case.
        QStringList panes{nameOf(compare->canvas(CompareView::Side::left)),
                          nameOf(compare->canvas(CompareView::Side::right))};
        panes.sort();
        // The comparison is left before the viewer opens, so that the two don't share the window.
        state->setCompareImages(std::nullopt);
        settle();

        ImageViewerView* viewer = showInViewer(QStringLiteral("b.jpg"));
        ASSERT_TRUE(viewer);
        viewer->edits().enterCropMode();
        settle();
        auto* crop = viewer->findChild<CropOverlayView*>();
        ASSERT_TRUE(crop);
        // Name and description are copied while crop mode is on; the overlay need not outlast
        // cancelCrop.
        const QString cropName = nameOf(crop);
        const QString cropDescription = crop->accessibleDescription();
        viewer->edits().cancelCrop();
        settle();

        // Started with b.jpg in the viewer, so it opens on that photo: second of a, b, c, hence "2
        // / 3" in the table below.
        state->startSlideshow();
        ASSERT_TRUE(waitUntil([&] { return state->isSlideshowRunning(); }));
        SlideshowWindow* slideshow = slideshowWindow();
        ASSERT_TRUE(slideshow);
        // Named at once, then by its slide.
        EXPECT_FALSE(nameOf(slideshow).isEmpty());
        // The window's first name may not yet be the slide's, so the slide's name is waited for,
        // then kept, because Escape closes the window.
        ASSERT_TRUE(waitUntil([&] { return nameOf(slideshow).startsWith(QStringLiteral("b.jpg")); }));
        const QString slide = nameOf(slideshow);
        QTest::keyClick(slideshow, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !state->isSlideshowRunning(); }));
        settle();
        closeViewer();

        // Built but not shown: the name has to be right before the prompt is on screen.
        std::unique_ptr<QMessageBox> prompt = AlertPresenter::build(AlertTexts::renamePrompt(QStringLiteral("a.jpg")));
        QLineEdit* field = AlertPresenter::textField(*prompt);
        ASSERT_TRUE(field);

        // Expectations go through the same lookup as the interface. For the slide, the pattern
        // with "b.jpg" and "2 / 3" gives "b.jpg, 2 / 3" in English.
        const struct {
            const char* area;
            QString name;
            QString expected;
        } areas[] = {
            {"grid", nameOf(grid), place},
            {"details table", nameOf(table), place},
            {"one pane", panes.value(0), QStringLiteral("a.jpg")},
            {"the other pane", panes.value(1), QStringLiteral("b.jpg")},
            {"crop frame", cropName, Localization::text("裁剪范围")},
            {"crop size and keys", cropDescription,
             QStringList{Localization::text("拖动框选裁剪范围"),
                         Localization::text("方向键移动裁剪框（第一次按下时选中整张图片），Shift+方向键移动十倍距离，"
                                            "Ctrl+方向键移动右边或下边")}
                 .join(QLatin1Char('\n'))},
            {"slideshow", slide, Localization::format("%@，%@", QStringLiteral("b.jpg"), QStringLiteral("2 / 3"))},
            {"rename field", nameOf(field), Localization::text("输入新的文件名（含扩展名）：")},
        };
        for (const auto& area : areas) {
            SCOPED_TRACE(area.area);
            EXPECT_FALSE(area.name.isEmpty());
            EXPECT_EQ(area.name, area.expected);
            EXPECT_FALSE(holdsInvisible(area.name));
        }
        // The words are the language's own, not the key's Simplified Chinese.
        EXPECT_NE(Localization::text("裁剪范围"), QStringLiteral("裁剪范围"));

        BatchProcessSheet* sheet = openBatchSheet();
        ASSERT_TRUE(sheet);
        expectFieldsNamed(sheet);
        // The sheet is modal, so it is closed before the next form is opened.
        sheet->reject();
        settle();

        // Settings kept in a file under the test's root, so the sheet neither reads nor changes
        // the user's own. Declared before the sheet, so it is destroyed after it.
        QSettings defaults(root.filePath(QStringLiteral("compress.ini")), QSettings::IniFormat);
        // No clip.mp4 is written to Pictures; a path is enough for the sheet to lay out its
        // fields.
        auto* model = new VideoCompressModel({file(QStringLiteral("clip.mp4"))}, defaults, nullptr, {});
        VideoCompressSheet compress(model, [](const QStringList&, const std::function<void()>&) {});
        compress.show();
        settle();
        expectFieldsNamed(&compress);
        QComboBox* resolution = boxNamed(&compress, Localization::text("分辨率"));
        ASSERT_TRUE(resolution);
        // The counterpart of the label check in expectFieldsNamed: the choice is read as the
        // value, while the label is the name.
        EXPECT_EQ(valueOf(resolution), resolution->currentText());
        compress.close();

        // The adjust panel's fields exist for a reader only in this mode, so the viewer is walked
        // between entering and leaving it.
        viewer = showInViewer(QStringLiteral("a.jpg"));
        viewer->edits().enterAdjustMode();
        settle();
        expectFieldsNamed(viewer);
        viewer->edits().exitAdjustMode();
        settle();
        closeViewer();

        // Opened by the menu's command, then fetched from the registry: the preferences are a
        // separate window.
        window->commands().trigger(QStringLiteral("edit.settings"));
        settle();
        auto* preferences = qobject_cast<SettingsWindow*>(app->windows().window(QStringLiteral("settings")));
        ASSERT_TRUE(preferences);
        // The default viewer part must have finished its work before the walk, or its fields could
        // still be changing.
        preferences->defaultViewer()->waitForWork();
        settle();
        expectFieldsNamed(preferences);
        preferences->close();
        settle();

        auto* editor = openWatermarkEditorWithText();
        ASSERT_TRUE(editor);
        settle();
        expectFieldsNamed(editor);
        editor->close();
        settle();

        // What every event carried, too.
        for (const AccessibilityTest::Listener::Heard& h : listener.heard()) {
            // Joining the texts is enough, since one forbidden character anywhere makes the test
            // fail. The bars in the message only keep the parts apart for the person reading it.
            EXPECT_FALSE(holdsInvisible(h.name + h.value + h.description + h.text))
                << (h.name + QLatin1Char('|') + h.value + QLatin1Char('|') + h.text).toStdString();
        }
        // Ends this app before the next pass starts another in a different language or theme.
        app.reset();
    }
}

// A reader that stays running hears each change as it happens, and what it
// then reads is the new state: a drop-down's choice, another folder, a
// slide, the other pair, a rename field that opens.
TEST_F(ReaderHearsTest, AReaderThatStaysHearsEveryChangeAndReadsTheNewState)
{
    AccessibilityTest::Listener listener;
    startIn(SettingsManager::AppLanguage::en);

    BatchProcessSheet* sheet = openBatchSheet();
    ASSERT_TRUE(sheet);
    // Two boxes of the same sheet, given by the keys of their labels.
    for (const char* label : {"调整方式", "保存到"}) {
        SCOPED_TRACE(label);
        QComboBox* box = boxNamed(sheet, Localization::text(label));
        ASSERT_TRUE(box);
        const QString before = valueOf(box);
        box->setFocus();
        settle();
        // After the focus has settled, so that what is heard from here on comes from the Down key
        // alone.
        listener.clear();
        QTest::keyClick(box, Qt::Key_Down);
        settle();
        // The key has to change the choice, or no event would be due. This needs a box that does
        // not start on its last entry.
        ASSERT_NE(box->currentText(), before);
        // The latest such event for this box, or nothing. It must carry the row's label as name
        // and the new choice as value, so a reader hears both from the one event.
        const auto heard = listener.last(QAccessible::ValueChanged, box);
        ASSERT_TRUE(heard);
        EXPECT_EQ(heard->name, Localization::text(label));
        EXPECT_EQ(heard->value, box->currentText());
    }
    sheet->reject();
    settle();

    ThumbnailGridView* grid = shown<ThumbnailGridView>();
    ASSERT_TRUE(grid);
    listener.clear();
    state->navigateTo(trip);
    // Trip holds d.jpg alone. The count of 1 tells its list from the three photos shown before,
    // which the end of scanning could not do by itself.
    ASSERT_TRUE(waitUntil([&] { return !state->isScanning() && state->displayedImages().size() == 1; }));
    settle();
    // The grid is the same widget before and after; its name changes in place from "Pictures" to
    // "Trip".
    auto heard = listener.last(QAccessible::NameChanged, grid);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->name, QStringLiteral("Trip"));

    state->setViewMode(AppState::ViewMode::Details);
    settle();
    // The same check for the table, going the other way, from Trip back to Pictures.
    BrowserTableView* table = shown<BrowserTableView>();
    ASSERT_TRUE(table);
    listener.clear();
    open(folder, 3);
    heard = listener.last(QAccessible::NameChanged, table);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->name, QStringLiteral("Pictures"));
    state->setViewMode(AppState::ViewMode::Grid);
    settle();

    state->openCompare({file(QStringLiteral("a.jpg")), file(QStringLiteral("b.jpg"))});
    auto* compare = window->findChild<CompareView*>();
    ASSERT_TRUE(compare);
    ASSERT_TRUE(waitUntil([&] { return compare->isLoaded(); }));
    const QStringList pair{nameOf(compare->canvas(CompareView::Side::left)),
                           nameOf(compare->canvas(CompareView::Side::right))};
    // Compared as a set, because the side each photo takes is not fixed.
    ASSERT_EQ(QSet<QString>(pair.begin(), pair.end()), (QSet<QString>{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    listener.clear();
    // b.jpg belongs to both pairs, so its pane may keep its name and have nothing to announce.
    // That is why the loop below accepts a silent side.
    state->openCompare({file(QStringLiteral("c.jpg")), file(QStringLiteral("b.jpg"))});
    ASSERT_TRUE(waitUntil([&] { return compare->isLoaded(); }));
    QStringList heardNames;
    for (CompareView::Side side : {CompareView::Side::left, CompareView::Side::right}) {
        CompareCanvasView* canvas = compare->canvas(side);
        if (const auto changed = listener.last(QAccessible::NameChanged, canvas)) {
            // Where an event did come, its name must be the one the pane reads now, not a passing
            // one.
            EXPECT_EQ(changed->name, nameOf(canvas));
            heardNames << changed->name;
        }
    }
    // c.jpg is new to the comparison, so one of the panes has to announce it.
    EXPECT_TRUE(heardNames.contains(QStringLiteral("c.jpg"))) << heardNames.join(QLatin1Char(',')).toStdString();
    state->setCompareImages(std::nullopt);
    settle();

    showInViewer(QStringLiteral("a.jpg"));
    state->startSlideshow();
    ASSERT_TRUE(waitUntil([&] { return state->isSlideshowRunning(); }));
    SlideshowWindow* slideshow = slideshowWindow();
    ASSERT_TRUE(slideshow);
    // Waits until the first slide has named the window, so that the clear below drops that event
    // and the next one can only come from the Right key.
    ASSERT_TRUE(waitUntil([&] { return nameOf(slideshow).startsWith(QStringLiteral("a.jpg")); }));
    listener.clear();
    QTest::keyClick(slideshow, Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return listener.last(QAccessible::NameChanged, slideshow).has_value(); }));
    // From a.jpg, the first of three, Right leads to b.jpg, the second. The English literal checks
    // the separator too.
    EXPECT_EQ(listener.last(QAccessible::NameChanged, slideshow)->name, QStringLiteral("b.jpg, 2 / 3"));
    QTest::keyClick(slideshow, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !state->isSlideshowRunning(); }));
    settle();
    closeViewer();

    // Given the main window as parent and shown this time, unlike the prompt in the test above,
    // because the field has to take the keys.
    std::unique_ptr<QMessageBox> prompt =
        AlertPresenter::build(AlertTexts::renamePrompt(QStringLiteral("a.jpg")), window);
    QLineEdit* field = AlertPresenter::textField(*prompt);
    ASSERT_TRUE(field);
    listener.clear();
    prompt->show();
    // A field gets the application's focus only in the active window, so the prompt is made active
    // before setFocus.
    QApplication::setActiveWindow(prompt.get());
    field->setFocus();
    settle();
    heard = listener.last(QAccessible::Focus, field);
    ASSERT_TRUE(heard);
    // The focus event itself carries the question as the name and the present file name as the
    // text, so a reader learns both on landing.
    EXPECT_EQ(heard->name, QStringLiteral("Enter a new file name (with extension):"));
    EXPECT_EQ(heard->text, QStringLiteral("a.jpg"));
    prompt->reject();
    settle();
}

// A reader on a field of the information panel when the panel's file goes
// (the selection emptied, several files selected) hears the keys land on the
// content by its name, never on a part of the panel without one; another
// file with the same rows leaves them on the field. In each theme, in
// English and Traditional Chinese.
TEST_F(ReaderHearsTest, ThePanelLosingItsFileUnderTheKeysGivesThemToANamedPlace)
{
    // Eight passes, each with its own app: two languages by four themes.
    for (SettingsManager::AppLanguage language : {SettingsManager::AppLanguage::en, SettingsManager::AppLanguage::zhHant}) {
        for (ThemeKind theme : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay}) {
            AccessibilityTest::Listener listener;
            startIn(language, theme);
            SCOPED_TRACE(Localization::interfaceLanguage().toStdString() + " " + std::to_string(int(theme)));
            ThumbnailGridView* grid = shown<ThumbnailGridView>();
            ASSERT_TRUE(grid);
            // What is selected after a.jpg in each of the two cases. Neither leaves the panel a
            // single file to show.
            const struct {
                const char* change;
                QStringList selected;
            } changes[] = {
                {"emptied", {}},
                {"two selected", {QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}},
            };
            for (const auto& change : changes) {
                SCOPED_TRACE(change.change);
                // Puts the keys back on the panel for each case, since the case before moved them
                // to the grid.
                ASSERT_TRUE(focusPanelField(QStringLiteral("a.jpg")));
                listener.clear();
                QSet<QString> selection;
                for (const QString& name : change.selected)
                    selection << file(name);
                state->setSelection(selection);
                // With nothing selected no photo is focused either; otherwise the first one
                // listed, b.jpg, is.
                state->setFocusedID(change.selected.isEmpty() ? std::nullopt : std::optional(file(change.selected.first())));
                settle();
                // Other kinds of event may come as well; only where the focus went matters here.
                QList<AccessibilityTest::Listener::Heard> focused;
                for (const AccessibilityTest::Listener::Heard& h : listener.heard()) {
                    if (h.type == QAccessible::Focus)
                        focused << h;
                }
                // The grid, then its item when it has one: a reader ends on
                // the item.
                for (qsizetype i = 0; i < focused.size(); ++i) {
                    // Checked for every focus event, not just the last: a reader would speak a
                    // nameless stop on the way too. An event for a photo in the grid also has the
                    // grid as its object.
                    EXPECT_FALSE(focused[i].name.isEmpty()) << "focus " << i + 1 << " of " << focused.size();
                    EXPECT_EQ(focused[i].object, grid) << "focus " << i + 1 << " of " << focused.size();
                }
                // Comes before last() below, which must not be called on an empty list.
                ASSERT_FALSE(focused.isEmpty());
                // Emptied, the reader ends on the folder, "Pictures"; with b.jpg and c.jpg
                // selected, on the focused item, "b.jpg".
                EXPECT_EQ(focused.last().name,
                          change.selected.isEmpty() ? QStringLiteral("Pictures") : change.selected.first());
                EXPECT_EQ(QApplication::focusWidget(), grid);
            }

            QTextEdit* field = focusPanelField(QStringLiteral("a.jpg"));
            ASSERT_TRUE(field);
            listener.clear();
            // The counter-case: b.jpg has the same rows as a.jpg, so the very same field must keep
            // the keys and no new focus may be announced for it.
            state->setSelection({file(QStringLiteral("b.jpg"))});
            state->setFocusedID(file(QStringLiteral("b.jpg")));
            settle();
            EXPECT_EQ(QApplication::focusWidget(), field);
            EXPECT_FALSE(listener.last(QAccessible::Focus, field));
            app.reset();
        }
    }
}

// A drop-down a reader first hears when Tab reaches it is named by its form
// row's label, though it was filled (and its choice announced, name and all)
// before the row labelled it. In English and Traditional Chinese.
TEST_F(ReaderHearsTest, TheCompressionSheetsBoxesAreNamedWhenTabFirstReachesThem)
{
    for (SettingsManager::AppLanguage language : {SettingsManager::AppLanguage::en, SettingsManager::AppLanguage::zhHant}) {
        AccessibilityTest::Listener listener;
        startIn(language);
        SCOPED_TRACE(Localization::interfaceLanguage().toStdString());
        QSettings defaults(root.filePath(QStringLiteral("compress.ini")), QSettings::IniFormat);
        auto* model = new VideoCompressModel({file(QStringLiteral("clip.mp4"))}, defaults, nullptr, {});
        VideoCompressSheet compress(model, [](const QStringList&, const std::function<void()>&) {});
        compress.show();
        QApplication::setActiveWindow(&compress);
        settle();
        // Already in the pass's language, since the boxes are found by these names and the names
        // heard are compared with them.
        const QStringList labels{Localization::text("分辨率"), Localization::text("编码"), Localization::text("视频码率")};
        // Used both to recognise the boxes in focus events and to know when all three have been
        // reached.
        QSet<QComboBox*> boxes;
        for (const QString& label : labels) {
            QComboBox* box = boxNamed(&compress, label);
            ASSERT_TRUE(box) << label.toStdString();
            boxes << box;
        }
        // The fault's setting: the codec's choice was made before its row
        // labelled it. A reader heard it with the name it had then, none,
        // unless the sheet was still being built: then it heard nothing.
        QComboBox* codec = boxNamed(&compress, labels[1]);
        // `named` picks the kind sought: with true it finds a value event of the codec box that
        // carried a name, with false one that did not.
        const auto codecValues = [&](bool named) {
            return std::any_of(listener.heard().begin(), listener.heard().end(), [&](const auto& h) {
                return h.type == QAccessible::ValueChanged && h.object == codec && h.name.isEmpty() != named;
            });
        };
        EXPECT_FALSE(codec->currentText().isEmpty());
        // Makes sure the test still tests something: had the codec already been announced with its
        // label, the order of filling before labelling would no longer be the one at issue.
        EXPECT_FALSE(codecValues(true)) << "the fault's setting is gone: the codec was labelled first";
        // Drops what was heard during building, so the names collected below come from Tab.
        listener.clear();
        QHash<QObject*, QString> heardAtFocus;
        // Stops when all three boxes have been heard, or after 12 presses, so a box out of Tab's
        // reach ends in a failure and not in an endless loop.
        for (int tab = 0; tab < 12 && heardAtFocus.size() < boxes.size(); ++tab) {
            // With nothing focused yet, the sheet itself gets the first Tab.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &compress, Qt::Key_Tab);
            settle();
            for (const AccessibilityTest::Listener::Heard& h : listener.heard()) {
                // The cast pointer is only looked up in the set, not dereferenced, so it does not
                // matter that other objects are not drop-downs. The list is not cleared between
                // presses; the contains test keeps the name heard the first time.
                if (h.type == QAccessible::Focus && boxes.contains(static_cast<QComboBox*>(h.object))
                    && !heardAtFocus.contains(h.object))
                    heardAtFocus.insert(h.object, h.name);
            }
        }
        for (const QString& label : labels) {
            SCOPED_TRACE(label.toStdString());
            QComboBox* box = boxNamed(&compress, label);
            ASSERT_TRUE(heardAtFocus.contains(box));
            EXPECT_EQ(heardAtFocus.value(box), label);
            // A reader can put the keys on it too.
            QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(box)->actionInterface();
            ASSERT_TRUE(actions);
            EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::setFocusAction()));
            // The action must really move the keys, not merely be listed.
            actions->doAction(QAccessibleActionInterface::setFocusAction());
            EXPECT_EQ(QApplication::focusWidget(), box);
        }
        compress.close();
        app.reset();
    }
}

// A slider reads the value its label shows (85 for "85%", 0.01 for "+0.01"),
// with that label as its text, and one arrow or page key makes a change the
// label shows, which a reader hears with its new value.
TEST_F(ReaderHearsTest, ASliderReadsWhatItShowsAndIsHeardAtEachKey)
{
    AccessibilityTest::Listener listener;
    startIn(SettingsManager::AppLanguage::en);
    // An ASSERT in here leaves the lambda, not the test: a missing slider is recorded and the
    // caller goes on to the next. The slider is checked before `shown` is first called, so `shown`
    // may use it freely.
    const auto heardAtEachKey = [&](QSlider* slider, const std::function<QString()>& shown) {
        ASSERT_TRUE(slider);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(slider);
        // The value interface gives the number, the text interface the label's wording; a reader
        // may use either.
        ASSERT_TRUE(iface && iface->valueInterface() && iface->textInterface());
        EXPECT_EQ(iface->text(QAccessible::Value), shown());
        // Compared with the number in the label, not with the slider's own position, whose scale
        // can differ: a label of "+0.01" must read 0.01.
        EXPECT_EQ(iface->valueInterface()->currentValue().toDouble(), numberIn(shown()));
        slider->setFocus(Qt::TabFocusReason);
        // Down a step, down a step, down a page, up a step, up a page. With equal steps both ways
        // it ends one step below the start and never above it, so a slider that starts at its
        // maximum passes, while one at its minimum would fail on the first key.
        for (Qt::Key key : {Qt::Key_Left, Qt::Key_Left, Qt::Key_PageDown, Qt::Key_Right, Qt::Key_PageUp}) {
            SCOPED_TRACE(QKeySequence(key).toString().toStdString());
            const QString before = shown();
            // Cleared for each key, so an event left over from the key before can't stand in for
            // this one.
            listener.clear();
            QTest::keyClick(slider, key);
            settle();
            // A step too small to change the label would leave a reader with nothing new to hear,
            // so it counts as a failure.
            EXPECT_NE(shown(), before);
            const auto heard = listener.last(QAccessible::ValueChanged, slider);
            ASSERT_TRUE(heard);
            EXPECT_EQ(heard->value, shown());
            EXPECT_EQ(heard->number.toDouble(), numberIn(shown())) << shown().toStdString();
            // From 0 to -1 is the whole text.
            EXPECT_EQ(iface->textInterface()->text(0, -1), shown());
        }
    };

    BatchProcessSheet* sheet = openBatchSheet();
    ASSERT_TRUE(sheet);
    // Switches on the batch adjustments, so that their sliders can take keys below. A click
    // toggles, so this relies on the box starting unchecked.
    for (QCheckBox* box : sheet->findChildren<QCheckBox*>()) {
        if (box->text() == Localization::text("批量调整（旋转、翻转、色彩、锐化 / 模糊）"))
            box->click();
    }
    settle();
    for (const char* label : {"质量", "红", "色相"}) {
        // The prefix tells the surfaces apart in a failure, since "红" and "色相" occur in the viewer
        // as well.
        SCOPED_TRACE(std::string("batch ") + label);
        QSlider* slider = namedIn<QSlider>(sheet, Localization::text(label));
        heardAtEachKey(slider, [slider] { return besideSlider(slider); });
    }
    sheet->reject();
    settle();

    ImageViewerView* viewer = showInViewer(QStringLiteral("a.jpg"));
    ASSERT_TRUE(viewer);
    // The sheet was the active window until now; the main one must be active for the panel's
    // sliders to take the keys.
    QApplication::setActiveWindow(window);
    viewer->edits().enterAdjustMode();
    settle();
    auto* panel = viewer->findChild<AdjustPanelView*>();
    ASSERT_TRUE(panel);
    // The panel gives its sliders and their shown values by name, so the row's layout is not
    // relied on as it is for the sheet.
    for (const char* label : {"亮度", "红", "色相", "伽马"}) {
        SCOPED_TRACE(std::string("viewer ") + label);
        const QString name = Localization::text(label);
        heardAtEachKey(panel->slider(name), [panel, name] { return panel->valueText(name); });
    }
    viewer->edits().exitAdjustMode();
    settle();
    closeViewer();

    auto* editor = openWatermarkEditorWithText();
    ASSERT_TRUE(editor);
    QApplication::setActiveWindow(editor);
    settle();
    // Both are present because the helper has added a text mark; the value is read from the label
    // in the slider's row again.
    for (const char* label : {"透明度", "字号"}) {
        SCOPED_TRACE(std::string("watermark ") + label);
        QSlider* slider = namedIn<QSlider>(editor, Localization::text(label));
        heardAtEachKey(slider, [slider] { return besideSlider(slider); });
    }
    editor->close();
    settle();
}

// A disabled edit button keeps the edit's name and its description says why
// for the file shown: the RAW and GIF sentence only for those, none where it
// would repeat the name; a reader that stays hears the description change
// with the file. Under a video the photo's bar is hidden and tells nothing.
TEST_F(ReaderHearsTest, AnEditButtonsDescriptionSaysWhyForTheFileShownAndIsHeardWhenItChanges)
{
    AccessibilityTest::Listener listener;
    startIn(SettingsManager::AppLanguage::zhHant);
    // A folder of its own, because the checks need a video, a RAW file and a photo side by side.
    const QString mixed = root.filePath(QStringLiteral("Mixed"));
    QDir().mkpath(mixed);
    for (const char* name : {"clip.mp4", "shot.dng"}) {
        QFile f(mixed + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Plain text: the file's kind can come from its extension alone, and neither file can
        // really be decoded.
        f.write("not a picture");
    }
    writePhoto(mixed + QStringLiteral("/photo.jpg"));
    open(mixed, 3);

    // The order matters: from a video to a RAW file, from there to a photo, and back to a video,
    // so the descriptions are heard both appearing and going away, and the bar is seen hiding
    // again after having been shown.
    const struct {
        const char* file;
        const char* crop; // null: the bar is hidden
        const char* markup;
    } shown[] = {
        {"clip.mp4", nullptr, nullptr},
        {"shot.dng", "RAW、GIF 不支持裁剪", "RAW、GIF 不支持标注"},
        {"photo.jpg", "裁剪", "标注（箭头 / 矩形 / 椭圆 / 画笔 / 文字）"},
        {"clip.mp4", nullptr, nullptr},
    };
    for (const auto& s : shown) {
        SCOPED_TRACE(s.file);
        // Cleared before opening, so that the events belong to this file.
        listener.clear();
        state->openViewer(recordOf(QString::fromLatin1(s.file)));
        if (!s.crop) {
            ImageViewerView* viewer = nullptr;
            ASSERT_TRUE(waitUntil([&] {
                viewer = window->findChild<ImageViewerView*>();
                // Not a real video: the player may give up before it shows.
                return viewer && viewer->isVisible()
                       && (viewer->videoPlayer()->isVisible() || viewer->videoFailure()->isVisible());
            }));
            settle();
            EXPECT_FALSE(viewer->toolbar()->isVisible());
            for (const char* name : {"裁剪", "标注（箭头 / 矩形 / 椭圆 / 画笔 / 文字）"}) {
                QToolButton* button = viewer->toolbar()->button(Localization::text(name));
                ASSERT_TRUE(button) << name;
                // The buttons still exist under a video, but as they are hidden, no change of
                // their description may be announced.
                EXPECT_FALSE(listener.last(QAccessible::DescriptionChanged, button)) << name;
            }
            continue;
        }
        ImageViewerView* viewer = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // Fetched anew on each poll, as the viewer may not exist yet. The widget's own
            // description property is the sign that the bar has caught up with the file.
            viewer = window->findChild<ImageViewerView*>();
            QToolButton* crop = viewer ? viewer->toolbar()->button(Localization::text("裁剪")) : nullptr;
            return crop && crop->accessibleDescription() == Localization::text(s.crop);
        }));
        settle();
        const struct {
            const char* name;
            const char* why;
        } buttons[] = {{"裁剪", s.crop}, {"标注（箭头 / 矩形 / 椭圆 / 画笔 / 文字）", s.markup}};
        for (const auto& b : buttons) {
            QToolButton* button = viewer->toolbar()->button(Localization::text(b.name));
            ASSERT_TRUE(button) << b.name;
            EXPECT_EQ(nameOf(button), Localization::text(b.name));
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
            // A description that only repeats the name is left out.
            const QString why = qstrcmp(b.why, b.name) == 0 ? QString() : Localization::text(b.why);
            // The interface, not the property waited for above. For photo.jpg the property holds
            // the button's own name, and the reader must get an empty description; for shot.dng
            // both hold the sentence.
            EXPECT_EQ(iface->text(QAccessible::Description), why);
            const auto heard = listener.last(QAccessible::DescriptionChanged, button);
            // Due for the photo too: going from the RAW sentence to nothing is a change a reader
            // has to hear.
            ASSERT_TRUE(heard) << b.name;
            EXPECT_EQ(heard->description, why);
        }
    }
    // The words are Traditional Chinese, not the key.
    EXPECT_EQ(Localization::text("视频不支持裁剪"), QStringLiteral("影片不支援裁切"));
    closeViewer();
}

// Each control reads as the role it behaves as, with its state: the view
// modes' segments as one checked choice of three (in the looks that show
// segments), the markup tools as radio buttons that the arrows choose among,
// the preferences' steppers as spin boxes with their value; Tab into a
// choice lands on its chosen member.
TEST_F(ReaderHearsTest, EachControlReadsAsTheRoleAndStateItBehavesAs)
{
    // `segments` says whether the look shows the view modes as segments; it decides below between
    // three buttons and none.
    const struct {
        ThemeKind look;
        bool segments;
    } looks[] = {{ThemeKind::classic, false}, {ThemeKind::aurora, true}, {ThemeKind::pop, false}, {ThemeKind::clay, true}};
    for (const auto& look : looks) {
        AccessibilityTest::Listener listener;
        startIn(SettingsManager::AppLanguage::en, look.look);
        SCOPED_TRACE(int(look.look));

        const struct {
            AppState::ViewMode mode;
            const char* name;
        } modes[] = {{AppState::ViewMode::Grid, "大图标"}, {AppState::ViewMode::List, "列表"}, {AppState::ViewMode::Details, "详细信息"}};
        // Two modes in turn, so that the check mark is seen to move and not just to sit on one
        // segment.
        for (AppState::ViewMode chosen : {AppState::ViewMode::Grid, AppState::ViewMode::Details}) {
            state->setViewMode(chosen);
            settle();
            int segments = 0;
            for (const auto& m : modes) {
                for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
                    if (!b->isVisible() || b->accessibleName() != Localization::text(m.name))
                        continue;
                    // Counted over all modes, so the total shows that each look has its full group
                    // or none of it.
                    ++segments;
                    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(b);
                    EXPECT_EQ(iface->role(), QAccessible::RadioButton) << m.name;
                    EXPECT_TRUE(iface->state().checkable) << m.name;
                    EXPECT_EQ(bool(iface->state().checked), m.mode == chosen) << m.name;
                    // Only the chosen segment takes Tab, so the group is a single stop; the others
                    // are left to the arrows.
                    EXPECT_EQ(bool(b->focusPolicy() & Qt::TabFocus), m.mode == chosen) << "one Tab stop: " << m.name;
                }
            }
            // Also keeps the loop honest: without the count, a look whose segments had vanished
            // would pass with nothing checked.
            EXPECT_EQ(segments, look.segments ? 3 : 0);
        }
        state->setViewMode(AppState::ViewMode::Grid);
        settle();

        ImageViewerView* viewer = showInViewer(QStringLiteral("a.jpg"));
        ASSERT_TRUE(viewer);
        QApplication::setActiveWindow(window);
        viewer->edits().enterMarkupMode();
        settle();
        QList<QToolButton*> tools;
        // Outer loop over the tools, inner over the buttons, so `tools` follows the enumeration's
        // order and an index means the same tool in both.
        for (MarkupTool tool : EnumCases<MarkupTool>::all) {
            for (QToolButton* b : viewer->markupBar()->findChildren<QToolButton*>()) {
                if (b->isVisible() && b->accessibleName() == title(tool))
                    tools << b;
            }
        }
        // Catches a tool without a visible button as well as a title borne by two, either of which
        // would shift the indices used below.
        ASSERT_EQ(tools.size(), qsizetype(EnumCases<MarkupTool>::all.size()));
        const auto& all = EnumCases<MarkupTool>::all;
        // If the tool in use were not in the list, this would equal the list's size and the bound
        // check below would stop the test.
        const qsizetype current = std::find(all.begin(), all.end(), viewer->canvasState().markupTool()) - all.begin();
        for (qsizetype i = 0; i < tools.size(); ++i) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(tools[i]);
            EXPECT_EQ(iface->role(), QAccessible::RadioButton);
            EXPECT_EQ(bool(iface->state().checked), i == current);
        }
        // Right needs a tool to go to, so the one in use must not be the last.
        ASSERT_LT(current + 1, tools.size());
        tools[current]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tools[current], Qt::Key_Right);
        settle();
        // Right does two things at once: it chooses the next tool and takes the keys along to its
        // button, so the reader stands on what is chosen.
        EXPECT_EQ(viewer->canvasState().markupTool(), EnumCases<MarkupTool>::all[size_t(current + 1)]);
        EXPECT_EQ(QApplication::focusWidget(), tools[current + 1]);
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(tools[current + 1])->state().checked);
        viewer->edits().exitMarkupMode();
        settle();
        closeViewer();

        // Fixed before the preferences open, so that the segment Tab has to land on further down
        // is known.
        settings->setAppearanceMode(AppearanceMode::light);
        window->commands().trigger(QStringLiteral("edit.settings"));
        settle();
        auto* preferences = qobject_cast<SettingsWindow*>(app->windows().window(QStringLiteral("settings")));
        ASSERT_TRUE(preferences);
        QApplication::setActiveWindow(preferences);
        settle();
        for (QWidget* stepper : {static_cast<QWidget*>(preferences->thresholdField()),
                                 static_cast<QWidget*>(preferences->intervalStepper())}) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(stepper);
            EXPECT_EQ(iface->role(), QAccessible::SpinBox);
            ASSERT_TRUE(iface->valueInterface());
            const double before = iface->valueInterface()->currentValue().toDouble();
            // The text may carry a unit; the number in it has to be the one the value interface
            // reports.
            EXPECT_EQ(numberIn(iface->text(QAccessible::Value)), before) << iface->text(QAccessible::Value).toStdString();
            listener.clear();
            stepper->setFocus(Qt::TabFocusReason);
            // Must raise the value, so the stepper may not start at its maximum.
            QTest::keyClick(stepper, Qt::Key_Up);
            settle();
            const auto heard = listener.last(QAccessible::ValueChanged, stepper);
            ASSERT_TRUE(heard);
            EXPECT_GT(heard->number.toDouble(), before);
            // Text and number of the same event agree, whichever of the two a reader speaks.
            EXPECT_EQ(numberIn(heard->value), heard->number.toDouble());
        }
        QComboBox* theme = namedIn<QComboBox>(preferences, Localization::text("主题"));
        ASSERT_TRUE(theme);
        theme->setFocus(Qt::TabFocusReason);
        // Walks on from the theme box until a segment has the keys, at most six presses; if none
        // was reached, the cast below gives null and the assertion fails.
        for (int tab = 0; tab < 6 && !qobject_cast<SegmentButton*>(QApplication::focusWidget()); ++tab)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* landed = qobject_cast<SegmentButton*>(QApplication::focusWidget());
        ASSERT_TRUE(landed);
        // Tab lands on the chosen segment, light as set above, not simply on the first of the
        // group.
        EXPECT_EQ(landed->text(), LumvexTheme::title(AppearanceMode::light));
        EXPECT_TRUE(landed->isChecked());
        QTest::keyClick(landed, Qt::Key_Tab);
        EXPECT_FALSE(qobject_cast<SegmentButton*>(QApplication::focusWidget())) << "one Tab stop for the group";
        preferences->close();
        settle();
        app.reset();
    }
}

namespace {

// One stop as text for failure messages: class and name, then what was wrong with it. A hidden
// button reads like: QToolButton "Crop" hidden without the keys. An event without an object shows
// "?".
QString describe(const AccessibilityTest::Listener::Heard& h)
{
    const QString kind = h.object ? QString::fromLatin1(h.object->metaObject()->className()) : QStringLiteral("?");
    return kind + QStringLiteral(" \"") + h.name + QStringLiteral("\"") + (h.shown ? QString() : QStringLiteral(" hidden"))
           + (h.hadKeys ? QString() : QStringLiteral(" without the keys"));
}

// Copies, in the order heard, so the result stays valid when the listener is cleared.
QList<AccessibilityTest::Listener::Heard> focusEvents(const AccessibilityTest::Listener& listener)
{
    QList<AccessibilityTest::Listener::Heard> focus;
    std::copy_if(listener.heard().cbegin(), listener.heard().cend(), std::back_inserter(focus),
                 [](const AccessibilityTest::Listener::Heard& h) { return h.type == QAccessible::Focus; });
    return focus;
}

// The whole way the focus took, in one line, so that a failure shows which stop was the extra one.
QString focusTrail(const AccessibilityTest::Listener& listener)
{
    QStringList trail;
    for (const AccessibilityTest::Listener::Heard& h : focusEvents(listener))
        trail << describe(h);
    return trail.join(QStringLiteral(" → "));
}

// Every focus event a reader heard came from a control on screen that had
// the keys.
void expectFocusOnlyWhereTheKeysAre(const AccessibilityTest::Listener& listener)
{
    // Says nothing about a listener without focus events: a test that needs one has to ask for it
    // separately.
    for (const AccessibilityTest::Listener::Heard& h : focusEvents(listener))
        EXPECT_TRUE(h.shown && h.hadKeys) << describe(h).toStdString();
}

// Journeys made from the keyboard, starting with the keys on the grid. Its helpers wait until the
// keys are inside what they opened, not just until it is visible; a test that cleared its listener
// earlier would otherwise count the opening's focus events as the closing's.
class FocusTrailTest : public ReaderHearsTest {
protected:
    // Whatever took the keys from focusBrowser. Null if nothing did, so tests that depend on it
    // assert it first.
    QWidget* grid = nullptr;

    // Goes to whatever has the keys, as a real key press would, so something must be focused when
    // it is called.
    static void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
    }

    // The window in `theme` with the keys on the grid's first photo.
    void startWithTheGrid(ThemeKind theme)
    {
        startIn(SettingsManager::AppLanguage::en, theme);
        state->setSelection({file(QStringLiteral("a.jpg"))});
        state->setFocusedID(file(QStringLiteral("a.jpg")));
        // Before focusBrowser, since the keys go to a widget only in the active window.
        QApplication::setActiveWindow(window);
        window->content()->focusBrowser();
        settle();
        grid = QApplication::focusWidget();
    }

    void openViewerByKey()
    {
        // Return acts on the focused photo, so a.jpg is the one opened unless the caller has moved
        // on.
        key(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] {
            QWidget* v = window->content()->panes().viewer;
            // Three conditions: visible, the keys within it, and loading over. The cast comes
            // last, after the null check.
            return v && v->isVisible() && v->isAncestorOf(QApplication::focusWidget())
                   && !qobject_cast<ImageViewerView*>(v)->canvasState().isLoading();
        }));
        settle();
    }

    // The viewer's button that opens a mode, pressed from the keyboard.
    QWidget* enterModeByKey(const char* buttonName)
    {
        // Returns the button and not just success, because that is where the keys are expected to
        // return when the mode is left.
        auto* viewer = qobject_cast<ImageViewerView*>(window->content()->panes().viewer);
        QAbstractButton* button = viewer ? viewer->toolbar()->button(Localization::text(buttonName)) : nullptr;
        if (!button)
            return nullptr;
        const bool entered = waitUntil([&] {
            // Space is pressed again on later polls until the mode is on, as the button may not be
            // ready the first time. Checking that no edit is running keeps a second press from
            // acting on a mode already entered.
            if (button->isVisible() && button->isEnabled() && !state->isEditingImage()) {
                button->setFocus(Qt::TabFocusReason);
                key(Qt::Key_Space);
            }
            return state->isEditingImage();
        });
        settle();
        return entered ? button : nullptr;
    }

    // The first two photos chosen and compared through Image › Compare.
    bool compareTheFirstTwo()
    {
        state->setSelection({file(QStringLiteral("a.jpg")), file(QStringLiteral("b.jpg"))});
        settle();
        window->action(QStringLiteral("image.compare"))->trigger();
        // Shown, with the keys inside it (they wait on the grid for a few
        // turns while the panes change).
        const bool shown = waitUntil([&] {
            auto* compare = qobject_cast<CompareView*>(window->content()->panes().compare);
            return compare && compare->isVisible() && compare->isLoaded()
                   && compare->isAncestorOf(QApplication::focusWidget());
        });
        settle();
        return shown;
    }

    // Waits for a modal widget of this type; one of another type gives null and the wait goes on.
    // It is then made active, so that key() reaches a control inside it.
    template <typename Sheet>
    Sheet* sheetShown()
    {
        Sheet* sheet = nullptr;
        if (!waitUntil([&] { return (sheet = qobject_cast<Sheet*>(QApplication::activeModalWidget())) != nullptr; }))
            return nullptr;
        QApplication::setActiveWindow(sheet);
        settle();
        return sheet;
    }
};

} // namespace

// Whatever closes — an edit mode, the comparison, the viewer, a sheet — a
// reader hears the keys land where they go and nowhere on the way: no
// control the hidden part handed them to, no window button, no view behind.
// In each look.
TEST_F(FocusTrailTest, EachCloseIsHeardOnlyWhereItLands)
{
    // What is closed, which also decides how it is opened and where the keys must end.
    enum class Close { crop, adjust, markup, compare, viewer, batchSheet, compressSheet };
    const struct {
        const char* name;
        Close close;
    } closes[] = {
        {"crop, Escape", Close::crop},
        {"adjust, Escape", Close::adjust},
        {"markup, Escape", Close::markup},
        {"comparison, Escape", Close::compare},
        {"viewer, Escape", Close::viewer},
        {"batch sheet, Escape", Close::batchSheet},
        {"compression sheet, Escape", Close::compressSheet},
    };
    for (ThemeKind theme : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay}) {
        const QString clip = trip + QStringLiteral("/clip.mp4");
        for (const auto& c : closes) {
            SCOPED_TRACE(rawValue(theme).toStdString() + ": " + c.name);
            AccessibilityTest::Listener listener;
            startWithTheGrid(theme);
            ASSERT_TRUE(grid);
            // The comparison, the viewer and the sheets were all reached from the grid, so the
            // keys go back there. The edit modes replace this with the button that opened them.
            QWidget* destination = grid;
            // Says from the state that the part is gone; set for each case, as each has its own
            // flag.
            std::function<bool()> closed;
            switch (c.close) {
            case Close::crop:
            case Close::adjust:
            case Close::markup: {
                openViewerByKey();
                const char* button = c.close == Close::crop     ? "裁剪"
                                     : c.close == Close::adjust ? "旋转 / 亮度 / 对比度 / 饱和度（A）"
                                                                : "标注（箭头 / 矩形 / 椭圆 / 画笔 / 文字）";
                // The mode is entered from the button, so Escape has to give the keys back to that
                // very button in the viewer, not to the grid.
                destination = enterModeByKey(button);
                ASSERT_TRUE(destination);
                closed = [&] { return !state->isEditingImage(); };
                break;
            }
            case Close::compare:
                ASSERT_TRUE(compareTheFirstTwo());
                closed = [&] { return !state->compareImages(); };
                break;
            case Close::viewer:
                openViewerByKey();
                closed = [&] { return !state->viewerImage(); };
                break;
            case Close::batchSheet:
                state->openBatchSheet({file(QStringLiteral("a.jpg"))}, false);
                ASSERT_TRUE(sheetShown<BatchProcessSheet>());
                closed = [&] { return !state->isBatchSheetPresented(); };
                break;
            case Close::compressSheet:
                writePhoto(clip);
                state->openVideoCompressSheet({clip});
                ASSERT_TRUE(sheetShown<VideoCompressSheet>());
                closed = [&] { return !state->isVideoCompressSheetPresented(); };
                break;
            }
            // Everything heard while opening is dropped; from here on only the close is judged.
            listener.clear();
            key(Qt::Key_Escape);
            ASSERT_TRUE(waitUntil(closed));
            // What the window manager does for the window a sheet leaves.
            QApplication::setActiveWindow(window);
            // The state can change before the keys arrive, so their arrival is waited for
            // separately. The settle after it lets any late stray event be recorded as well.
            ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == destination; }))
                << "the keys are on " << QApplication::focusWidget()->metaObject()->className();
            settle();
            const QString trail = focusTrail(listener);
            // Silence is a failure too: the loop below would pass on an empty list, yet the reader
            // would not know where it is.
            EXPECT_FALSE(focusEvents(listener).isEmpty());
            for (const AccessibilityTest::Listener::Heard& h : focusEvents(listener))
                EXPECT_EQ(h.object, destination) << trail.toStdString();
            expectFocusOnlyWhereTheKeysAre(listener);
            app.reset();
        }
    }
}

// A view that is hidden or does not have the keys sends no focus event: the
// details table behind the viewer while Right steps on (in each look), the
// table a view button shows while the keys stay on the button (in the looks
// with such buttons: Aurora, Clay).
TEST_F(FocusTrailTest, AViewWithoutTheKeysSendsNoFocusEvent)
{
    for (ThemeKind theme : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        AccessibilityTest::Listener listener;
        startWithTheGrid(theme);
        state->setViewMode(AppState::ViewMode::Details);
        settle();
        BrowserTableView* table = shown<BrowserTableView>();
        ASSERT_TRUE(table);
        // The viewer is opened from the table, so the table is the view left behind it, and its
        // current row may follow the photo as Right steps on.
        table->setFocus(Qt::TabFocusReason);
        settle();
        openViewerByKey();
        listener.clear();
        // From a.jpg to b.jpg and then to c.jpg, each waited for by name, so that the second key
        // is not sent before the first has taken effect.
        key(Qt::Key_Right);
        ASSERT_TRUE(waitUntil([&] { return state->viewerImage() && state->viewerImage()->filename == QStringLiteral("b.jpg"); }));
        key(Qt::Key_Right);
        ASSERT_TRUE(waitUntil([&] { return state->viewerImage() && state->viewerImage()->filename == QStringLiteral("c.jpg"); }));
        settle();
        // No focus event at all would be fine here. What is ruled out is one from a view that is
        // hidden or without the keys.
        expectFocusOnlyWhereTheKeysAre(listener);
        app.reset();
    }
    for (ThemeKind theme : {ThemeKind::aurora, ThemeKind::clay}) {
        SCOPED_TRACE(rawValue(theme).toStdString() + ": the list button");
        AccessibilityTest::Listener listener;
        startWithTheGrid(theme);
        // The button is found by its accessible name in the current language; hidden ones of the
        // same name are passed over.
        QAbstractButton* list = nullptr;
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (b->isVisible() && nameOf(b) == Localization::text("列表"))
                list = b;
        }
        ASSERT_TRUE(list);
        list->setFocus(Qt::TabFocusReason);
        settle();
        listener.clear();
        // Space switches the view but leaves the keys on the button, so the list that appears has
        // no right to a focus event.
        key(Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] { return state->viewMode() == AppState::ViewMode::List; }));
        settle();
        expectFocusOnlyWhereTheKeysAre(listener);
        app.reset();
    }
}

// Ctrl+Shift+F with the comparison open says in the status line why it does
// nothing; once the comparison is left with its two photos still chosen it
// starts the slideshow of those two, as Image › Slideshow does. In each look.
TEST_F(FocusTrailTest, TheSlideshowKeySaysWhyItWaitsThenStartsAfterTheComparison)
{
    for (ThemeKind theme : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        startWithTheGrid(theme);
        // Leaves a.jpg and b.jpg selected, which the second half of the test depends on.
        ASSERT_TRUE(compareTheFirstTwo());
        key(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(waitUntil([&] { return state->statusMessage().has_value(); }));
        // The full English sentence, so the reason and the way out are both checked.
        EXPECT_EQ(*state->statusMessage(),
                  QStringLiteral("\"Slideshow\" isn't available now: two images are being compared; press Esc to leave the comparison first"));
        EXPECT_FALSE(state->isSlideshowRunning());

        key(Qt::Key_Escape);
        // Waits for the keys to be back on the grid, as the next shortcut goes to whatever has
        // them.
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == grid; }));
        settle();
        key(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(waitUntil([&] { return state->isSlideshowRunning(); }));
        SlideshowWindow* slideshow = slideshowWindow();
        ASSERT_TRUE(slideshow);
        // Two slides, where the folder has three photos: the total at the end of the name shows
        // that the slideshow took the selection.
        ASSERT_TRUE(waitUntil([&] { return nameOf(slideshow).endsWith(QStringLiteral("/ 2")); })) << nameOf(slideshow).toStdString();
        QTest::keyClick(slideshow, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !state->isSlideshowRunning(); }));
        settle();
        app.reset();
    }
}

// Tab never lands on a nameless filler, and the information panel's
// scrolling details, a stop so the keys can scroll them, read as the panel
// by its name. In each look, the panel shown with a photo's details.
TEST_F(FocusTrailTest, TabLandsOnNoFillerAndThePanelReadsAsAPanel)
{
    for (ThemeKind theme : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        startWithTheGrid(theme);
        state->setInfoPanelVisible(true);
        settle();
        // The panel is looked for by its own name, so this also proves that the scrolling area is
        // named before Tab is used.
        ASSERT_TRUE(waitUntil([&] {
            for (QScrollArea* area : window->findChildren<QScrollArea*>()) {
                if (area->isVisible() && nameOf(area) == Localization::text("信息"))
                    return true;
            }
            return false;
        }));
        QApplication::setActiveWindow(window);
        grid->setFocus(Qt::TabFocusReason);
        settle();
        // The role at each stop on the panel's scrolling area; an entry is added each time Tab
        // reaches it.
        QList<QAccessible::Role> panels;
        QStringList stops;
        // One round, from the grid back to the grid. The limit of 80 ends a round that never
        // closes, and the check after the loop then fails.
        for (int i = 0; i < 80; ++i) {
            key(Qt::Key_Tab);
            QWidget* at = QApplication::focusWidget();
            if (at == grid)
                break;
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(at);
            ASSERT_TRUE(iface);
            const QString name = iface->text(QAccessible::Name);
            stops << QString::fromLatin1(at->metaObject()->className()) + QLatin1Char(' ') + name;
            // A plain container (Client) with no name is the filler meant here. The stops so far
            // are in the message, so the place where it sits can be found.
            EXPECT_FALSE(iface->role() == QAccessible::Client && name.isEmpty()) << stops.join(QStringLiteral(" → ")).toStdString();
            if (qobject_cast<QScrollArea*>(at) && name == Localization::text("信息"))
                panels << iface->role();
        }
        EXPECT_EQ(QApplication::focusWidget(), grid) << stops.join(QStringLiteral(" → ")).toStdString();
        // Exactly one entry: the panel is reached, reached once in the round, and reads as a pane.
        // An empty list would mean that Tab passes it by.
        EXPECT_EQ(panels, QList<QAccessible::Role>{QAccessible::Pane}) << stops.join(QStringLiteral(" → ")).toStdString();
        app.reset();
    }
}
