#pragma once

#include "Views/Common/ButtonAccessible.h"

class QToolButton;

// A tool button to a screen reader, read as Qt reads it (a push button, a
// check box when checkable, a menu button with its menu) but described
// without repeating its name: an icon button named by its tooltip read
// "Crop, Crop". A tooltip that changes (Mute, then Unmute) is told as a
// changed description.
class ToolButtonInterface : public ButtonInterface {
public:
    explicit ToolButtonInterface(QToolButton* button);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    QStringList actionNames() const override;
    void doAction(const QString& action) override;

protected:
    QToolButton* toolButton() const;

private:
    bool isSplit() const;
};

namespace ToolButtonAccessible {

// Once, before anything asks for a tool button's interface (it is kept).
// Accessibility::installFactory puts it before any view's own factory, so a
// view's interface for one of its buttons is asked first.
void install();

// The factory itself: a tool button that no choice claims.
QAccessibleInterface* factory(const QString& className, QObject* object);

// A reader's "show menu": the menu opens on the next turn of the event
// loop, so the action answers at once.
void showMenuLater(QToolButton* button);

} // namespace ToolButtonAccessible
