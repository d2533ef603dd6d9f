#include "Views/Common/ScrollAreaAccessible.h"

#include "Views/Common/Accessibility.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QScrollArea>
#include <QScrollBar>

namespace {

class ScrollAreaInterface : public QAccessibleWidget {
public:
    explicit ScrollAreaInterface(QAbstractScrollArea* area)
        : QAccessibleWidget(area, QAccessible::Client)
    {
    }

    bool isValid() const override { return QAccessibleWidget::isValid() && area() && area()->viewport(); }

    // A scrolled page a reader lands on (a Tab stop by a name: the
    // information panel's details) reads as a panel by that name, not as a
    // filler. A view that paints its own content keeps its role.
    QAccessible::Role role() const override
    {
        const auto* page = qobject_cast<const QScrollArea*>(area());
        if (page && (page->focusPolicy() & Qt::TabFocus) && !page->accessibleName().isEmpty())
            return QAccessible::Pane;
        return QAccessibleWidget::role();
    }

    int childCount() const override { return int(parts().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QWidgetList list = parts();
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(parts().indexOf(static_cast<QWidget*>(child->object())));
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!area() || !area()->isVisible())
            return nullptr;
        for (QWidget* part : parts()) {
            if (QRect(part->mapToGlobal(QPoint(0, 0)), part->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(part);
        }
        return nullptr;
    }

private:
    QAbstractScrollArea* area() const { return qobject_cast<QAbstractScrollArea*>(object()); }

    // The viewport, then the shown bars' frames and the corner, in the order
    // Qt's own interface gives them.
    QWidgetList parts() const
    {
        QWidgetList list;
        QAbstractScrollArea* a = area();
        if (!a)
            return list;
        if (QWidget* viewport = a->viewport())
            list << viewport;
        for (QScrollBar* bar : {a->horizontalScrollBar(), a->verticalScrollBar()}) {
            if (bar && bar->isVisible() && bar->parentWidget())
                list << bar->parentWidget();
        }
        if (QWidget* corner = a->cornerWidget(); corner && corner->isVisible())
            list << corner;
        return list;
    }
};

// A scroll area's viewport reads as focused with its area (the area is its
// focus proxy), so a reader walking the tree lands on it: it takes the
// area's name ("IMG_01.jpg") instead of none.
class ViewportInterface : public QAccessibleWidget {
public:
    explicit ViewportInterface(QWidget* viewport)
        : QAccessibleWidget(viewport, QAccessible::Client)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (QAccessibleInterface* area = QAccessible::queryAccessibleInterface(widget()->parentWidget()))
                return area->text(QAccessible::Name);
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* scrollAreaFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QWidget") && object->objectName() == QLatin1String("qt_scrollarea_viewport")) {
        auto* viewport = static_cast<QWidget*>(object);
        if (qobject_cast<QAbstractScrollArea*>(viewport->parentWidget()))
            return new ViewportInterface(viewport);
        return nullptr;
    }
    if (className != QLatin1String("QScrollArea") && className != QLatin1String("QAbstractScrollArea"))
        return nullptr;
    auto* area = qobject_cast<QAbstractScrollArea*>(object);
    return area ? new ScrollAreaInterface(area) : nullptr;
}

} // namespace

namespace ScrollAreaAccessible {

void install()
{
    Accessibility::installFactory(scrollAreaFactory);
}

} // namespace ScrollAreaAccessible
