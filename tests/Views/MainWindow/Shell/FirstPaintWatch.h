#pragma once

#include "Views/MainWindow/Shell/MainWindow.h"

#include <QApplication>
#include <QEvent>

#include <functional>
#include <utility>

// Calls `look` once, with the window, at the first paint of any widget of a
// main window (the themed shells cover the window itself, which may never
// paint), while that paint is under way: what it finds is what the first
// frame shows.
class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(std::function<void(MainWindow*)> look)
        : m_look(std::move(look))
    {
        qApp->installEventFilter(this);
    }
    ~FirstPaintWatch() override { qApp->removeEventFilter(this); }

    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_painted || event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto* window = qobject_cast<MainWindow*>(static_cast<QWidget*>(watched)->window());
        if (!window)
            return false;
        m_painted = true;
        m_look(window);
        return false;
    }

private:
    std::function<void(MainWindow*)> m_look;
    bool m_painted = false;
};
