#pragma once

#include "Views/Common/ItemsAccessible.h"

class WatermarkCanvasView;

// The watermark canvas to a screen reader: a canvas whose layers are its
// items, each named by its kind and content, its place and size as the
// description, selectable through the item's action. The canvas tells a
// reader when layers come and go and which one is selected.
class WatermarkCanvasAccessible : public ItemsAccessible {
public:
    explicit WatermarkCanvasAccessible(WatermarkCanvasView* canvas);

    static void install();
    // The layers were added, removed or changed.
    static void layersChanged(WatermarkCanvasView* canvas);
    // The selection changed: the one selected layer takes the reader's focus.
    static void selectionChanged(WatermarkCanvasView* canvas);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

protected:
    KeyedItem* makeItem(const QString& key) const override;
    std::optional<QString> defaultName() const override;

private:
    WatermarkCanvasView* canvas() const;
};
