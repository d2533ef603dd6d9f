#pragma once

#include <QAccessibleWidget>

class CommandBarView;

// The command bar as a screen reader reads it: a tool bar of its buttons
// and, while one is open, the sort or view menu or the display-settings
// panel it dropped down. Popups are top-level windows that Qt leaves out of
// the application's children, so without this a reader walking down from
// the window never reaches their entries.
class CommandBarAccessible : public QAccessibleWidget {
public:
    explicit CommandBarAccessible(CommandBarView* bar);

    // Registers the factories of the bar and its panel; the bar calls it.
    static void install();
    // A popup of the bar opened or closed: a listening reader reads the
    // bar's children again on the next turn, once the popup is shown or gone.
    static void popupChanged(CommandBarView* bar);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    QWidget* popup() const;
};
