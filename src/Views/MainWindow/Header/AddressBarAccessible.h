#pragma once

#include <QAccessibleWidget>
#include <QHash>

class AddressBarView;

// The address bar as a screen reader reads it: a panel named by the folder
// (or album) shown, holding one button per crumb on screen, each opening its
// folder; while the bar is being edited, the text field instead. The crumbs
// are painted in one widget, so without this a reader finds nothing there.
class AddressBarAccessible : public QAccessibleWidget {
public:
    explicit AddressBarAccessible(AddressBarView* bar);
    ~AddressBarAccessible() override;

    // Registers the factory; the bar calls it when it is made.
    static void install();
    // The bar shows another place or switched between crumbs and field: a
    // listening reader reads its name and children again.
    static void changed(AddressBarView* bar);

    QString text(QAccessible::Text type) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    class Crumb;

    AddressBarView* bar() const;
    // Crumbs by their folder's path.
    mutable QHash<QString, QAccessible::Id> m_crumbs;
};
