#pragma once

#include <QToolButton>

#include <functional>

// Copies the shown picture for pasting into a chat window. The copy runs in
// the background; presses meanwhile are ignored. A copy that succeeded shows
// a checkmark for 1.5 s (from that press; a later press neither cancels nor
// postpones its reset).
class SendButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int checkmarkMilliseconds = 1500;

    // Starts the copy and calls `done` with whether the clipboard took it;
    // false (and `done` never called) when it could not start.
    using Action = std::function<bool(std::function<void(bool accepted)> done)>;

    explicit SendButton(QWidget* parent = nullptr);

    void setAction(Action action) { m_action = std::move(action); }

    // Runs `then` after `milliseconds`; a QTimer unless a test sets its own
    // clock.
    using Delay = std::function<void(int milliseconds, std::function<void()> then)>;
    void setDelay(Delay delay) { m_delay = std::move(delay); }

    bool isSending() const { return m_sending; }
    bool showsCheckmark() const { return m_done; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void press();
    void refreshIcon();

    Action m_action;
    Delay m_delay;
    bool m_sending = false;
    bool m_done = false;
    quint64 m_serial = 0;
};
