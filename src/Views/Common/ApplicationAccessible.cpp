/*
 * Appends popups to the application's accessible children: indices below Qt's own count go to the
 * base class, the rest count into the list from namedPopups. That list is built afresh on each
 * call, so an index holds only until a popup opens or closes.
 */
#include "Views/Common/ApplicationAccessible.h"

#include "Views/Common/Accessibility.h"

#include <QAccessibleObject>
#include <QApplication>
#include <QMenu>
#include <QWidget>

namespace {

QList<QObject*> namedPopups()
{
    QList<QObject*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowType() == Qt::Popup && w->isVisible() && !w->accessibleName().isEmpty()
            && !qobject_cast<QMenu*>(w))
            out << w;
    }
    return out;
}

class WithPopups : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(namedPopups().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QObject*> popups = namedPopups();
        // With two usual windows and one popup, index 2 gives popup 0 and index 3 gives null.
        const int at = index - windows;
        return at < popups.size() ? QAccessible::queryAccessibleInterface(popups.at(at)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Qt's own answer comes first; a null child stops here because the popup search needs its
        // object.
        const int found = QAccessibleApplication::indexOfChild(child);
        if (found >= 0 || !child)
            return found;
        const int at = int(namedPopups().indexOf(child->object()));
        return at < 0 ? -1 : QAccessibleApplication::childCount() + at;
    }
};

// Null declines the object, which leaves Qt to try its other factories.
QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (object && object == qApp && className == QLatin1String("QApplication"))
        return new WithPopups;
    return nullptr;
}

} // namespace

namespace ApplicationAccessible {

void install()
{
    Accessibility::installFactory(factory);
}

} // namespace ApplicationAccessible
