#pragma once

#include <QEvent>
#include <QObject>
#include <QPoint>

#include <optional>

class QKeyEvent;
class QWidget;

// The keys of whatever control has the focus that Qt leaves to each widget,
// in one place for the whole application and for the panes whose own key
// filters see keys first (the viewer): Return and keypad Enter press a
// focused button (Space already does), and Shift+F10 opens the focused
// control's context menu as the Menu key does, both at the same place: the
// current item of an item view, the text cursor of a text control, else the
// control's centre. A window opened by a key shows its focus from the start.
// Installed once on the application.
class FocusKeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether Return presses `widget`: an enabled button, except a check box
    // or radio button (Space toggles them; Return is the window's) and a
    // push button in a dialog, whose default-button rule decides.
    static bool returnPresses(const QWidget* widget);
    // Return or keypad Enter alone; Shift+F10.
    static bool isReturn(const QKeyEvent& key);
    static bool isMenuKey(const QKeyEvent& key);

    // Where the keyboard opens `widget`'s context menu, in its coordinates.
    static QPoint contextMenuPoint(const QWidget* widget);
    // Sends `widget` the keyboard's context-menu event at contextMenuPoint().
    static void openContextMenu(QWidget* widget, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Carries out `event` (a ShortcutOverride or KeyPress of the focused
    // `widget`) when it is one of these keys: true when taken. A filter that
    // sees keys before this one calls it so both act alike.
    static bool take(QWidget* widget, QEvent* event);

    // Whether the person's last input was a key rather than the pointer:
    // focus the program moves after a key (Escape out of a mode, Return on
    // a photo) is shown as keyboard focus. False until an instance sees input.
    static bool lastInputWasKey();
    // Whether a canvas that draws its own ring shows it after taking the
    // focus for `reason`: Tab and shortcuts show it, a move by the program
    // shows it when a key led there (Return on a tile, Escape out of a mode
    // or full screen), a click hides it; none when it comes back from a menu
    // or another window, where the ring stays as it was.
    static std::optional<bool> ringAfterFocusIn(Qt::FocusReason reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
