#pragma once

#include "Views/Common/ItemsAccessible.h"

class MarkupOverlayView;

// Markup mode's layer as a screen reader reads it: each drawn annotation is
// a graphic named by its kind ("箭头", "矩形"…) or, for a label, by its text,
// selected when it is the selected one; the label field being typed in
// follows them.
class MarkupOverlayAccessible : public ItemsAccessible {
public:
    explicit MarkupOverlayAccessible(MarkupOverlayView* overlay);

    // Registers the factory; the overlay calls it when it is made.
    static void install();
    // The annotations changed: forgets the items of those that are gone.
    static void annotationsChanged(MarkupOverlayView* overlay);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

protected:
    KeyedItem* makeItem(const QString& key) const override;
    std::optional<QString> defaultName() const override;

private:
    class Item;
    MarkupOverlayView* overlay() const;
};
