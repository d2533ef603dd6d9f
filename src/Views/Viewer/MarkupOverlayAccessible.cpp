/*
 * Presents the drawn annotations, which are painted and not widgets, to a screen reader as
 * children of the markup layer. Children are numbered with the annotations first, in the order of
 * the state's list, and the layer's real child widgets after them; childCount, child and
 * indexOfChild have to agree on that split. An item keeps an annotation's id as its key and looks
 * the annotation up afresh when asked, so it follows changes and turns invalid once the annotation
 * is gone. After a change to the list, annotationsChanged drops the items of missing annotations
 * and then announces the new children.
 */
#include "Views/Viewer/MarkupOverlayAccessible.h"

#include "App/Viewer/ImageCanvasState.h"
#include "Utilities/Localization.h"
#include "Views/Common/Accessibility.h"
#include "Views/Viewer/MarkupOverlayView.h"

namespace {

// The class name is compared before the downcast, which has no check of its own; null for any
// other object lets Qt go on to the other factories.
QAccessibleInterface* markupOverlayFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("MarkupOverlayView") && object && object->isWidgetType())
        return new MarkupOverlayAccessible(static_cast<MarkupOverlayView*>(object));
    return nullptr;
}

// Keys are ids written without braces, the form child() hands out; a braced id would match nothing
// here.
std::optional<int> indexOfKey(const MarkupOverlayView* overlay, const QString& key)
{
    const QList<MarkupAnnotation>& list = overlay->state().markupAnnotations();
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].id.toString(QUuid::WithoutBraces) == key)
            return i;
    }
    return std::nullopt;
}

} // namespace

// One annotation, found again by its id whenever asked.
class MarkupOverlayAccessible::Item : public KeyedItem {
public:
    Item(MarkupOverlayView* overlay, QString key) : KeyedItem(overlay, std::move(key)) {}

    MarkupOverlayView* overlay() const { return static_cast<MarkupOverlayView*>(view()); }
    // Gives a copy, so the caller's value outlives a change to the list; empty once the annotation
    // is gone.
    std::optional<MarkupAnnotation> annotation() const
    {
        MarkupOverlayView* o = overlay();
        const std::optional<int> i = o ? indexOfKey(o, key()) : std::nullopt;
        return i ? std::optional(o->state().markupAnnotations()[*i]) : std::nullopt;
    }

    bool isValid() const override { return annotation().has_value(); }
    QAccessibleInterface* parent() const override
    {
        return overlay() ? QAccessible::queryAccessibleInterface(overlay()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text type) const override
    {
        const std::optional<MarkupAnnotation> a = annotation();
        if (!a)
            return {};
        const QString trimmed = a->text.trimmed();
        if (type == QAccessible::Name) {
            // A label typed as "  Hi " is named "文字标注：Hi"; one holding only spaces falls through
            // to the name of its kind.
            if (a->kind == MarkupTool::text && !trimmed.isEmpty())
                return Localization::format("文字标注：%@", trimmed);
            return title(a->kind);
        }
        if (type == QAccessible::Description)
            return title(a->kind);
        return {};
    }
    QRect rect() const override
    {
        const std::optional<MarkupAnnotation> a = annotation();
        if (!a)
            return {};
        // toAlignedRect rounds outwards, so the item covers the whole mark: left 10.4 and width 30
        // become left 10 and width 31.
        const QRect local = overlay()->editing().toViewport(*a).boundingRect().toAlignedRect();
        return QRect(overlay()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Graphic; }
    QAccessible::State state() const override
    {
        const std::optional<MarkupAnnotation> a = annotation();
        if (!a)
            return invalidState();
        const std::optional<QUuid> selected = overlay()->state().markupSelectedID();
        QAccessible::State s;
        s.selectable = true;
        s.selected = selected && *selected == a->id;
        if (!overlay()->isVisible())
            s.invisible = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType) override { return nullptr; }
    QStringList actionNames() const override { return {}; }
    void doAction(const QString&) override {}
};

MarkupOverlayAccessible::MarkupOverlayAccessible(MarkupOverlayView* overlay)
    : ItemsAccessible(overlay, QAccessible::Canvas)
{
}

void MarkupOverlayAccessible::install()
{
    Accessibility::installFactory(markupOverlayFactory);
}

void MarkupOverlayAccessible::annotationsChanged(MarkupOverlayView* overlay)
{
    // With no interface of this class for the overlay there are no items to drop, and nothing is
    // announced.
    auto* self = dynamic_cast<MarkupOverlayAccessible*>(existing(overlay));
    if (!self)
        return;
    // Items go before the announcement, so a reader that asks for the children in answer to it
    // meets none of the removed ones.
    self->forgetItemsUnless([overlay](const QString& key) { return indexOfKey(overlay, key).has_value(); });
    Accessibility::childrenChanged(overlay);
}

MarkupOverlayView* MarkupOverlayAccessible::overlay() const
{
    return static_cast<MarkupOverlayView*>(widget());
}

std::optional<QString> MarkupOverlayAccessible::defaultName() const
{
    return Localization::text("标注");
}

int MarkupOverlayAccessible::childCount() const
{
    // Three annotations and an open label field, the only child widget, make 4; the field is then
    // child 3.
    return int(overlay()->state().markupAnnotations().size()) + QAccessibleWidget::childCount();
}

QAccessibleInterface* MarkupOverlayAccessible::child(int index) const
{
    const QList<MarkupAnnotation>& list = overlay()->state().markupAnnotations();
    if (index < 0)
        return nullptr;
    if (index < list.size())
        return itemOf(list[index].id.toString(QUuid::WithoutBraces));
    // Past the annotations the index is shifted back for the base class: with three of them, 3
    // becomes widget child 0.
    return QAccessibleWidget::child(index - int(list.size()));
}

int MarkupOverlayAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // Only items of this layer have a key; one whose annotation was removed answers -1.
    if (const std::optional<QString> key = keyOf(child))
        return indexOfKey(overlay(), *key).value_or(-1);
    const int widgetIndex = QAccessibleWidget::indexOfChild(child);
    // The -1 for a stranger must not be shifted: with three annotations it would become 2, the
    // index of the last one.
    return widgetIndex < 0 ? -1 : widgetIndex + int(overlay()->state().markupAnnotations().size());
}

QAccessibleInterface* MarkupOverlayAccessible::childAt(int x, int y) const
{
    // The label field lies over the painted marks, so it is tried first.
    if (QAccessibleInterface* field = QAccessibleWidget::childAt(x, y))
        return field;
    // The topmost annotation under the point: later ones are drawn over earlier ones.
    const QList<MarkupAnnotation>& list = overlay()->state().markupAnnotations();
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        QAccessibleInterface* item = child(i);
        // Both sides are in screen coordinates. The test uses the bounding box, so a point beside
        // an arrow's line but within its box still finds the arrow.
        if (item && item->rect().contains(x, y))
            return item;
    }
    return nullptr;
}

ItemsAccessible::KeyedItem* MarkupOverlayAccessible::makeItem(const QString& key) const
{
    return new Item(overlay(), key);
}
