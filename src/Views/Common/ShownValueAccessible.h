/*
 * Base for accessible interfaces that report a widget's displayed text as their value. It answers
 * the value and text interfaces itself and leaves other requests to QAccessibleWidget, while the
 * description is worked out from the widget and its name.
 */
#pragma once

#include "Views/Common/AccessibleDescription.h"
#include "Views/Common/ReadOnlyTextAccessible.h"

#include <QAccessibleWidget>

// A slider or spin box whose value and text are what it shows: a subclass
// gives shownText() and the value interface's numbers.
class ShownValueAccessible : public QAccessibleWidget, public QAccessibleValueInterface, public ReadOnlyTextAccessible {
public:
    ShownValueAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role)
    {
        AccessibleDescription::follow(widget);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The result travels as a void pointer, so each cast must first select the matching base;
        // returning plain this would point at the wrong part of the object.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        if (type == QAccessible::TextInterface)
            return static_cast<ReadOnlyTextAccessible*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return shownText();
        if (type == QAccessible::Description)
            return AccessibleDescription::of(widget(), text(QAccessible::Name));
        return QAccessibleWidget::text(type);
    }
    QRect shownRect() const override { return rect(); }
};
