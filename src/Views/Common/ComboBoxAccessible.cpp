#include "Views/Common/ComboBoxAccessible.h"

#include "Views/Common/Accessibility.h"
#include "Views/Common/ReadOnlyTextAccessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

namespace {

constexpr const char* kReadProperty = "lumvexReadChoice";
constexpr const char* kSentNameProperty = "lumvexSentName";

// The choice as a reader last got it: a text event tells it old and new.
void choiceChanged(QComboBox* box)
{
    // Qt's value event that follows carries the name as it is now.
    box->setProperty(kSentNameProperty, Accessibility::labelOf(box));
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

// Qt's bridge sends a drop-down's name with every change of its choice, and
// a reader keeps it. A box filled before its form row labels it went out
// with no name: once it shows, or takes the keys, a reader is told its label.
class LabelWatch : public QObject {
public:
    explicit LabelWatch(QComboBox* box) : QObject(box), m_box(box) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::FocusIn)
            tellLabel(m_box);
        return false;
    }

    static void tellLabel(QComboBox* box)
    {
        const QString label = Accessibility::labelOf(box);
        if (box->property(kSentNameProperty).toString() == label)
            return;
        box->setProperty(kSentNameProperty, label);
        Accessibility::notify(box, QAccessible::NameChanged);
    }

private:
    QComboBox* m_box;
};

// The choice is its value and, over AT-SPI (whose value is a number), its
// read-only text: a reader reads "Resize, combo box, By long edge". Qt's
// own combo box sends the value change; the text change goes with it.
class ComboBoxInterface : public QAccessibleWidget, public ReadOnlyTextAccessible {
public:
    explicit ComboBoxInterface(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
        box->setProperty(kReadProperty, Accessibility::readable(box->currentText()));
        box->setProperty(kSentNameProperty, Accessibility::labelOf(box));
        QObject::connect(box, &QComboBox::currentTextChanged, box, [box] { choiceChanged(box); });
        box->installEventFilter(new LabelWatch(box));
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && comboBox() && !comboBox()->isEditable())
            return static_cast<ReadOnlyTextAccessible*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString shownText() const override { return text(QAccessible::Value); }
    QRect shownRect() const override { return rect(); }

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

    // Its own actions, then the widget's (a reader's "grab focus" among them).
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        QComboBox* box = comboBox();
        if (box && action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (!box)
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
