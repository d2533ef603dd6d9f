/*
 * Covers its window in black and handles the keys for leaving, playing and walking its controls. A
 * filter on the application sees Escape and F11 ahead of the widget they are meant for, and
 * leavesOn decides which are the cover's. Keys that reach the cover itself go through event and
 * keyPressEvent. Tab goes round a list built afresh on each press.
 */
#include "Views/Viewer/FullScreenCover.h"

#include "Utilities/Localization.h"
#include "Views/Viewer/ViewerKeyFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

// Both callbacks are called without a check, so each must hold a function.
FullScreenCover::FullScreenCover(QWidget* window, std::function<void()> leave, std::function<void()> playPause)
    : QWidget(window)
    , m_leave(std::move(leave))
    , m_playPause(std::move(playPause))
{
    // Black painted, not set as the palette's window colour: the
    // player's controls inherit the palette and would read the black
    // as the theme's own (black bar, black text).
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(Localization::text("全屏"));
    ViewerKeyFilter::letWidgetTakeKeys(this, {Qt::Key_Escape, Qt::Key_F11, Qt::Key_Space});
    window->installEventFilter(this);
    // Before the viewer's own keys: its Escape would close it.
    qApp->installEventFilter(this);
    setGeometry(window->rect());
}

void FullScreenCover::paintEvent(QPaintEvent* event)
{
    QPainter(this).fillRect(event->rect(), Qt::black);
}

bool FullScreenCover::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && leavesOn(watched, static_cast<QKeyEvent*>(event))) {
        // A key comes as ShortcutOverride first, and accepting that keeps it from setting off a
        // shortcut; the KeyPress after it leaves. Repeats of a held key are swallowed without
        // leaving again.
        event->accept();
        if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            m_leave();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool FullScreenCover::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_F11 || key == Qt::Key_Space) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void FullScreenCover::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_F11:
        if (!event->isAutoRepeat())
            m_leave();
        return;
    case Qt::Key_Space:
        if (!event->isAutoRepeat())
            m_playPause();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool FullScreenCover::focusNextPrevChild(bool next)
{
    // The ring starts at what the cover holds (the video, named as its
    // file), never at the cover, a filler a reader would hear as such.
    QWidget* home = this;
    // The first visible, enabled child that can take focus is the home; without one the cover
    // itself is.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isVisibleTo(this) && child->isEnabled() && child->focusPolicy() != Qt::NoFocus) {
            home = child;
            break;
        }
    }
    QList<QWidget*> stops{home};
    QWidget* top = window();
    // The chain is a ring through the whole window, so the walk ends back at the top. Widgets with
    // a focus proxy are skipped, as they would pass the focus on to another one.
    for (QWidget* w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain()) {
        if (w != home && w != this && isAncestorOf(w) && !w->focusProxy() && (w->focusPolicy() & Qt::TabFocus)
            && w->isVisibleTo(this) && w->isEnabled())
            stops << w;
    }
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    const qsizetype count = stops.size();
    // With 4 stops, Backtab from the first gives (0 + 3) % 4 = 3, the last. Focus outside the list
    // goes to the first stop in both directions.
    const qsizetype to = at < 0 ? 0 : (at + (next ? 1 : count - 1)) % count;
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool FullScreenCover::leavesOn(QObject* watched, const QKeyEvent* key) const
{
    // The filter stays installed while the cover is hidden, hence isVisible. Key events also pass
    // it on their way to a QWindow; the widget test drops those and makes the cast below valid.
    if ((key->key() != Qt::Key_Escape && key->key() != Qt::Key_F11) || !watched->isWidgetType() || !isVisible())
        return false;
    // A keypad key carries its own modifier and still counts.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || QApplication::activePopupWidget()
        || QApplication::activeModalWidget())
        return false;
    const auto* widget = static_cast<const QWidget*>(watched);
    return widget->window() == window();
}
