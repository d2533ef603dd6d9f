/*
 * Waits for a window's first expose with an event filter object that follows the widget until it
 * has a native handle, then the handle itself. On the expose it drops both filters, queues the
 * callback and deletes itself after running it.
 */
#include "Views/Common/FirstFrame.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

class FirstExposeWatch : public QObject {
public:
    // The window is the parent, so destroying it first destroys the watch and the callback never
    // runs.
    FirstExposeWatch(QWidget* window, std::function<void()> then)
        : QObject(window), m_window(window), m_then(std::move(then))
    {
        window->installEventFilter(this);
        watchHandle();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The native window exists from the first show on.
        if (watched == m_window && event->type() == QEvent::WinIdChange)
            watchHandle();
        // Qt also sends an expose event when a window becomes hidden, hence the isExposed() check.
        if (watched == m_handle && event->type() == QEvent::Expose && m_handle->isExposed()) {
            // After the expose itself is handled, in this turn's posted events.
            QPointer<FirstExposeWatch> self(this);
            QMetaObject::invokeMethod(this, [self] {
                if (self)
                    self->fire();
            }, Qt::QueuedConnection);
            // Removed at once, not in fire(), so a second expose before the queued call cannot run
            // the callback twice.
            m_handle->removeEventFilter(this);
            m_window->removeEventFilter(this);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watchHandle()
    {
        QWindow* handle = m_window->windowHandle();
        if (!handle || handle == m_handle)
            return;
        m_handle = handle;
        handle->installEventFilter(this);
    }

    void fire()
    {
        // Moved to a local first, because the callback may destroy the window and this object with
        // it.
        std::function<void()> then = std::move(m_then);
        deleteLater();
        if (then)
            then();
    }

    QWidget* m_window;
    QPointer<QWindow> m_handle;
    std::function<void()> m_then;
};

} // namespace

namespace FirstFrame {

void whenFramed(QWidget* window, std::function<void()> then)
{
    if (!window)
        return;
    if (const QWindow* handle = window->windowHandle(); handle && handle->isExposed()) {
        then();
        return;
    }
    new FirstExposeWatch(window, std::move(then));
}

} // namespace FirstFrame
