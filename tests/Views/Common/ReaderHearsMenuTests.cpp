#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "App/Settings/InterfaceLanguage.h"
#include "App/Theme/ThemeKind.h"
#include "App/Viewer/FakeMediaPlayer.h"
#include "App/Viewer/ViewerTexts.h"
#include "Utilities/Localization.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/Common/FocusKeys.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"
#include "Views/MainWindow/Clay/ClayContentHeader.h"
#include "Views/MainWindow/Pop/PopContentHeader.h"
#include "Views/MainWindow/Pop/PopMenuButton.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/MainWindow/Sidebar/SidebarView.h"
#include "Views/Viewer/FakePlayerViewer.h"
#include "Views/Viewer/ImageViewerView.h"
#include "Views/Viewer/VideoPlayerView.h"
#include "Views/Viewer/VideoToolbar.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace TestSupport;
using Heard = AccessibilityTest::Listener::Heard;

// Named: in a batched build these helpers meet their namesakes of the other reader tests.
namespace readerMenus {

void writePhoto(const QString& path)
{
    QImage image(QSize(96, 72), QImage::Format_RGB32);
    image.fill(QColor(70, 110, 140));
    ASSERT_TRUE(image.save(path, "JPEG", 90));
}

QString nameOf(const QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QObject*>(object));
    return iface ? iface->text(QAccessible::Name) : QString();
}

bool isMenuPart(const QObject* object)
{
    return qobject_cast<const QMenuBar*>(object) || qobject_cast<const QMenu*>(object);
}

QString trail(const QList<Heard>& heard)
{
    QStringList out;
    for (const Heard& h : heard) {
        const QString kind = h.object ? QString::fromLatin1(h.object->metaObject()->className()) : QStringLiteral("?");
        out << kind + QStringLiteral(" \"") + h.name + QStringLiteral("\"");
    }
    return out.join(QStringLiteral(" → "));
}

QList<Heard> focusEvents(const AccessibilityTest::Listener& listener)
{
    QList<Heard> found;
    for (const Heard& h : listener.heard()) {
        if (h.type == QAccessible::Focus)
            found << h;
    }
    return found;
}

// A folder of a clip and two photos in the real window; the viewer plays
// the clip with a stand-in player.
class ReaderHearsMenuTest : public ThemeShellFixture {
protected:
    MainWindow* window = nullptr;
    AppState* state = nullptr;
    QPointer<FakeMediaPlayer> player;
    QString folder;

    void TearDown() override
    {
        InterfaceLanguage::apply(SettingsManager::AppLanguage::zhHans, QLocale::c());
        ThemeShellFixture::TearDown();
    }

    void startIn(ThemeKind theme)
    {
        InterfaceLanguage::apply(SettingsManager::AppLanguage::en, QLocale::c());
        folder = root.filePath(QStringLiteral("menus"));
        QDir().mkpath(folder);
        writeFile(file(QStringLiteral("a_clip.mp4")), "not read: the stand-in player plays anything");
        writePhoto(file(QStringLiteral("b_photo.jpg")));
        writePhoto(file(QStringLiteral("c_photo.jpg")));
        LumvexApp::Options o = themeOptions();
        o.panes.viewer = viewerWithFakePlayer(player);
        window = ThemeShellFixture::startIn(theme, QSize(1200, 800), std::move(o));
        state = app->state();
        state->setSortKey(AppState::SortKey::Filename);
        state->setSortAscending(true);
        QApplication::setActiveWindow(window);
        open(folder, 3);
    }

    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }

    static void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                             : QApplication::focusWidget();
        ASSERT_TRUE(target);
        QTest::keyClick(target, Qt::Key(k), mods);
    }

    // The grid with the keys on `name`.
    ThumbnailGridView* gridOn(const QString& name)
    {
        state->setSelection({file(name)});
        state->setFocusedID(file(name));
        window->content()->focusBrowser();
        settle();
        auto* grid = qobject_cast<ThumbnailGridView*>(QApplication::focusWidget());
        return grid && grid->isVisible() ? grid : nullptr;
    }

    // The sidebar shown, once its places are in: they are read on a thread,
    // and until then the keys are on a row with no menu ("New Album…"), so
    // the Menu key opens none.
    SidebarView* sidebarWithPlaces()
    {
        for (SidebarView* sidebar : window->findChildren<SidebarView*>()) {
            if (sidebar->isVisible())
                return waitUntil([&] { return sidebar->isSettled() && !sidebar->rows().isEmpty(); }) ? sidebar
                                                                                                    : nullptr;
        }
        return nullptr;
    }

    // The bar's menu that holds `entry`, open, reached from F10's first menu by Right.
    QMenu* openMenuHolding(QAction* entry)
    {
        key(Qt::Key_F10);
        if (!waitUntil([] { return QApplication::activePopupWidget() != nullptr; }))
            return nullptr;
        for (int i = 0; i < 10; ++i) {
            auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (open && open->actions().contains(entry))
                return open;
            key(Qt::Key_Right);
            settle();
        }
        return nullptr;
    }
};

// F10 opens the menus with the keys on the menu bar, in the look that shows
// it and in those that hide it: Right and Left switch menus without the keys
// going back to the grid for a moment (a reader heard the grid's file between
// two menus), and Escape gives them back to the grid, heard once as its file.
// A bar shown only for its menus goes with the first Escape, its title never
// lit on the way (a reader heard it as it hid).
TEST_F(ReaderHearsMenuTest, F10sMenusKeepTheKeysOnTheMenuBarAsTheySwitch)
{
    const struct {
        ThemeKind theme;
        bool barShows;
    } looks[] = {{ThemeKind::classic, true}, {ThemeKind::aurora, false}, {ThemeKind::pop, false}};
    for (const auto& look : looks) {
        const ThemeKind theme = look.theme;
        SCOPED_TRACE(rawValue(theme).toStdString());
        AccessibilityTest::Listener listener;
        startIn(theme);
        ThumbnailGridView* grid = gridOn(QStringLiteral("b_photo.jpg"));
        ASSERT_TRUE(grid);
        QMenuBar* bar = window->menuBar();
        ASSERT_TRUE(bar);

        listener.clear();
        key(Qt::Key_F10);
        ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        settle();
        QStringList menus{bar->activeAction() ? bar->activeAction()->text() : QString()};
        for (int k : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}) {
            key(k);
            settle();
            ASSERT_TRUE(qobject_cast<QMenu*>(QApplication::activePopupWidget())) << "a switch closed the menus";
            ASSERT_TRUE(bar->activeAction());
            menus << bar->activeAction()->text();
            EXPECT_EQ(window->focusWidget(), bar) << "the keys went to " << nameOf(window->focusWidget()).toStdString();
        }
        EXPECT_EQ(menus.size(), 6);
        EXPECT_NE(menus[1], menus[0]) << "Right moved to no other menu";
        EXPECT_EQ(menus[4], menus[0]) << "Left came back to the first menu";
        const QList<Heard> inMenus = focusEvents(listener);
        ASSERT_FALSE(inMenus.isEmpty());
        for (const Heard& h : inMenus)
            EXPECT_TRUE(isMenuPart(h.object)) << "heard outside the menus: " << trail(inMenus).toStdString();

        // Escape closes the menu; a bar that shows stays lit for a second, as after Alt.
        listener.clear();
        key(Qt::Key_Escape);
        settle();
        if (look.barShows) {
            EXPECT_EQ(QApplication::focusWidget(), bar);
            key(Qt::Key_Escape);
            settle();
        } else {
            for (const Heard& h : focusEvents(listener))
                EXPECT_FALSE(qobject_cast<QMenuBar*>(h.object)) << "the hiding bar was heard: "
                                                                << trail(focusEvents(listener)).toStdString();
            EXPECT_FALSE(bar->isVisible());
        }
        EXPECT_FALSE(QApplication::activePopupWidget());
        EXPECT_EQ(QApplication::focusWidget(), grid);
        QList<Heard> back;
        for (const Heard& h : focusEvents(listener)) {
            if (!isMenuPart(h.object))
                back << h;
        }
        ASSERT_EQ(back.size(), 1) << "one landing on the grid's file: " << trail(back).toStdString();
        EXPECT_EQ(back.first().object, grid);
        EXPECT_EQ(back.first().name, QStringLiteral("b_photo.jpg")) << trail(back).toStdString();
        app.reset();
    }
}

// A command from F10's menus that opens a dialog (About): the keys are in
// the dialog while it shows, and back on the grid's file once it closes,
// heard once as the file, never left on the menu bar.
TEST_F(ReaderHearsMenuTest, ADialogOpenedFromF10sMenusGivesTheKeysBackWhereTheyWere)
{
    for (ThemeKind theme : {ThemeKind::classic, ThemeKind::aurora}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        AccessibilityTest::Listener listener;
        startIn(theme);
        ThumbnailGridView* grid = gridOn(QStringLiteral("c_photo.jpg"));
        ASSERT_TRUE(grid);
        QAction* about = window->action(QStringLiteral("help.about"));
        ASSERT_TRUE(about && about->isEnabled());
        QMenu* menu = openMenuHolding(about);
        ASSERT_TRUE(menu);
        menu->setActiveAction(about);

        bool keysInDialog = false;
        QWidget* windowKeys = nullptr;
        QTimer::singleShot(0, [&] {
            const bool shown = waitUntil([] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                return box && box->isActiveWindow() && QApplication::focusWidget()
                       && QApplication::focusWidget()->window() == box;
            });
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            keysInDialog = shown;
            windowKeys = window->focusWidget();
            listener.clear();
            box->reject();
        });
        key(Qt::Key_Return);
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(waitUntil([&] { return !QApplication::activeModalWidget() && QApplication::focusWidget(); }));
        settle();
        EXPECT_TRUE(keysInDialog) << "the dialog never had the keys";
        EXPECT_EQ(windowKeys, grid) << "the window kept the keys on "
                                    << (windowKeys ? windowKeys->metaObject()->className() : "nothing");
        EXPECT_EQ(QApplication::focusWidget(), grid)
            << "the keys are on " << QApplication::focusWidget()->metaObject()->className();
        // One landing, on the file: not the grid first, then its file.
        const QList<Heard> back = focusEvents(listener);
        ASSERT_EQ(back.size(), 1) << trail(back).toStdString();
        EXPECT_EQ(back.first().object, grid) << trail(back).toStdString();
        EXPECT_EQ(back.first().name, QStringLiteral("c_photo.jpg")) << trail(back).toStdString();
        app.reset();
    }
}

// A button's menu of values opens on the value it has, that entry told as
// the menu's focus, and the first Down moves on from it: the video's rate in
// Classic and Aurora, Clay's sort, Pop's sort and view.
TEST_F(ReaderHearsMenuTest, AValueMenuOpensOnItsCurrentChoice)
{
    struct Case {
        const char* name;
        ThemeKind theme;
        std::function<QToolButton*()> button;
        QString current;
        QString next;
    };
    const auto rate = [this]() -> QToolButton* {
        state->setSelection({file(QStringLiteral("a_clip.mp4"))});
        state->setFocusedID(file(QStringLiteral("a_clip.mp4")));
        window->content()->focusBrowser();
        settle();
        key(Qt::Key_Return);
        if (!waitUntil([&] { return player && state->viewerImage(); }))
            return nullptr;
        player->answerLoaded();
        settle();
        for (VideoToolbar* bar : window->findChildren<VideoToolbar*>()) {
            if (bar->rateButton()->isVisible())
                return bar->rateButton();
        }
        return nullptr;
    };
    const auto claySort = [this]() -> QToolButton* {
        auto* header = window->findChild<ClayContentHeader*>();
        return header ? header->sortButton() : nullptr;
    };
    const auto popSort = [this]() -> QToolButton* {
        auto* header = window->findChild<PopContentHeader*>();
        return header ? header->sortButton() : nullptr;
    };
    const auto popView = [this]() -> QToolButton* {
        auto* header = window->findChild<PopContentHeader*>();
        return header ? header->viewButton() : nullptr;
    };
    const Case cases[] = {
        {"rate, Classic", ThemeKind::classic, rate, ViewerTexts::rateLabel(1.0f), ViewerTexts::rateLabel(1.25f)},
        {"rate, Aurora", ThemeKind::aurora, rate, ViewerTexts::rateLabel(1.0f), ViewerTexts::rateLabel(1.25f)},
        {"Clay's sort", ThemeKind::clay, claySort, QStringLiteral("Name"), QStringLiteral("Date Modified")},
        {"Pop's sort", ThemeKind::pop, popSort, QStringLiteral("Name"), QStringLiteral("Date Modified")},
        {"Pop's view", ThemeKind::pop, popView, QStringLiteral("Icons"), QStringLiteral("List")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AccessibilityTest::Listener listener;
        startIn(c.theme);
        QToolButton* button = c.button();
        ASSERT_TRUE(button && button->isVisible() && button->menu());
        QMenu* menu = button->menu();
        button->setFocus(Qt::TabFocusReason);
        settle();

        QString opened;
        QString afterDown;
        // Once the menu has opened, and has handled what its opening posted.
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] {
                if (menu->isVisible() && menu->activeAction())
                    opened = menu->activeAction()->text().remove(u'&');
                QTest::keyClick(menu, Qt::Key_Down);
                if (menu->activeAction())
                    afterDown = menu->activeAction()->text().remove(u'&');
                menu->close();
            });
        });
        listener.clear();
        QTest::keyClick(button, Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] { return !menu->isVisible(); }));
        settle();
        EXPECT_EQ(opened, c.current);
        EXPECT_EQ(afterDown, c.next);
        // Told: the menu's focus names the choice, after the menu opened.
        QStringList told;
        qsizetype openedAt = -1;
        qsizetype toldAt = -1;
        const QList<Heard>& heard = listener.heard();
        for (qsizetype i = 0; i < heard.size(); ++i) {
            if (heard[i].object != menu)
                continue;
            if (heard[i].type == QAccessible::PopupMenuStart && openedAt < 0)
                openedAt = i;
            if (heard[i].type == QAccessible::Focus) {
                told << heard[i].name;
                if (toldAt < 0)
                    toldAt = i;
            }
        }
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(told.first(), c.current) << told.join(QStringLiteral(" → ")).toStdString();
        EXPECT_LT(openedAt, toldAt);
        app.reset();
    }
}

// A file's menu opened from the keys is heard as it opens, on its first entry,
// and Down goes on to the second: in the grid, the list, Details and the
// sidebar, by the Menu key. Before, it opened silent, with nothing active
// until the first Down. A menu the pointer opens keeps nothing active, so
// its button's release lands on no entry.
TEST_F(ReaderHearsMenuTest, AMenuOpenedFromTheKeysIsHeardOnItsFirstEntry)
{
    const auto menuKeyTo = [](QContextMenuEvent::Reason reason) {
        return [reason] {
            QWidget* view = QApplication::focusWidget();
            ASSERT_TRUE(view);
            if (auto* sidebar = qobject_cast<SidebarView*>(view); sidebar && reason == QContextMenuEvent::Keyboard) {
                QTest::keyClick(sidebar, Qt::Key_Menu);
                return;
            }
            // The pointer's reaches a scroll area through what it shows.
            auto* area = qobject_cast<QAbstractScrollArea*>(view);
            QWidget* target = area && reason == QContextMenuEvent::Mouse ? area->viewport() : view;
            const QPoint at = target->rect().center();
            QContextMenuEvent event(reason, at, target->mapToGlobal(at));
            QApplication::sendEvent(target, &event);
        };
    };
    const struct {
        const char* name;
        AppState::ViewMode mode;
        bool sidebar;
        QContextMenuEvent::Reason reason;
    } cases[] = {
        {"grid", AppState::ViewMode::Grid, false, QContextMenuEvent::Keyboard},
        {"list", AppState::ViewMode::List, false, QContextMenuEvent::Keyboard},
        {"details", AppState::ViewMode::Details, false, QContextMenuEvent::Keyboard},
        {"sidebar", AppState::ViewMode::Grid, true, QContextMenuEvent::Keyboard},
        {"grid, pointer", AppState::ViewMode::Grid, false, QContextMenuEvent::Mouse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AccessibilityTest::Listener listener;
        startIn(ThemeKind::classic);
        state->setViewMode(c.mode);
        settle();
        state->setSelection({file(QStringLiteral("b_photo.jpg"))});
        state->setFocusedID(file(QStringLiteral("b_photo.jpg")));
        window->content()->focusBrowser();
        settle();
        if (c.sidebar) {
            SidebarView* sidebar = sidebarWithPlaces();
            ASSERT_TRUE(sidebar);
            sidebar->setFocus(Qt::TabFocusReason);
            settle();
            ASSERT_TRUE(sidebar->hasFocus());
        }

        QPointer<QMenu> menu;
        QString opened = QStringLiteral("(not open)");
        QString afterDown;
        QStringList choosable;
        bool looked = false;
        // Compared by address only: a menu built for one opening is gone by now.
        const QObject* opening = nullptr;
        // Once the menu has opened, and has handled what its opening posted.
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] {
                looked = true;
                menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                opening = menu;
                for (QAction* a : menu->actions()) {
                    if (a->isVisible() && a->isEnabled() && !a->isSeparator() && !a->menu())
                        choosable << a->text().remove(u'&');
                }
                opened = menu->activeAction() ? menu->activeAction()->text().remove(u'&') : QString();
                QTest::keyClick(menu, Qt::Key_Down);
                if (menu->activeAction())
                    afterDown = menu->activeAction()->text().remove(u'&');
                menu->close();
            });
        });
        listener.clear();
        menuKeyTo(c.reason)();
        ASSERT_TRUE(waitUntil([&] { return looked && !QApplication::activePopupWidget(); }));
        settle();
        ASSERT_FALSE(choosable.isEmpty()) << opened.toStdString();
        if (c.reason == QContextMenuEvent::Mouse) {
            EXPECT_EQ(opened, QString());
            EXPECT_EQ(afterDown, choosable.first());
            app.reset();
            continue;
        }
        EXPECT_EQ(opened, choosable.first());
        // A menu of one entry stays on it.
        EXPECT_EQ(afterDown, choosable.value(1, choosable.first()));
        // Told: the menu's focus names the entry, after the menu opened.
        qsizetype openedAt = -1;
        qsizetype toldAt = -1;
        QString told;
        const QList<Heard>& heard = listener.heard();
        for (qsizetype i = 0; i < heard.size(); ++i) {
            if (heard[i].object != opening)
                continue;
            if (heard[i].type == QAccessible::PopupMenuStart && openedAt < 0)
                openedAt = i;
            if (heard[i].type == QAccessible::Focus && toldAt < 0) {
                toldAt = i;
                told = heard[i].name;
            }
        }
        EXPECT_EQ(told, choosable.first());
        EXPECT_GE(openedAt, 0);
        EXPECT_LT(openedAt, toldAt);
        app.reset();
    }
}

// However a menu closes (Escape, a click outside it, or a choice that leaves
// the keys where they were), the control that has the keys is told once,
// after the menu's end, with its name then: the grid's file under F10's
// menus and a context menu from the Menu key or Shift+F10, the sort buttons
// of Clay and Pop, the video's rate, the sidebar's place. Before, a button or a view that never
// lost the keys came back unheard.
TEST_F(ReaderHearsMenuTest, AClosedMenuTellsTheControlWithTheKeysOnce)
{
    enum class Close { escape, clickOutside, chooseSame };
    struct Kind {
        const char* name;
        ThemeKind theme;
        // The control with the keys, the menu not yet open.
        std::function<QWidget*()> control;
        // Opens its menu (a context menu returns only once it has closed).
        std::function<void(QWidget*)> open;
        // The entry that changes nothing about where the keys are.
        QString same;
    };
    const auto onGrid = [this]() -> QWidget* { return gridOn(QStringLiteral("b_photo.jpg")); };
    const auto keyOpens = [](int k, Qt::KeyboardModifiers mods) {
        return [k, mods](QWidget*) { key(k, mods); };
    };
    const auto menuKey = [](QWidget* view) {
        // What the window makes of the Menu key.
        const QPoint at = FocusKeys::contextMenuPoint(view);
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, view->mapToGlobal(at));
        QApplication::sendEvent(view, &event);
    };
    const auto focused = [this](std::function<QToolButton*()> find) {
        return [this, find]() -> QWidget* {
            QToolButton* button = find();
            if (!button || !button->isVisible() || !button->menu())
                return nullptr;
            button->setFocus(Qt::TabFocusReason);
            settle();
            return button->hasFocus() ? button : nullptr;
        };
    };
    const auto space = [](QWidget* button) { QTest::keyClick(button, Qt::Key_Space); };
    const auto rate = [this]() -> QToolButton* {
        state->setSelection({file(QStringLiteral("a_clip.mp4"))});
        state->setFocusedID(file(QStringLiteral("a_clip.mp4")));
        window->content()->focusBrowser();
        settle();
        key(Qt::Key_Return);
        if (!waitUntil([&] { return player && state->viewerImage(); }))
            return nullptr;
        player->answerLoaded();
        settle();
        for (VideoToolbar* bar : window->findChildren<VideoToolbar*>()) {
            if (bar->rateButton()->isVisible())
                return bar->rateButton();
        }
        return nullptr;
    };
    const auto claySort = [this]() -> QToolButton* {
        auto* header = window->findChild<ClayContentHeader*>();
        return header ? header->sortButton() : nullptr;
    };
    const auto popSort = [this]() -> QToolButton* {
        auto* header = window->findChild<PopContentHeader*>();
        return header ? header->sortButton() : nullptr;
    };
    const auto onSidebar = [this]() -> QWidget* {
        if (!gridOn(QStringLiteral("b_photo.jpg")))
            return nullptr;
        SidebarView* sidebar = sidebarWithPlaces();
        if (!sidebar)
            return nullptr;
        sidebar->setFocus(Qt::TabFocusReason);
        settle();
        return sidebar->hasFocus() ? sidebar : nullptr;
    };
    const QString copy = QStringLiteral("Copy");
    const Kind kinds[] = {
        {"F10, Pop", ThemeKind::pop, onGrid, keyOpens(Qt::Key_F10, Qt::NoModifier), copy},
        {"F10, Aurora", ThemeKind::aurora, onGrid, keyOpens(Qt::Key_F10, Qt::NoModifier), copy},
        {"Menu key", ThemeKind::classic, onGrid, menuKey, copy},
        {"Shift+F10", ThemeKind::classic, onGrid, keyOpens(Qt::Key_F10, Qt::ShiftModifier), copy},
        {"Clay's sort", ThemeKind::clay, focused(claySort), space, QStringLiteral("Name")},
        {"Pop's sort", ThemeKind::pop, focused(popSort), space, QStringLiteral("Name")},
        {"rate", ThemeKind::classic, focused(rate), space, ViewerTexts::rateLabel(1.0f)},
        {"sidebar", ThemeKind::classic, onSidebar, [](QWidget* sidebar) { QTest::keyClick(sidebar, Qt::Key_Menu); },
         QString()},
    };
    const std::pair<Close, const char*> closings[] = {
        {Close::escape, "Escape"}, {Close::clickOutside, "a click outside"}, {Close::chooseSame, "a choice"}};
    for (const Kind& kind : kinds) {
        for (const auto& [closing, how] : closings) {
            if (closing == Close::chooseSame && kind.same.isEmpty())
                continue;
            SCOPED_TRACE(std::string(kind.name) + ", closed by " + how);
            AccessibilityTest::Listener listener;
            startIn(kind.theme);
            QPointer<QWidget> control = kind.control();
            ASSERT_TRUE(control);

            // The menus met, by address: a context menu is gone once it closed.
            QSet<const QObject*> menus{window->menuBar()};
            const auto inMenus = [&](const Heard& h) {
                return menus.contains(h.object) || h.type == QAccessible::PopupMenuEnd;
            };
            // Closes the menu once it is open and has handled what its opening posted.
            bool closed = false;
            QString missing;
            QTimer closer;
            closer.setInterval(0);
            QObject::connect(&closer, &QTimer::timeout, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                closer.stop();
                menus << menu;
                settle();
                if (closing == Close::chooseSame) {
                    // F10 opens the first of the bar's menus: across to the one holding the entry.
                    QAction* entry = nullptr;
                    for (int i = 0; i < 10 && !entry && menu; ++i) {
                        for (QAction* a : menu->actions()) {
                            if (!entry && a->isVisible() && a->isEnabled() && !a->menu()
                                && a->text().remove(u'&') == kind.same)
                                entry = a;
                        }
                        if (!entry) {
                            key(Qt::Key_Right);
                            settle();
                            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                            menus << menu;
                        }
                    }
                    if (!entry) {
                        missing = kind.same;
                        QApplication::activePopupWidget()->close();
                        closed = true;
                        return;
                    }
                    menu->setActiveAction(entry);
                    settle();
                }
                listener.clear();
                switch (closing) {
                case Close::escape:
                    key(Qt::Key_Escape);
                    break;
                case Close::clickOutside: {
                    // A corner of the window away from the menu; the click ends the menu only.
                    QPoint at(window->width() - 4, window->height() - 4);
                    if (menu->geometry().contains(window->mapToGlobal(at)))
                        at = QPoint(4, window->height() - 4);
                    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
                    break;
                }
                case Close::chooseSame:
                    key(Qt::Key_Return);
                    break;
                }
                closed = true;
            });
            closer.start();
            kind.open(control);
            ASSERT_TRUE(waitUntil([&] { return closed && !QApplication::activePopupWidget(); }))
                << (closed ? "the menu stayed open" : "no menu opened");
            ASSERT_TRUE(missing.isEmpty()) << "no entry " << missing.toStdString();
            ASSERT_TRUE(control);
            EXPECT_EQ(QApplication::focusWidget(), control.data())
                << "the keys are on "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");

            // Told once, after the menu's end: wait for it, then for anything more.
            const auto toldOutsideMenus = [&] {
                QList<Heard> told;
                for (const Heard& h : listener.heard()) {
                    if (h.type == QAccessible::Focus && !inMenus(h))
                        told << h;
                }
                return told;
            };
            ASSERT_TRUE(waitUntil([&] { return !toldOutsideMenus().isEmpty(); }))
                << "nothing told after the menu closed";
            settle();
            const QList<Heard> told = toldOutsideMenus();
            ASSERT_EQ(told.size(), 1) << trail(told).toStdString();
            // A view is heard as its current item: the grid's file, the sidebar's place
            // (an item of its own, with no object behind it).
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control.data());
            QAccessibleInterface* item = iface ? iface->focusChild() : nullptr;
            const bool onItem = item && item != iface;
            const QString current = onItem ? item->text(QAccessible::Name) : nameOf(control);
            EXPECT_TRUE(told.first().object == control.data() || (onItem && told.first().object == item->object()))
                << trail(told).toStdString();
            EXPECT_FALSE(current.isEmpty());
            EXPECT_EQ(told.first().name, current) << trail(told).toStdString();
            if (qobject_cast<ThumbnailGridView*>(control.data())) {
                EXPECT_EQ(told.first().name, QStringLiteral("b_photo.jpg"));
            }
            qsizetype endAt = -1;
            qsizetype toldAt = -1;
            const QList<Heard>& heard = listener.heard();
            for (qsizetype i = 0; i < heard.size(); ++i) {
                if (heard[i].type == QAccessible::PopupMenuEnd)
                    endAt = i;
                if (heard[i].type == QAccessible::Focus && !inMenus(heard[i]))
                    toldAt = i;
            }
            EXPECT_GE(endAt, 0) << "the menu's end was not told";
            EXPECT_LT(endAt, toldAt) << "told before the menu ended";
            // Nothing of the window's own is told: its activation never changed.
            for (const Heard& h : heard)
                EXPECT_FALSE(h.type == QAccessible::StateChanged && h.object == window) << trail({h}).toStdString();
            app.reset();
        }
    }
}

} // namespace readerMenus
