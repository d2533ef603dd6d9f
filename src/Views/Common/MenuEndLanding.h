#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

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
class MenuEndLanding : public QObject {
    Q_OBJECT
public:
    explicit MenuEndLanding(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keepsActivationFromReader(QWindow* window, QFocusEvent* event);
    void noteTold(QWindow* window, bool active);
    void activatedWhenClosed(QWidget* popup);
    void menuShown();
    void menuHidden();
    void tellIfSilent();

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
};
