/*
 * Drives the application's main window in its Classic and Pop themes and checks which
 * accessibility events a screen reader would receive. A test starts the app on a folder of two
 * photos, records events with a listener, acts by keyboard, click or state change, and then goes
 * through the recording. What matters is order and visibility: a rename must not be heard from a
 * widget out of sight, while the control that holds the keys must be announced with its name. The
 * name, description and shown flag are judged as they were recorded with the event, whereas the
 * helper that reads a widget's name gives its present one. Expected texts are literal English, so
 * the fixture switches the language before it builds the window and puts it back in teardown.
 */
#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "App/Settings/InterfaceLanguage.h"
#include "App/Theme/ThemeKind.h"
#include "Utilities/Localization.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/Common/UnbuiltWindowQuiet.h"
#include "Views/BatchProcess/BatchProcessSheet.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"
#include "Views/MainWindow/Header/CommandBarView.h"
#include "Views/MainWindow/Header/DisplaySettingsPopover.h"
#include "Views/MainWindow/Pop/PopContentHeader.h"
#include "Views/MainWindow/Pop/PopMenuButton.h"
#include "Views/MainWindow/Pop/PopRoundButton.h"
#include "Views/MainWindow/Pop/PopStarSticker.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/Settings/FakeMimeDefaults.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/Viewer/ImageCanvasView.h"
#include "Views/Viewer/ImageViewerView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace TestSupport;
using Heard = AccessibilityTest::Listener::Heard;

// Named: in a batched build these helpers meet their namesakes of the other reader tests.
namespace readerQuietBuild {

void writePhoto(const QString& path)
{
    QImage image(QSize(120, 90), QImage::Format_RGB32);
    image.fill(QColor(90, 60, 120));
    // A failed save ends only this helper, with a fatal failure recorded; the caller carries on
    // with its next statement.
    ASSERT_TRUE(image.save(path, "JPEG", 90));
}

QString nameOf(const QObject* object)
{
    // The cast is needed because Qt's query takes a non-const object. An object without an
    // interface yields an empty name instead of a crash.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QObject*>(object));
    return iface ? iface->text(QAccessible::Name) : QString();
}

bool isWordsEvent(const Heard& h)
{
    return h.type == QAccessible::NameChanged || h.type == QAccessible::DescriptionChanged;
}

// Whether `object` is `window` or a widget inside it, its popups included.
bool isIn(const QObject* object, const QWidget* window)
{
    // The object is only compared by address with the live widgets, never dereferenced here. A
    // null pointer or an object that is not a widget matches none, leaves part null, and the
    // answer is false.
    const QList<QWidget*> widgets = QApplication::allWidgets();
    const QWidget* part = nullptr;
    for (const QWidget* w : widgets)
        part = w == object ? w : part;
    // Walks parentWidget instead of asking isAncestorOf, which stops at window boundaries: a popup
    // or dialog is a window of its own, yet it still counts when its parent chain leads to the
    // given window.
    for (const QWidget* w = part; w; w = w->parentWidget()) {
        if (w == window)
            return true;
    }
    return false;
}

QString describe(const Heard& h)
{
    // An event without an object still gets a line in the failure message, with a question mark
    // for its class.
    const char* kind = h.object ? h.object->metaObject()->className() : "?";
    // All five values go into one arg call, so a percent sign followed by a digit inside a heard
    // name is not taken for a placeholder. A result looks like: name QCheckBox 'Loop' '' (not
    // showing).
    return QStringLiteral("%1 %2 '%3' '%4'%5")
        .arg(h.type == QAccessible::NameChanged ? QStringLiteral("name") : QStringLiteral("description"),
             QString::fromLatin1(kind), h.name, h.description, h.shown ? QString() : QStringLiteral(" (not showing)"));
}

// The name and description changes heard from `window` or its parts before
// it showed, and those from a part not showing when heard.
QStringList renamedUnseen(const AccessibilityTest::Listener& listener, const QWidget* window)
{
    // One pass in the order heard. Suppose a button is renamed, the window shows, then a label is
    // renamed once hidden and once showing: the result has two entries, the button's marked as
    // before the window showed, and the hidden label's. Before the window's own ObjectShow a
    // rename counts even if its part was marked as showing.
    QStringList found;
    bool windowShown = false;
    for (const Heard& h : listener.heard()) {
        if (h.type == QAccessible::ObjectShow && h.object == window)
            windowShown = true;
        // The show event is looked at before this filter, since it is not a words event and would
        // otherwise be skipped without setting the flag.
        if (!isWordsEvent(h) || !isIn(h.object, window))
            continue;
        if (!windowShown)
            found << QStringLiteral("before the window showed: ") + describe(h);
        else if (!h.shown)
            found << describe(h);
    }
    return found;
}

// Starts the app with known contents and offers the moves the tests share. The window and state
// pointers are borrowed from the running app: after app.reset() they must not be used until
// startIn has set them again. Tests that loop over cases rely on this to get a fresh app each
// round.
class ReaderHearsQuietBuildTest : public ThemeShellFixture {
protected:
    MainWindow* window = nullptr;
    AppState* state = nullptr;
    QString folder;

    void TearDown() override
    {
        // Runs even when an assertion has ended the test early, so the English set by startIn does
        // not carry over into later tests.
        InterfaceLanguage::apply(SettingsManager::AppLanguage::zhHans, QLocale::c());
        ThemeShellFixture::TearDown();
    }

    void startIn(ThemeKind theme)
    {
        // Comes before the window is built, so that its texts are made in English from the start.
        InterfaceLanguage::apply(SettingsManager::AppLanguage::en, QLocale::c());
        folder = root.filePath(QStringLiteral("quiet"));
        QDir().mkpath(folder);
        for (const char* name : {"b_photo.jpg", "c_photo.jpg"})
            writePhoto(file(QString::fromLatin1(name)));
        LumvexApp::Options o = themeOptions();
        // The factory lambda holds a shared pointer to the table, so the table lives on after
        // startIn returns, and every FakeMimeDefaults the factory makes works on the same one.
        auto table = std::make_shared<MimeTable>();
        o.panes.settingsWindow =
            SettingsWindow::paneFactory([table] { return std::make_unique<FakeMimeDefaults>(table); });
        window = ThemeShellFixture::startIn(theme, QSize(1200, 800), std::move(o));
        state = app->state();
        // Fixed sort settings give the tests a known start: the sort button's expected first name,
        // "Name, ascending", and the later changes to the modification date depend on them.
        state->setSortKey(AppState::SortKey::Filename);
        state->setSortAscending(true);
        state->setViewMode(AppState::ViewMode::Grid);
        QApplication::setActiveWindow(window);
        // The 2 matches the two photos written above, and the star's expected "2 files" rests on
        // the same number.
        open(folder, 2);
    }

    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }

    ImageViewerView* viewer() const { return qobject_cast<ImageViewerView*>(window->content()->panes().viewer); }

    // The window may hold more than one grid, so the visible one is picked; null means that none
    // is showing at the moment.
    QWidget* shownGrid() const
    {
        for (auto* grid : window->findChildren<ThumbnailGridView*>()) {
            if (grid->isVisible())
                return grid;
        }
        return nullptr;
    }

    bool openPhoto(const QString& name)
    {
        // Takes a bare file name, which file() turns into the full path used as the ID. The
        // selection is emptied and the keys put in the browser first, so that Return acts on the
        // focused photo alone.
        state->setSelection({});
        state->setFocusedID(file(name));
        window->content()->focusBrowser();
        settle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Opened means more than the viewer being there: it must have the requested photo, its
        // canvas must hold the keys, and loading must be over. Otherwise the next key could go to
        // the wrong widget.
        return waitUntil([&] {
            ImageViewerView* v = viewer();
            return v && state->viewerImage() && state->viewerImage()->filename == name
                   && QApplication::focusWidget() == v->canvas() && !v->canvasState().isLoading();
        });
    }

    bool escapeToBrowser()
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The grid is tested for null before the comparison; without that, no visible grid and no
        // focus widget would compare equal and pass as a return to the browser.
        return waitUntil([&] { return !state->viewerImage() && shownGrid() && QApplication::focusWidget() == shownGrid(); });
    }

    PopContentHeader* popHeader() const { return window->findChild<PopContentHeader*>(); }
};

// Settings and the display panel, opened, are heard as the window or panel
// and the control with the keys: none of their controls is heard renamed as
// it is made, nor one they keep hidden (the relaunch's note and button).
TEST_F(ReaderHearsQuietBuildTest, AWindowOrPanelOpensWithoutItsControlsHeardRenamed)
{
    struct Case {
        const char* name;
        ThemeKind theme;
        AppearanceMode mode;
        // Opens it; the window or panel, shown with the keys in it.
        std::function<QWidget*()> open;
    };
    // These lambdas capture this, not the window, so they read the window pointer when called. The
    // case table can therefore be built before the first startIn and still act on the window of
    // the current round.
    const auto settingsWindow = [this]() -> QWidget* {
        window->commands().trigger(QStringLiteral("edit.settings"));
        auto* made = qobject_cast<SettingsWindow*>(app->windows().window(QStringLiteral("settings")));
        if (!made || !waitUntil([&] { return made->isVisible(); }))
            return nullptr;
        // What the window manager does for the window shown.
        QApplication::setActiveWindow(made);
        // Background work is waited out before the focus check, so what it changes falls within
        // the recording.
        made->defaultViewer()->waitForWork();
        const bool keys = waitUntil([&] { return QApplication::focusWidget() && made->isAncestorOf(QApplication::focusWidget()); });
        EXPECT_TRUE(keys) << "the keys are on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        return keys ? made : nullptr;
    };
    const auto panelFrom = [](QAbstractButton* gear) -> QWidget* {
        if (!gear || !gear->isVisible())
            return nullptr;
        gear->click();
        // The panel is ready only when it is the active popup and its info panel toggle has the
        // keys; a gear that is missing or hidden gives null, which fails the case.
        if (!waitUntil([] { return qobject_cast<DisplaySettingsPopover*>(QApplication::activePopupWidget()); }))
            return nullptr;
        auto* panel = qobject_cast<DisplaySettingsPopover*>(QApplication::activePopupWidget());
        return waitUntil([&] { return QApplication::focusWidget() == panel->infoPanelToggle(); }) ? panel : nullptr;
    };
    const auto classicPanel = [this, panelFrom]() -> QWidget* {
        CommandBarView* bar = window->findChild<CommandBarView*>();
        return panelFrom(bar ? bar->findChild<QAbstractButton*>(QStringLiteral("displaySettings")) : nullptr);
    };
    const auto popPanel = [this, panelFrom]() -> QWidget* {
        return panelFrom(popHeader() ? popHeader()->settingsButton() : nullptr);
    };
    const Case cases[] = {
        {"Settings, Classic light", ThemeKind::classic, AppearanceMode::light, settingsWindow},
        {"Settings, Pop dark", ThemeKind::pop, AppearanceMode::dark, settingsWindow},
        {"display panel, Classic light", ThemeKind::classic, AppearanceMode::light, classicPanel},
        {"display panel, Pop dark", ThemeKind::pop, AppearanceMode::dark, popPanel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before startIn so that the window is built in this appearance and no change of mode
        // gets into the recording.
        settings->setAppearanceMode(c.mode);
        startIn(c.theme);
        // Created after startIn, so the building of the main window is not recorded, and before
        // the opening, which is the part under test.
        AccessibilityTest::Listener listener;
        // In front of the listener, as the app has it in front of the
        // platform's bridge.
        UnbuiltWindowQuiet::install();
        // A QPointer turns null if the window or panel is destroyed while events are processed,
        // where a plain pointer would dangle.
        QPointer<QWidget> opened = c.open();
        ASSERT_TRUE(opened);
        settle();
        const QStringList unseen = renamedUnseen(listener, opened);
        EXPECT_TRUE(unseen.isEmpty()) << unseen.size() << " of " << listener.heard().size() << " events:\n"
                                      << unseen.join(QLatin1Char('\n')).toStdString();
        // The control with the keys was told, showing, named.
        QWidget* keys = QApplication::focusWidget();
        ASSERT_TRUE(keys && opened->isAncestorOf(keys));
        // Takes the last focus event for this control and checks the name and visibility it
        // carried when heard, not what the control reads now.
        const std::optional<Heard> told = listener.last(QAccessible::Focus, keys);
        ASSERT_TRUE(told) << "the control with the keys was never told";
        EXPECT_TRUE(told->shown);
        EXPECT_FALSE(told->name.isEmpty());
        opened->close();
        settle();
        app.reset();
    }
}

// In Pop, what changes under the viewer is heard from nothing out of sight,
// and reads right once the browser shows again after Escape: the count on
// the star, the sort button's key and order.
TEST_F(ReaderHearsQuietBuildTest, PopsHeaderUnderTheViewerIsRenamedUnheardAndReadsRightOnEscape)
{
    struct Step {
        const char* name;
        // What changes while the viewer covers the header.
        std::function<void()> under;
        std::function<void()> readsRight;
    };
    // Each round starts from startIn's state. The first step changes nothing and checks the count
    // after a plain Escape; the second goes from file name ascending to modification date
    // descending while the header is covered, so the button must then read "Date Modified,
    // descending".
    const Step steps[] = {
        {"Escape", [] {},
         [this] {
             PopStarSticker* star = popHeader()->star();
             ASSERT_TRUE(star->isVisible());
             EXPECT_EQ(nameOf(star), QStringLiteral("2 files"));
         }},
        {"the sort changed from the menu bar",
         [this] {
             state->setSortKey(AppState::SortKey::ModifiedAt);
             state->setSortAscending(false);
         },
         [this] {
             PopMenuButton* sort = popHeader()->sortButton();
             ASSERT_TRUE(sort->isVisible());
             EXPECT_EQ(nameOf(sort), QStringLiteral("Date Modified, descending"));
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        startIn(ThemeKind::pop);
        ASSERT_TRUE(popHeader());
        // Listening starts before the viewer opens, so covering the header, the change beneath it
        // and the return are all in one recording.
        AccessibilityTest::Listener listener;
        ASSERT_TRUE(openPhoto(QStringLiteral("b_photo.jpg")));
        settle();
        step.under();
        settle();
        ASSERT_TRUE(escapeToBrowser());
        settle();
        QStringList unseen;
        for (const Heard& h : listener.heard()) {
            // Only renames heard while the part was out of sight count against the header; one
            // heard while it shows is allowed.
            if (isWordsEvent(h) && !h.shown && isIn(h.object, popHeader()))
                unseen << describe(h);
        }
        EXPECT_TRUE(unseen.isEmpty()) << unseen.size() << " of " << listener.heard().size() << " events:\n"
                                      << unseen.join(QLatin1Char('\n')).toStdString();
        // A failed ASSERT inside the step's lambda leaves just that lambda, so the app is still
        // reset before the next round.
        step.readsRight();
        app.reset();
    }
}

// Pop's sort button reads its key and order, as Clay's does, with what it
// does as its description; a choice from its menu renames it once, showing,
// before the menu gives the keys back.
TEST_F(ReaderHearsQuietBuildTest, PopsSortIsNamedWithItsValueAndHeardOnceAfterAChange)
{
    AccessibilityTest::Listener listener;
    startIn(ThemeKind::pop);
    ASSERT_TRUE(popHeader());
    PopMenuButton* sort = popHeader()->sortButton();
    ASSERT_TRUE(sort && sort->isVisible());
    sort->setFocus(Qt::TabFocusReason);
    settle();
    ASSERT_EQ(nameOf(sort), QStringLiteral("Name, ascending"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(sort)->text(QAccessible::Description), QStringLiteral("Sort By"));
    // Drops what was heard while starting up and focusing the button, so the single rename
    // expected below can only come from the choice in the menu.
    listener.clear();
    bool chose = false;
    // Queued before the key that opens the menu, so the choice can be made from the menu's own
    // event loop if keyClick does not return until the menu has closed.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions()) {
            // Menu texts may carry an ampersand marking the shortcut letter; it is removed so that
            // the text compares equal to the plain title.
            if (a->text().remove(u'&') == AppState::title(AppState::SortKey::ModifiedAt)) {
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                chose = true;
                return;
            }
        }
        // Without a matching entry the menu is closed by hand, so the test moves on and fails on
        // the chose flag instead of being held up by an open popup.
        menu->close();
    });
    QTest::keyClick(sort, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !QApplication::activePopupWidget(); }));
    ASSERT_TRUE(chose) << "the menu did not open or had no such entry";
    QApplication::setActiveWindow(window);
    // Only the key was chosen, so the order stays ascending as startIn set it.
    const QString after = QStringLiteral("Date Modified, ascending");
    ASSERT_TRUE(waitUntil([&] { return state->sortKey() == AppState::SortKey::ModifiedAt && QApplication::focusWidget() == sort; }));
    settle();
    EXPECT_EQ(nameOf(sort), after);
    QList<Heard> named;
    qsizetype namedAt = -1;
    qsizetype menuEnd = -1;
    const QList<Heard>& heard = listener.heard();
    // Notes the position of the button's rename and of the first menu end. With the rename at 4
    // and the menu end at 7, the order check below passes; if no menu end was heard, menuEnd stays
    // -1 and the check fails.
    for (qsizetype i = 0; i < heard.size(); ++i) {
        if (heard[i].type == QAccessible::NameChanged && heard[i].object == sort) {
            named << heard[i];
            namedAt = i;
        }
        if (heard[i].type == QAccessible::PopupMenuEnd && menuEnd < 0)
            menuEnd = i;
    }
    // Must be an ASSERT, since the lines below read the first element of the list.
    ASSERT_EQ(named.size(), 1);
    EXPECT_EQ(named.first().name, after);
    EXPECT_TRUE(named.first().shown);
    EXPECT_LT(namedAt, menuEnd) << "named after the menu closed";
    // Focus returning to the button must already carry the new name, or a reader would speak the
    // old value.
    for (const Heard& h : heard) {
        if (h.type == QAccessible::Focus && h.object == sort) {
            EXPECT_EQ(h.name, after);
        }
    }
}

// A question over a batch sheet, closed, has the window manager hand the keys
// to the main window before the sheet takes them back: the grid, blocked
// under the sheet, tells nothing, and the sheet's control is heard.
TEST_F(ReaderHearsQuietBuildTest, TheGridUnderASheetTellsNothingWhenItsWindowIsActivated)
{
    startIn(ThemeKind::classic);
    QWidget* grid = shownGrid();
    ASSERT_TRUE(grid);
    state->setFocusedID(file(QStringLiteral("b_photo.jpg")));
    window->content()->focusBrowser();
    settle();
    ASSERT_EQ(QApplication::focusWidget(), grid);
    state->openBatchSheet({file(QStringLiteral("b_photo.jpg"))}, false);
    BatchProcessSheet* sheet = nullptr;
    // The assignment inside the condition is intended: it polls for the modal sheet and keeps the
    // pointer for the rest of the test.
    ASSERT_TRUE(waitUntil([&] { return (sheet = qobject_cast<BatchProcessSheet*>(QApplication::activeModalWidget())); }));
    QApplication::setActiveWindow(sheet);
    settle();
    ASSERT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()));

    // Starts only once the sheet has the keys, so the grid's own focus events from the setup are
    // not counted.
    AccessibilityTest::Listener listener;
    // No question is opened here; activating the main window directly imitates the moment after
    // one closes.
    QApplication::setActiveWindow(window);
    settle();
    for (const Heard& h : listener.heard()) {
        // The sheet is excluded explicitly because isIn follows parents across windows, so a sheet
        // parented to the main window would count as part of it.
        EXPECT_FALSE(h.type == QAccessible::Focus && isIn(h.object, window) && !isIn(h.object, sheet))
            << "heard the blocked window's " << (h.object ? h.object->metaObject()->className() : "?") << " '"
            << h.name.toStdString() << "'";
    }
    QApplication::setActiveWindow(sheet);
    settle();
    QWidget* keys = QApplication::focusWidget();
    ASSERT_TRUE(keys && sheet->isAncestorOf(keys));
    // The listener began after the sheet first took the keys, so a focus event found here comes
    // from after the main window was activated.
    EXPECT_TRUE(listener.last(QAccessible::Focus, keys).has_value());
    // The sheet is dismissed and its events processed before the app goes, so the app is not torn
    // down under an open modal dialog.
    sheet->reject();
    settle();
    app.reset();
}

} // namespace readerQuietBuild
