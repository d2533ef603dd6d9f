#include "Views/Common/SegmentButton.h"

#include "Views/Common/Accessibility.h"

#include <QAccessibleWidget>

namespace {

class SegmentAccessible : public QAccessibleWidget {
public:
    explicit SegmentAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::RadioButton) {}

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? button()->text() : name;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& name) override
    {
        if (name == pressAction() && widget()->isEnabled())
            button()->click();
    }
};

QAccessibleInterface* segmentFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("SegmentButton") && object && object->isWidgetType())
        return new SegmentAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

SegmentButton::SegmentButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    Accessibility::installFactory(segmentFactory);
    setCheckable(true);
}
