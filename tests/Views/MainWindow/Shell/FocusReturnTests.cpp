/*
 * Drives the real main window with key presses and checks which widget holds the keyboard focus
 * afterwards and whether an arrow key then acts there. The fixture prepares a folder of three
 * photos and starts the app in a theme with the first photo selected and the browser focused. From
 * there a test moves the focus away, by opening something, tabbing or focusing a control, sends a
 * key, lets events settle and compares the window's focus widget with the one noted earlier. The
 * keys go to the application's focus widget, so the window has to be active before they are sent.
 * A test that runs through several themes resets the app at the end of a round, before the next
 * start.
 */
#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "Utilities/Localization.h"
#include "Views/MainWindow/Info/InfoValueField.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/Viewer/ImageCanvasView.h"
#include "Views/Viewer/ImageViewerView.h"
#include "Views/Viewer/ViewerToolbar.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QPointer>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace TestSupport;

namespace {

// Accepts null because the failure messages pass it whatever has the focus, and that may be
// nothing.
QString nameOf(const QWidget* w)
{
    if (!w)
        return QStringLiteral("<none>");
    // The accessible name wins and the tooltip stands in for it; a widget with neither is reported
    // by its class name alone.
    const QString name = !w->accessibleName().isEmpty() ? w->accessibleName() : w->toolTip();
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + name;
}

// Presses Escape on each menu once it shows.
class EscapeOnMenu : public QObject {
public:
    // Counts the menus shown, so a waiting test can tell a menu that has already closed from one
    // that has not opened yet.
    int menus = 0;

protected:
    // Installed on the application, this sees the events of its widgets, so the menu need not be
    // known in advance. It returns false throughout, so the menu still handles its own Show event.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QMenu*>(watched)) {
            ++menus;
            QPointer<QMenu> menu = static_cast<QMenu*>(watched);
            // The key waits for the next turn of the event loop, when the menu has finished
            // showing. The menu is also the timer's context, so the call is dropped if the menu is
            // destroyed first, and one hidden in the meantime gets no key.
            QTimer::singleShot(0, menu, [menu] {
                if (menu && menu->isVisible())
                    QTest::keyClick(menu, Qt::Key_Escape);
            });
        }
        return false;
    }
};

// The window with three photos, the first chosen and the grid's keys.
class FocusReturnTest : public ThemeShellFixture {
protected:
    // Empty until the first startWith of a test, then kept, so later rounds of the same test
    // reopen the same files.
    QString folder;
    // Full paths in name order, a.png to c.png. The tests compare them with the IDs in the
    // selection and the focused item.
    QString photos[3];

    // Leaves the window active, photos[0] both selected and focused, and the keyboard focus in the
    // browser. Callers read QApplication::focusWidget() straight afterwards to learn which widget
    // that is.
    MainWindow* startWith(ThemeKind kind)
    {
        if (folder.isEmpty()) {
            folder = makeFolder(QStringLiteral("Trip"));
            const char* names[] = {"a.png", "b.png", "c.png"};
            for (int i = 0; i < 3; ++i) {
                QImage picture(96, 64, QImage::Format_RGB32);
                // Hues 0, 100 and 200 give three pictures of clearly different colours.
                picture.fill(QColor::fromHsv(i * 100, 200, 200));
                photos[i] = folder + QLatin1Char('/') + QLatin1String(names[i]);
                picture.save(photos[i]);
            }
        }
        LumvexApp::Options options = themeOptions();
        // The settings window case opens this pane through the edit.settings action.
        options.panes.settingsWindow = SettingsWindow::paneFactory();
        MainWindow* window = startIn(kind, QSize(1200, 800), std::move(options));
        open(folder, 3);
        AppState& state = *app->state();
        state.setSelection({photos[0]});
        state.setFocusedID(photos[0]);
        // Must come before the focus is set and keys are sent: in an inactive window focusBrowser
        // would only change the window's own focusWidget(), while QApplication::focusWidget(),
        // which key() uses, would not follow.
        QApplication::setActiveWindow(window);
        window->content()->focusBrowser();
        settle();
        return window;
    }

    // Looked up afresh on each call, since callers poll it while the pane may still be null.
    QWidget* viewer(MainWindow* window) { return window->content()->panes().viewer; }

    // Looks up the target at the moment of the press, so a sequence of keys follows the focus as
    // earlier keys move it.
    static void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
    }

    // Return on the chosen photo, until the viewer shows it with the keys.
    void openViewer(MainWindow* window)
    {
        key(Qt::Key_Return);
        // Being visible is not enough: until the focus is inside the viewer, the next key would
        // still go to the grid. A null focus widget counts as not inside.
        ASSERT_TRUE(waitUntil([&] {
            QWidget* v = viewer(window);
            return v && v->isVisible() && v->isAncestorOf(QApplication::focusWidget());
        }));
        settle();
    }

    // Tab from where the keys are onto the next button.
    static QAbstractButton* tabToAButton()
    {
        // Tab is pressed before the first look, so a button that already has the focus is not
        // returned at once. Tab order is a ring, so the limit of 40 presses ends the search when
        // no enabled button turns up, and the caller gets null.
        for (int i = 0; i < 40; ++i) {
            key(Qt::Key_Tab);
            if (auto* b = qobject_cast<QAbstractButton*>(QApplication::focusWidget()); b && b->isEnabled())
                return b;
        }
        return nullptr;
    }
};

} // namespace

// Whatever closes — the viewer (Escape on the picture or on a button of its
// bar), the comparison, an edit mode, a menu, a window — the keys go back to
// the control that had them before it opened, in every theme, and the arrows
// act there at once.
TEST_F(FocusReturnTest, ClosingGivesTheKeysBackWhereTheyWereAndTheArrowsAct)
{
    // Selects the steps that open and close something; the checks after the switch are shared by
    // all six.
    enum class Close { viewerFromPicture, viewerFromButton, compare, cropMode, menu, window };
    const struct {
        const char* name;
        Close close;
    } cases[] = {
        {"viewer, Escape on the picture", Close::viewerFromPicture},
        {"viewer, Escape on a button of its bar", Close::viewerFromButton},
        {"comparison, Escape", Close::compare},
        {"crop mode, Escape on its first control", Close::cropMode},
        {"the grid's menu, Escape", Close::menu},
        {"the settings window, closed", Close::window},
    };
    for (ThemeKind kind : EnumCases<ThemeKind>::all) {
        for (const auto& c : cases) {
            SCOPED_TRACE(rawValue(kind).toStdString() + ": " + c.name);
            MainWindow* window = startWith(kind);
            AppState& state = *app->state();
            QWidget* grid = QApplication::focusWidget();
            QWidget* browser = window->content()->panes().browser;
            // The focus may sit on the browser pane itself or on a view inside it, and both are
            // accepted.
            ASSERT_TRUE(grid && (grid == browser || browser->isAncestorOf(grid)));
            // Where the keys must come back to, and what the arrows then move.
            QWidget* expected = grid;
            // Evaluated after Right is pressed. By default the focused item must have left
            // photos[0]; the comparison and crop cases replace this with a test that fits where
            // their focus returns.
            std::function<bool()> arrowsMoved = [&] { return state.focusedID() != std::optional<QString>(photos[0]); };

            switch (c.close) {
            case Close::viewerFromPicture:
                openViewer(window);
                // Makes sure Escape is handled by the picture here, and not by a button of the bar
                // as in the next case.
                ASSERT_TRUE(qobject_cast<ImageCanvasView*>(QApplication::focusWidget()));
                key(Qt::Key_Escape);
                break;
            case Close::viewerFromButton: {
                openViewer(window);
                QAbstractButton* button = tabToAButton();
                ASSERT_TRUE(button);
                key(Qt::Key_Escape);
                break;
            }
            case Close::compare:
                // The comparison needs two photos, so the selection made by startWith is widened
                // first.
                state.setSelection({photos[0], photos[1]});
                state.setFocusedID(photos[0]);
                settle();
                ASSERT_TRUE(window->action(QStringLiteral("image.compare")));
                window->action(QStringLiteral("image.compare"))->trigger();
                ASSERT_TRUE(waitUntil([&] {
                    QWidget* compare = window->content()->panes().compare;
                    return compare && compare->isVisible();
                }));
                settle();
                key(Qt::Key_Escape);
                // Two photos are still selected when the comparison closes, so a Right that acts
                // in the grid shows as the selection dropping from two to one.
                arrowsMoved = [&] { return state.selection().size() == 1; };
                break;
            case Close::cropMode: {
                openViewer(window);
                auto* imageViewer = qobject_cast<ImageViewerView*>(viewer(window));
                ASSERT_TRUE(imageViewer);
                QAbstractButton* crop = imageViewer->toolbar()->button(Localization::text("裁剪"));
                ASSERT_TRUE(crop);
                // Pressed from the keyboard once the picture is there to crop.
                ASSERT_TRUE(waitUntil([&] {
                    // The predicate runs repeatedly, so the press is repeated until the mode
                    // starts. The check on isEditingImage() stops another Space from being sent
                    // once it has.
                    if (crop->isVisible() && crop->isEnabled() && !state.isEditingImage()) {
                        crop->setFocus(Qt::TabFocusReason);
                        key(Qt::Key_Space);
                    }
                    return state.isEditingImage();
                }));
                settle();
                // Entering the mode has to move the focus off the crop button; otherwise finding
                // it there after Escape would prove nothing.
                QWidget* first = QApplication::focusWidget();
                ASSERT_TRUE(first && first != crop && viewer(window)->isAncestorOf(first))
                    << "the mode's first control has the keys, not " << nameOf(first).toStdString();
                key(Qt::Key_Escape);
                ASSERT_TRUE(waitUntil([&] { return !state.isEditingImage(); }));
                // Escape ends only the mode and the viewer stays open, so the focus belongs on the
                // button that started it, and Right is expected to step the viewer to another
                // picture.
                expected = crop;
                arrowsMoved = [&] { return state.viewerImage() && state.viewerImage()->path != photos[0]; };
                break;
            }
            case Close::menu: {
                // Escape on the menu as soon as it shows.
                EscapeOnMenu closer;
                // Installed before the key is sent, so that the menu's Show event cannot be
                // missed.
                qApp->installEventFilter(&closer);
                key(Qt::Key_F10, Qt::ShiftModifier);
                // Both halves are needed: no popup is active before the menu opens either, so the
                // count has to show that one did.
                const bool closed = waitUntil([&] { return closer.menus > 0 && !QApplication::activePopupWidget(); });
                qApp->removeEventFilter(&closer);
                ASSERT_TRUE(closed);
                // The offscreen platform gave the menu the window's activation;
                // a window manager never does.
                QApplication::setActiveWindow(window);
                break;
            }
            case Close::window: {
                window->action(QStringLiteral("edit.settings"))->trigger();
                QWidget* settingsWindow = nullptr;
                // The settings window is a top-level widget of its own, so it is searched for
                // among those and recognised by class name.
                ASSERT_TRUE(waitUntil([&] {
                    for (QWidget* w : QApplication::topLevelWidgets()) {
                        if (w != window && w->isVisible() && w->inherits("SettingsWindow"))
                            settingsWindow = w;
                    }
                    return settingsWindow != nullptr;
                }));
                // Moves the focus out of the main window, so that its return after the close is a
                // real change.
                QApplication::setActiveWindow(settingsWindow);
                settle();
                settingsWindow->close();
                // What the window manager does for the window left.
                QApplication::setActiveWindow(window);
                break;
            }
            }
            // The focus is judged once the viewer is gone. Crop mode is exempt because its viewer
            // stays open, and cases that never opened one pass at once.
            ASSERT_TRUE(waitUntil([&] {
                QWidget* v = viewer(window);
                return c.close == Close::cropMode || !v || !v->isVisible();
            }));
            settle();
            // This is the focus the window remembers, which it has even while inactive; the
            // hasFocus() check below adds that the window is active and the widget really receives
            // the keys.
            EXPECT_EQ(window->focusWidget(), expected) << "the keys are on " << nameOf(window->focusWidget()).toStdString()
                                                       << ", not on " << nameOf(expected).toStdString();
            EXPECT_TRUE(expected->hasFocus());
            key(Qt::Key_Right);
            settle();
            EXPECT_TRUE(arrowsMoved()) << "Right did nothing on " << nameOf(QApplication::focusWidget()).toStdString();
            // Ends this app before the next case starts another. The window, state and widget
            // pointers above belong to this round and are not used after it.
            app.reset();
        }
    }
}

// A stop of the information panel (its scrolling details, the name at its
// top, each value) has no use for Escape: it gives the keys back to the
// content, where the arrows act.
TEST_F(FocusReturnTest, EscapeInAnInformationFieldGivesTheKeysToTheContent)
{
    for (ThemeKind kind : EnumCases<ThemeKind>::all) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        MainWindow* window = startWith(kind);
        AppState& state = *app->state();
        state.setInfoPanelVisible(true);
        settle();
        QWidget* grid = QApplication::focusWidget();
        // QPointer turns null if the panel replaces a field while the loop below runs, so the
        // assertion there stops the test before a deleted widget is used.
        QList<QPointer<QWidget>> fields;
        ASSERT_TRUE(waitUntil([&] {
            // The predicate may run several times; without this, fields from earlier polls would
            // be counted again.
            fields.clear();
            for (QScrollArea* area : window->findChildren<QScrollArea*>()) {
                if (area->isVisible() && (area->focusPolicy() & Qt::TabFocus)
                    && area->accessibleName() == Localization::text("信息"))
                    fields << area;
            }
            for (QTextEdit* t : window->findChildren<QTextEdit*>()) {
                // The search goes through QTextEdit and the C++ type then picks out the value
                // fields, which works whether or not InfoValueField has a Qt meta-object of its
                // own.
                auto* f = dynamic_cast<InfoValueField*>(t);
                if (f && f->isVisible() && (f->focusPolicy() & Qt::TabFocus) && !f->toPlainText().isEmpty())
                    fields << f;
            }
            // The panel fills in after it is shown, so fewer than three stops means it is not
            // ready yet.
            return fields.size() >= 3;
        }));
        for (const QPointer<QWidget>& field : fields) {
            ASSERT_TRUE(field);
            SCOPED_TRACE(nameOf(field).toStdString());
            // Focuses the field with the reason a real Tab would give, as handlers may tell it
            // from a mouse click.
            field->setFocus(Qt::TabFocusReason);
            settle();
            ASSERT_EQ(QApplication::focusWidget(), field.data());
            key(Qt::Key_Escape);
            settle();
            EXPECT_EQ(window->focusWidget(), grid) << "the keys are on " << nameOf(window->focusWidget()).toStdString();
        }
        // The last Escape left the focus on the grid with photos[0] still its item, so Right has
        // to move away from it.
        key(Qt::Key_Right);
        settle();
        EXPECT_NE(state.focusedID(), std::optional<QString>(photos[0]));
        app.reset();
    }
}

// Down in the search field goes on to the first result.
TEST_F(FocusReturnTest, DownInTheSearchFieldGoesToTheFirstResult)
{
    for (ThemeKind kind : EnumCases<ThemeKind>::all) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        MainWindow* window = startWith(kind);
        AppState& state = *app->state();
        QWidget* grid = QApplication::focusWidget();
        // With nothing selected or focused beforehand, the item found after Down can only come
        // from the search.
        state.setSelection({});
        state.setFocusedID(std::nullopt);
        key(Qt::Key_F, Qt::ControlModifier);
        settle();
        QWidget* field = QApplication::focusWidget();
        ASSERT_TRUE(field && field != grid);
        QTest::keyClicks(field, QStringLiteral("b"));
        // Only b.png contains the letter, so one result means the filter has been applied. A Down
        // sent earlier could land on an item of the unfiltered list.
        ASSERT_TRUE(waitUntil([&] { return state.displayedImages().size() == 1; }));
        key(Qt::Key_Down);
        settle();
        EXPECT_EQ(window->focusWidget(), grid) << "the keys are on " << nameOf(window->focusWidget()).toStdString();
        EXPECT_EQ(state.focusedID(), std::optional<QString>(photos[1]));
        EXPECT_EQ(state.selection(), QSet<QString>{photos[1]});
        app.reset();
    }
}

// Tab walks the information panel's fields in the order they show, top to
// bottom, every theme: the rows made for a photo come before the path
// under them.
TEST_F(FocusReturnTest, TabWalksTheInformationPanelInReadingOrder)
{
    for (ThemeKind kind : EnumCases<ThemeKind>::all) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        MainWindow* window = startWith(kind);
        app->state()->setInfoPanelVisible(true);
        settle();
        QList<InfoValueField*> fields;
        ASSERT_TRUE(waitUntil([&] {
            fields.clear();
            for (QTextEdit* t : window->findChildren<QTextEdit*>()) {
                auto* f = dynamic_cast<InfoValueField*>(t);
                // Fields without text count here too, unlike in the Escape test, because Tab stops
                // on them as well.
                if (f && f->isVisible() && (f->focusPolicy() & Qt::TabFocus))
                    fields << f;
            }
            return fields.size() >= 3;
        }));
        auto top = [](const QWidget* w) { return w->mapToGlobal(QPoint()); };
        // Starts from the highest field on screen and not from the first one found, since the
        // order of findChildren follows the object tree and not the layout.
        InfoValueField* first = *std::min_element(fields.cbegin(), fields.cend(), [&](auto* a, auto* b) {
            return top(a).y() < top(b).y();
        });
        first->setFocus(Qt::TabFocusReason);
        QList<QWidget*> walk{first};
        for (int i = 0; i < 60; ++i) {
            key(Qt::Key_Tab);
            auto* now = dynamic_cast<InfoValueField*>(QApplication::focusWidget());
            // The walk ends when Tab leaves the value fields or comes back to one already visited;
            // 60 presses is the upper limit.
            if (!now || walk.contains(now))
                break;
            walk << now;
        }
        // Entries such as "name@120", with the vertical position, let a failure message show the
        // order that was walked.
        QStringList names;
        for (QWidget* w : walk)
            names << w->accessibleName() + QLatin1Char('@') + QString::number(top(w).y());
        // Equal counts mean that Tab went through all the fields in one run, with no other control
        // in between.
        EXPECT_EQ(walk.size(), fields.size()) << names.join(QStringLiteral(" | ")).toStdString();
        for (qsizetype i = 1; i < walk.size(); ++i) {
            const QPoint a = top(walk[i - 1]), b = top(walk[i]);
            // Tops within 2 pixels count as one row, where x has to grow. From y 100, a field at
            // 103 is below and passes; one at 101 passes only if it lies further right; one at 97
            // fails.
            EXPECT_TRUE(b.y() > a.y() + 2 || (std::abs(b.y() - a.y()) <= 2 && b.x() > a.x()))
                << "out of reading order: " << names.join(QStringLiteral(" | ")).toStdString();
        }
        app.reset();
    }
}

namespace {

// What a person hears or reads of a control: its name, text and help.
QString labelOf(const QWidget* w)
{
    // The bars keep the parts apart, so a name searched for with contains() cannot match across
    // the end of one part and the start of the next.
    QString label = w->accessibleName() + QLatin1Char('|') + w->toolTip();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        label += QLatin1Char('|') + b->text();
    return label;
}

} // namespace

// Escape on a control of the window's bars (Classic's 批量 and 排序,
// Aurora's selection bar over the grid, the window buttons, the sidebar's
// and the information panel's buttons) gives the keys to the grid, in every theme,
// as Escape on the viewer's bar leaves the viewer; the arrows act there.
TEST_F(FocusReturnTest, EscapeOnAButtonOfTheWindowsBarsGivesTheKeysToTheContent)
{
    const struct {
        ThemeKind kind;
        // Matched as a part of labelOf(), so a longer label or tooltip also counts. Clay and Pop
        // name none and rely on the minimum number of controls tried.
        QStringList mustMeet; // controls that must be among those tried
    } themes[] = {
        {ThemeKind::classic, {QStringLiteral("排序"), QStringLiteral("批量")}},
        {ThemeKind::aurora, {QStringLiteral("拷贝")}},
        {ThemeKind::clay, {}},
        {ThemeKind::pop, {}},
    };
    for (const auto& theme : themes) {
        SCOPED_TRACE(rawValue(theme.kind).toStdString());
        MainWindow* window = startWith(theme.kind);
        AppState& state = *app->state();
        QWidget* grid = QApplication::focusWidget();
        QWidget* browser = window->content()->panes().browser;
        ASSERT_TRUE(grid && (grid == browser || browser->isAncestorOf(grid)));
        // Aurora's selection bar comes in with a transition.
        for (const QString& name : theme.mustMeet)
            ASSERT_TRUE(waitUntil([&] {
                for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
                    if (b->isVisible() && b->isEnabled() && labelOf(b).contains(name))
                        return true;
                }
                return false;
            })) << name.toStdString();
        // Collected once, before any key is sent; QPointer lets the loop notice controls that are
        // destroyed along the way.
        QList<QPointer<QWidget>> controls;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // An editable combo box is left out because it takes typed text and so is not a plain
            // control like the others.
            const bool kind = qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSlider*>(w)
                              || (qobject_cast<QComboBox*>(w) && !static_cast<QComboBox*>(w)->isEditable());
            if (kind && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                controls << w;
        }
        QStringList tried;
        for (const QPointer<QWidget>& control : controls) {
            // The grid getting the focus back may hide, disable or remove a control listed
            // earlier. Such a control is skipped, and the checks on tried make sure enough were
            // still covered.
            if (!control || !control->isVisible() || !control->isEnabled())
                continue;
            SCOPED_TRACE(nameOf(control).toStdString());
            control->setFocus(Qt::TabFocusReason);
            settle();
            ASSERT_EQ(QApplication::focusWidget(), control.data());
            key(Qt::Key_Escape);
            settle();
            tried << labelOf(control);
            EXPECT_EQ(window->focusWidget(), grid) << "the keys stayed on " << nameOf(window->focusWidget()).toStdString();
            EXPECT_FALSE(QApplication::activePopupWidget());
            // Escape must not act as a press of the control, which could open a menu or the
            // viewer.
            EXPECT_FALSE(state.viewerImage().has_value());
        }
        // Without a minimum the test would pass when the loop had found nothing to try.
        EXPECT_GE(tried.size(), 3);
        // Being visible at the start is not enough: the named controls must have taken the focus
        // and received Escape.
        for (const QString& name : theme.mustMeet)
            EXPECT_TRUE(tried.join(QLatin1Char('\n')).contains(name))
                << name.toStdString() << " not among " << tried.join(QStringLiteral("; ")).toStdString();
        key(Qt::Key_Right);
        settle();
        EXPECT_NE(state.focusedID(), std::optional<QString>(photos[0])) << "Right did nothing";
        app.reset();
    }
}

// Ctrl+Up is the Go menu's 上一级文件夹 wherever the browser has the keys —
// the grid, the list, the details — never a step of the keyboard's item;
// Alt+Up goes up too. The folder shown anew is the parent.
TEST_F(FocusReturnTest, CtrlUpGoesUpAFolderFromEveryViewOfTheBrowser)
{
    MainWindow* window = startWith(ThemeKind::classic);
    AppState& state = *app->state();
    // The folder that holds the photos' folder, which is where going up one level must lead.
    const QString parent = QFileInfo(folder).absolutePath();
    const struct {
        const char* name;
        AppState::ViewMode mode;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"grid, Ctrl+Up", AppState::ViewMode::Grid, Qt::ControlModifier},
        {"list, Ctrl+Up", AppState::ViewMode::List, Qt::ControlModifier},
        {"details, Ctrl+Up", AppState::ViewMode::Details, Qt::ControlModifier},
        {"grid, Alt+Up", AppState::ViewMode::Grid, Qt::AltModifier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode is set before focusBrowser(), so that the focus goes to the view of that mode.
        state.setViewMode(c.mode);
        // The window is shared by all four cases and the previous one ended in the parent folder,
        // so the photos are opened again.
        open(folder, 3);
        // The middle photo has a neighbour before it, so a key that wrongly stepped the item could
        // move it, and the failure message prints where it went.
        state.setSelection({photos[1]});
        state.setFocusedID(photos[1]);
        window->content()->focusBrowser();
        settle();
        QWidget* view = QApplication::focusWidget();
        ASSERT_TRUE(view && window->content()->panes().browser->isAncestorOf(view));
        key(Qt::Key_Up, c.modifiers);
        // currentFolder() is optional, so having no folder open compares unequal to the parent and
        // does not count as having gone up.
        EXPECT_TRUE(waitUntil([&] { return state.currentFolder() == std::optional<QString>(parent); }))
            << "still in " << state.currentFolder().value_or(QString()).toStdString() << ", the keys' item "
            << state.focusedID().value_or(QString()).toStdString();
        settle();
    }
}
