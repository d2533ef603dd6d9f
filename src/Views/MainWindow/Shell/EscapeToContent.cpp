/*
 * Hangs an event filter on one control, its parent, and turns a plain Escape press there into
 * ContentView::focusContent.
 */
#include "Views/MainWindow/Shell/EscapeToContent.h"

#include "Views/MainWindow/Shell/ContentView.h"

#include <QKeyEvent>
#include <QWidget>

void EscapeToContent::install(QWidget* control)
{
    control->installEventFilter(new EscapeToContent(control));
}

bool EscapeToContent::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == parent()) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Tested last because it moves the focus; when it finds nothing to focus it returns false
        // and the control gets the Escape.
        if (key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
            && ContentView::focusContent(static_cast<QWidget*>(watched))) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
