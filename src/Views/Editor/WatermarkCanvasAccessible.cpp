/*
 * Presents the layers painted on the watermark canvas as separate children for assistive
 * technology. An item holds only its layer's id as a string key and looks the layer up in the
 * model at each query, so an item that outlives its layer turns invalid instead of pointing at old
 * data. Child indexes follow the model's layer order, and the hit test and focus events use the
 * same order. layersChanged and selectionChanged read the model as it stands, so they have to be
 * called after the change they announce.
 */
#include "Views/Editor/WatermarkCanvasAccessible.h"

#include "App/Editor/WatermarkCanvasGeometry.h"
#include "App/Editor/WatermarkEditorModel.h"
#include "Utilities/Localization.h"
#include "Views/Common/Accessibility.h"
#include "Views/Editor/WatermarkCanvasView.h"

#include <QFileInfo>

#include <cmath>

namespace G = WatermarkCanvasGeometry;

namespace {

// Null without a canvas or once the layer is removed. Callers use the pointer within one call and
// don't store it.
const WatermarkLayer* layerOf(WatermarkCanvasView* canvas, const QString& key)
{
    return canvas ? canvas->model().layer(QUuid::fromString(key)) : nullptr;
}

// The layer's box on the canvas, in widget coordinates.
QRect boxOf(WatermarkCanvasView* canvas, const WatermarkLayer& layer)
{
    const QSizeF size = canvas->canvasSize();
    // The null rectangle returned here contains no point, so childAt() finds nothing on an empty
    // canvas.
    if (size.isEmpty())
        return {};
    const QSizeF box = canvas->model().layerSize(layer, size);
    const QPointF origin = G::boxOrigin(layer, size);
    // The upright box around the turned layer, which is larger than the layer itself at most
    // angles.
    const QRectF bounds = G::layerBoundingBox(origin.x(), origin.y(), box, layer.rotation);
    // The geometry is relative to the picture, so its place in the widget is added. A left edge at
    // 10.4 on a picture starting at 40 becomes 50.4, and rounding outwards gives 50.
    return bounds.translated(canvas->imageRect().topLeft()).toAlignedRect();
}

class LayerItem : public ItemsAccessible::KeyedItem {
public:
    LayerItem(WatermarkCanvasView* canvas, const QString& key) : KeyedItem(canvas, key) {}

    bool isValid() const override { return layer() != nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view()); }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Graphic; }

    QString text(QAccessible::Text type) const override
    {
        const WatermarkLayer* l = layer();
        if (!l)
            return {};
        if (type == QAccessible::Name) {
            return l->kind == WatermarkLayerKind::text
                ? Localization::format("文字图层：%@", l->text)
                : Localization::format("图片图层：%@", QFileInfo(l->imagePath).fileName());
        }
        // Percentages are spoken as whole numbers, with halves rounded away from zero: 12.5
        // becomes 13 and -12.5 becomes -13.
        if (type == QAccessible::Description)
            return Localization::format("位置 %lld%, %lld%，大小 %lld%", qlonglong(std::lround(l->offsetXPercent)),
                                        qlonglong(std::lround(l->offsetYPercent)),
                                        qlonglong(std::lround(l->sizePercent)));
        return {};
    }

    QRect rect() const override
    {
        auto* canvas = static_cast<WatermarkCanvasView*>(view());
        const WatermarkLayer* l = layer();
        if (!canvas || !l)
            return {};
        const QRect local = boxOf(canvas, *l);
        return QRect(canvas->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        const WatermarkLayer* l = layer();
        if (!l)
            return invalidState();
        auto* canvas = static_cast<WatermarkCanvasView*>(view());
        const bool selected = canvas->model().selection().contains(l->id);
        // An item has the focus only as the sole selected layer of a focused canvas, the same
        // condition selectionChanged() uses. With two layers selected, both are selected and
        // neither is focused.
        return rowState(selected, selected && canvas->hasFocus() && canvas->model().selection().size() == 1, true);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The result travels as void*, so it has to be cast to the action base first; the item's
        // plain address may differ from that base's.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {QAccessibleActionInterface::toggleAction()}; }
    void doAction(const QString& action) override
    {
        const WatermarkLayer* l = layer();
        if (!l || action != QAccessibleActionInterface::toggleAction())
            return;
        // Replaces the whole selection with this layer, whatever was selected before.
        static_cast<WatermarkCanvasView*>(view())->model().setSelection({l->id});
    }

private:
    const WatermarkLayer* layer() const { return layerOf(static_cast<WatermarkCanvasView*>(view()), key()); }
};

QAccessibleInterface* watermarkCanvasFactory(const QString&, QObject* object)
{
    if (auto* canvas = qobject_cast<WatermarkCanvasView*>(object))
        return new WatermarkCanvasAccessible(canvas);
    // Null tells Qt that this factory doesn't serve the object, so it can ask others.
    return nullptr;
}

} // namespace

WatermarkCanvasAccessible::WatermarkCanvasAccessible(WatermarkCanvasView* canvas)
    : ItemsAccessible(canvas, QAccessible::Canvas)
{
}

void WatermarkCanvasAccessible::install()
{
    Accessibility::installFactory(watermarkCanvasFactory);
}

WatermarkCanvasView* WatermarkCanvasAccessible::canvas() const
{
    return static_cast<WatermarkCanvasView*>(widget());
}

std::optional<QString> WatermarkCanvasAccessible::defaultName() const
{
    return Localization::text("水印画布");
}

int WatermarkCanvasAccessible::childCount() const
{
    return int(canvas()->model().layers().size());
}

QAccessibleInterface* WatermarkCanvasAccessible::child(int index) const
{
    const QList<WatermarkLayer>& layers = canvas()->model().layers();
    if (index < 0 || index >= layers.size())
        return nullptr;
    // Asked for by id and not by index, so an item stays with its layer when the order changes.
    return itemOf(layers[index].id.toString());
}

int WatermarkCanvasAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const std::optional<QString> key = keyOf(child);
    if (!key)
        return -1;
    const QList<WatermarkLayer>& layers = canvas()->model().layers();
    for (int i = 0; i < layers.size(); ++i) {
        if (layers[i].id.toString() == *key)
            return i;
    }
    return -1;
}

QAccessibleInterface* WatermarkCanvasAccessible::childAt(int x, int y) const
{
    const QPoint local = canvas()->mapFromGlobal(QPoint(x, y));
    const QList<WatermarkLayer>& layers = canvas()->model().layers();
    // The topmost layer under the point.
    for (qsizetype i = layers.size() - 1; i >= 0; --i) {
        // Later layers lie on top, so where layers 0 and 1 overlap, layer 1 is found first. The
        // test uses the bounding box, so a point in the empty corner of a turned layer counts as a
        // hit.
        if (boxOf(canvas(), layers[i]).contains(local))
            return itemOf(layers[i].id.toString());
    }
    return nullptr;
}

ItemsAccessible::KeyedItem* WatermarkCanvasAccessible::makeItem(const QString& key) const
{
    return new LayerItem(canvas(), key);
}

void WatermarkCanvasAccessible::layersChanged(WatermarkCanvasView* canvas)
{
    // Without an accessible object for this canvas there is nothing to update.
    if (auto* self = static_cast<WatermarkCanvasAccessible*>(existing(canvas))) {
        // Items of removed layers go before the change is announced, so a client that reads the
        // children in response meets the current layers.
        self->forgetItemsUnless([canvas](const QString& key) { return layerOf(canvas, key) != nullptr; });
        Accessibility::childrenChanged(canvas);
    }
}

void WatermarkCanvasAccessible::selectionChanged(WatermarkCanvasView* canvas)
{
    auto* self = static_cast<WatermarkCanvasAccessible*>(existing(canvas));
    if (!self || !Accessibility::isActive())
        return;
    const QSet<QUuid>& selection = canvas->model().selection();
    // No key stands for no focused child: nothing selected, several layers selected, or the canvas
    // without focus.
    const std::optional<QString> key = selection.size() == 1 && canvas->hasFocus()
        ? std::optional<QString>(selection.begin()->toString())
        : std::nullopt;
    // Going on requires a key, as the next step dereferences it.
    if (!self->reportFocus(key))
        return;
    const int index = self->indexOfChild(self->itemOf(*key));
    if (index < 0)
        return;
    // The event names the canvas and a child index, so the index is looked up just before, in the
    // present layer order.
    QAccessibleEvent event(canvas, QAccessible::Focus);
    event.setChild(index);
    Accessibility::send(event);
}
