#include "App/WindowRegistry.h"

#include <QApplication>
#include <QScreen>

#include <algorithm>

namespace {

// Opened beside the window it came from, as a dialog would be, rather than wherever the
// window manager finds room (openbox put the settings at the screen's corner). A window
// that placed itself, like the main window with its saved frame, keeps its place.
void centreOn(QWidget* made, const QWidget* opener)
{
    if (!opener || opener == made || made->testAttribute(Qt::WA_Moved))
        return;
    made->ensurePolished();
    const QSize size = made->testAttribute(Qt::WA_Resized)
        ? made->size()
        : made->sizeHint().expandedTo(made->minimumSize()).boundedTo(made->maximumSize());
    QRect frame(QPoint(), size);
    frame.moveCenter(opener->frameGeometry().center());
    if (const QScreen* screen = opener->screen()) {
        const QRect room = screen->availableGeometry();
        frame.moveLeft(std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() + 1 - frame.width())));
        frame.moveTop(std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() + 1 - frame.height())));
    }
    made->move(frame.topLeft());
}

} // namespace

WindowRegistry::~WindowRegistry()
{
    closeAll();
}

QWidget* WindowRegistry::open(const QString& key, const std::function<QWidget*()>& factory)
{
    if (QWidget* open = window(key)) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    QWidget* made = factory ? factory() : nullptr;
    if (!made)
        return nullptr;
    m_windows.insert(key, made);
    QWidget* opener = QApplication::activeWindow();
    centreOn(made, opener ? opener : window(QStringLiteral("main")));
    made->show();
    return made;
}

QWidget* WindowRegistry::window(const QString& key) const
{
    return m_windows.value(key).data();
}

QStringList WindowRegistry::keys() const
{
    QStringList out;
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it) {
        if (it.value())
            out << it.key();
    }
    out.sort();
    return out;
}

void WindowRegistry::closeAll()
{
    const QString mainKey = QStringLiteral("main");
    QList<QPointer<QWidget>> order;
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it) {
        if (it.key() != mainKey)
            order << it.value();
    }
    order << m_windows.value(mainKey);
    m_windows.clear();
    for (const QPointer<QWidget>& w : order) {
        if (w) {
            w->hide();
            delete w.data();
        }
    }
}
