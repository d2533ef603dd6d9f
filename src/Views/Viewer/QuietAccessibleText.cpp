/*
 * Sets a widget's accessible texts after comparing them with the present ones; a null widget, one
 * not visible (a hidden parent counts too) or an equal text returns false.
 */
#include "Views/Viewer/QuietAccessibleText.h"

#include <QWidget>

namespace QuietAccessibleText {

bool setName(QWidget* widget, const QString& name)
{
    if (!widget || !widget->isVisible() || widget->accessibleName() == name)
        return false;
    widget->setAccessibleName(name);
    return true;
}

bool setDescription(QWidget* widget, const QString& description)
{
    if (!widget || !widget->isVisible() || widget->accessibleDescription() == description)
        return false;
    widget->setAccessibleDescription(description);
    return true;
}

} // namespace QuietAccessibleText
