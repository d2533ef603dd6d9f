/*
 * Lets the base class handle a resize before relayout() places the parts, and schedules a repaint
 * when the palette changes.
 */
#include "Views/Common/ThemedBar.h"

#include <QEvent>

void ThemedBar::resizeEvent(QResizeEvent* event)
{
    WindowDragArea::resizeEvent(event);
    relayout();
}

void ThemedBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    WindowDragArea::changeEvent(event);
}
