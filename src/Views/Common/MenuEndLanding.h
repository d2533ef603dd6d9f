#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QFocusEvent;
class QWindow;

// Where the keys are once a menu closes, told to a reader once. Qt gives the
// keys back to the control that had them without a word when that control
// never lost them (a button whose menu it was, a view under a context menu),
// so a reader heard the menu end and then nothing, not where the keys went.
// Views that tell their own landing (the grid's item, the table's row) or a
// command that moves the keys is heard as it was; only silence is filled.
// Also keeps from a reader the window "activated" again that Qt tells as a
// popup of ours takes the keys and gives them back: the window's activation
// never changed, and a reader hearing it reads the window's title over the
// control. Installed once on the application.
//
// A choice runs after its menu has given the keys back, and one that opens
// a window (a sheet, a dialog, an editor) does so a turn later still: the
// view under the menu must not tell its landing in between, or a reader
// hears the old file before the window. Such a view hands its telling over
// (`tellsLandingOf`), and it is settled here, with the silence check, once
// the choice has run: told when the keys stayed, dropped when a window
// opened or the keys went on.
class MenuEndLanding : public QObject {
    Q_OBJECT
public:
    explicit MenuEndLanding(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // For a view that tells its own landing on a later turn, when the keys
    // came back to it from a menu: while that menu's end is still being
    // settled, takes the telling over and answers true. `tell` is then
    // called once: with true when the choice left the keys on `view` and
    // nothing was told since (the view tells its landing now), with false
    // when a window opened over it or the keys went elsewhere (the view lets
    // its landing go untold). False when no menu is ending: the view tells
    // it itself, as it would without a menu.
    static bool tellsLandingOf(QWidget* view, std::function<void(bool tell)> tell);

private:
    bool keepsActivationFromReader(QWindow* window, QFocusEvent* event);
    void noteTold(QWindow* window, bool active);
    void activatedWhenClosed(QWidget* popup);
    void menuShown();
    void menuHidden();
    void tellIfSilent();
    void windowShown(QWidget* window);
    // A window shown since the menus opened that is still up, other than
    // `keysWindow`: the choice opened it, and it takes the keys.
    bool windowOpenedOver(const QWidget* keysWindow) const;
    // Settles the landings handed over; true when `keys` was among them.
    bool settleHandedOver(QWidget* keys);
    void supersede(QObject* view, Qt::FocusReason reason);

    bool m_open = false;
    // The window the keys were in as the menus opened.
    QPointer<QWidget> m_windowBefore;
    bool m_checkQueued = false;
    // A focus told since the menu opened: a choice moved the keys, or the
    // control told its own landing.
    quint64 m_toldBefore = 0;
    quint64 m_movesBefore = 0;
    quint64 m_moves = 0;
    // Each window's activation as a reader was last told it.
    QHash<const QWindow*, bool> m_toldActive;
    // Windows shown while a menu was open or ending.
    QList<QPointer<QWidget>> m_windowsShown;
    struct HandedOver {
        QPointer<QWidget> view;
        std::function<void(bool)> tell;
        quint64 toldBefore = 0;
    };
    QList<HandedOver> m_handedOver;
};
