#pragma once

#include <QObject>

class QWidget;

// The keys of whatever control has the focus that Qt leaves to each widget:
// Return and keypad Enter press a focused button of our own (Space already
// does; a push button, check box or radio button keeps its own rule), and
// Shift+F10 opens the focused control's context menu, as the Menu key does.
// Installed once on the application.
class FocusKeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether Return presses `widget`: an enabled button that is not a push
    // button, check box or radio button.
    static bool returnPresses(const QWidget* widget);

    // Whether the person's last input was a key rather than the pointer:
    // focus the program moves after a key (Escape out of a mode, Return on
    // a photo) is shown as keyboard focus. False until an instance sees input.
    static bool lastInputWasKey();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
