/*
 * Gathers the Tab stops inside a panel depth-first into one list, then links each stop to the next
 * in Qt's focus chain. At each level the layout's items come first, in item order, then the shown
 * children no layout holds.
 */
#include "Views/Common/FocusOrder.h"

#include <QLayout>
#include <QList>
#include <QScrollArea>
#include <QWidget>

namespace {

bool isStop(const QWidget* w)
{
    // A widget with a focus proxy is no stop itself; the walk goes into it, where a proxy among
    // its children can be found.
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

void collect(QWidget* widget, QList<QWidget*>& stops);

void collectLayout(QLayout* layout, QList<QWidget*>& stops, QList<QWidget*>& placed)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget()) {
            // Layout widgets are also among the parent's children, so noting them stops the later
            // pass from listing them twice. Hidden ones are still collected here.
            placed << w;
            collect(w, stops);
        } else if (QLayout* inner = item->layout()) {
            collectLayout(inner, stops, placed);
        }
    }
}

void collect(QWidget* widget, QList<QWidget*>& stops)
{
    // A stop's own children are its business (a text field's viewport),
    // except the content a scroll area scrolls, which follows it.
    if (isStop(widget)) {
        stops << widget;
        if (auto* area = qobject_cast<QScrollArea*>(widget); area && area->widget())
            collect(area->widget(), stops);
        return;
    }
    QList<QWidget*> placed;
    if (QLayout* layout = widget->layout())
        collectLayout(layout, stops, placed);
    for (QObject* child : widget->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow() && !w->isHidden() && !placed.contains(w))
            collect(w, stops);
    }
}

} // namespace

void FocusOrder::followLayouts(QWidget* root)
{
    if (!root)
        return;
    QList<QWidget*> stops;
    QList<QWidget*> placed;
    if (QLayout* layout = root->layout())
        collectLayout(layout, stops, placed);
    for (QObject* child : root->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow() && !w->isHidden() && !placed.contains(w))
            collect(w, stops);
    }
    // Stops A, B, C link as A-B, then B-C; fewer than two link nothing.
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}
