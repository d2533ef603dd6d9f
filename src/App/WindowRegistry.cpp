#include "App/WindowRegistry.h"

#include "Views/Common/FirstFrame.h"

#include <QApplication>
#include <QPointer>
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
    // The new window's decoration is unknown until it is shown: the
    // opener's stands for it.
    const QRect inner = opener->geometry(), outer = opener->frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    const QScreen* screen = opener->screen();
    const WindowRegistry::Placement placed = WindowRegistry::placement(
        size, made->minimumSize(), outer.center(), frame, screen ? screen->availableGeometry() : QRect());
    if (placed.size != made->size())
        made->resize(placed.size);
    made->move(placed.frameTopLeft);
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
    // In front of the window it was asked from, also when that one came up
    // last (the main window after a relaunch).
    made->raise();
    made->activateWindow();
    // The window manager frames a window a moment after it is shown, perhaps
    // with a decoration its opener did not have (a frameless main window
    // opening a framed one): a frame that reaches past the screen's room is
    // brought back inside, once only: where the person moves the window
    // afterwards is theirs. The main window fits itself to the screen.
    if (key != QLatin1String("main")) {
        FirstFrame::whenFramed(made, [made = QPointer<QWidget>(made)] {
            if (made)
                keepInside(made);
        });
    }
    return made;
}

void WindowRegistry::keepInside(QWidget* made)
{
    const QScreen* screen = made->screen();
    if (!screen || made->isMaximized() || made->isFullScreen())
        return;
    const QRect room = screen->availableGeometry(), outer = made->frameGeometry(), inner = made->geometry();
    if (room.contains(outer))
        return;
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    const WindowRegistry::Placement placed =
        WindowRegistry::placement(made->size(), made->minimumSize(), outer.center(), frame, room);
    if (placed.size != made->size())
        made->resize(placed.size);
    made->move(placed.frameTopLeft);
}

WindowRegistry::Placement WindowRegistry::placement(const QSize& wanted, const QSize& minimum,
                                                    const QPoint& openerCentre, const QMargins& frame,
                                                    const QRect& room)
{
    QSize size = wanted;
    if (room.isValid()) {
        const QSize most = room.size().shrunkBy(frame);
        size = size.boundedTo(most).expandedTo(minimum);
    }
    QRect outer(QPoint(), size.grownBy(frame));
    outer.moveCenter(openerCentre);
    if (room.isValid()) {
        outer.moveLeft(std::clamp(outer.left(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())));
        outer.moveTop(std::clamp(outer.top(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
    }
    return {outer.topLeft(), size};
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
