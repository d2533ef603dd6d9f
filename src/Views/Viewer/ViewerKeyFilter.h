#pragma once

#include "App/Viewer/ViewerKeyMap.h"

#include <QObject>
#include <QList>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

// The viewer's keyboard, installed on the application while the viewer is
// shown, so it sees keys before the focused widget and the menus do. It
// decides only for its own window's keys, and not while a modal dialog or a
// window-modal sheet is up, a menu bar or menu is active, a slideshow runs
// or a text field has the focus. A key goes first to the focused control:
// Space and Return press a focused button, the arrows move a focused slider,
// Tab moves the focus; the viewer's map answers only the keys the focused
// control does not use. A key it takes is claimed at ShortcutOverride (so
// Delete never also reaches the menu's trash) and carried out at KeyPress.
// Return on a button and Shift+F10 go the application's one way (FocusKeys).
class ViewerKeyFilter : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The viewer's mode and file; isAutoRepeat is filled in here.
        std::function<ViewerKeyContext()> context;
        std::function<void(ViewerKeyCommand)> perform;
    };

    ViewerKeyFilter(QWidget* host, Hooks hooks, QObject* parent = nullptr);
    ~ViewerKeyFilter() override;

    // On the application; a second install does nothing.
    void install();
    void remove();
    bool isInstalled() const { return m_installed; }

    // Whether the filter decides for `key` sent to `receiver` now.
    bool decidesFor(const QWidget* receiver, const QEvent* key = nullptr) const;
    // The rule behind it, for any pane that takes keys while shown: the key
    // goes to `host`'s window, which is visible, with no modal dialog, popup
    // or window-modal sheet up and no text field focused, and it is not a
    // Return or Escape that a text field is handling.
    static bool paneTakesKey(const QWidget* host, const QWidget* receiver, const QEvent* key = nullptr);

    // A control of its own kind keeps these keys while it has the focus, on
    // top of what its class uses (focusedControlUses); every other key still
    // goes to the viewer's map.
    static void letWidgetTakeKeys(QWidget* widget, const QList<int>& keys);
    static bool widgetTakesKey(const QWidget* widget, int key);
    // Whether the focused `widget` acts on `key` itself: buttons on Space and
    // Return, sliders, spin boxes, pop-ups and lists on their arrows and page
    // keys, any control on Tab and Shift+Tab, and the keys given with
    // letWidgetTakeKeys.
    static bool focusedControlUses(const QWidget* widget, const QKeyEvent& key);
    // A menu bar has the keyboard (Alt or F10 highlighted it) or a menu is open.
    static bool menuIsActive(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_host;
    Hooks m_hooks;
    bool m_installed = false;
};
