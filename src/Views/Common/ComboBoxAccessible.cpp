#include "Views/Common/ComboBoxAccessible.h"

#include "Views/Common/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

namespace {

constexpr const char* kReadProperty = "lumvexReadChoice";

// The choice as a reader last got it: a text event tells it old and new.
void choiceChanged(QComboBox* box)
{
    const QString before = box->property(kReadProperty).toString();
    const QString now = Accessibility::readable(box->currentText());
    if (now == before)
        return;
    box->setProperty(kReadProperty, now);
    if (!Accessibility::isActive())
        return;
    QAccessibleTextUpdateEvent event(box, 0, before, now);
    Accessibility::send(event);
}

// The choice is its value and, over AT-SPI (whose value is a number), its
// read-only text: a reader reads "Resize, combo box, By long edge". Qt's
// own combo box sends the value change; the text change goes with it.
class ComboBoxInterface : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ComboBoxInterface(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
        box->setProperty(kReadProperty, Accessibility::readable(box->currentText()));
        QObject::connect(box, &QComboBox::currentTextChanged, box, [box] { choiceChanged(box); });
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && comboBox() && !comboBox()->isEditable())
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The choice as a read-only text, without a caret or a selection.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override
    {
        const QString value = text(QAccessible::Value);
        start = std::clamp(start, 0, int(value.size()));
        end = end < 0 ? int(value.size()) : std::clamp(end, start, int(value.size()));
        return value.mid(start, end - start);
    }
    int characterCount() const override { return int(text(QAccessible::Value).size()); }
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint& point) const override { return rect().contains(point) ? 0 : -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

    QString text(QAccessible::Text t) const override
    {
        QComboBox* box = comboBox();
        if (!box)
            return {};
        switch (t) {
        case QAccessible::Name:
            return Accessibility::labelOf(box);
        case QAccessible::Value:
            return Accessibility::readable(box->isEditable() && box->lineEdit() ? box->lineEdit()->text()
                                                                                : box->currentText());
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        QComboBox* box = comboBox();
        const bool open = box && box->view() && box->view()->isVisible();
        s.expanded = open;
        s.collapsed = !open;
        s.editable = box && box->isEditable();
        return s;
    }

    // The choices' list, then the text field of an editable one, as Qt's own
    // interface lists them.
    int childCount() const override { return int(parts().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QObject*> list = parts();
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(parts().indexOf(child->object())) : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        QComboBox* box = comboBox();
        if (box && box->isEditable() && box->lineEdit()
            && QRect(box->lineEdit()->mapToGlobal(QPoint(0, 0)), box->lineEdit()->size()).contains(x, y))
            return QAccessible::queryAccessibleInterface(box->lineEdit());
        return nullptr;
    }

    QStringList actionNames() const override
    {
        return {showMenuAction(), pressAction()};
    }

    void doAction(const QString& action) override
    {
        QComboBox* box = comboBox();
        if (!box || (action != showMenuAction() && action != pressAction()))
            return;
        if (box->view() && box->view()->isVisible())
            box->hidePopup();
        else
            box->showPopup();
    }

private:
    QComboBox* comboBox() const { return qobject_cast<QComboBox*>(object()); }

    QList<QObject*> parts() const
    {
        QList<QObject*> list;
        QComboBox* box = comboBox();
        if (!box)
            return list;
        if (box->view())
            list << box->view();
        if (box->isEditable() && box->lineEdit())
            list << box->lineEdit();
        return list;
    }
};

QAccessibleInterface* comboBoxFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QComboBox"))
        return nullptr;
    auto* box = qobject_cast<QComboBox*>(object);
    return box ? new ComboBoxInterface(box) : nullptr;
}

} // namespace

namespace ComboBoxAccessible {

void install()
{
    Accessibility::installFactory(comboBoxFactory);
}

} // namespace ComboBoxAccessible
