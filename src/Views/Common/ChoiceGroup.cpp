/*
 * Makes a set of buttons act as one choice with a single Tab stop. join stores each member's focus
 * policy in a dynamic property, which also marks membership and tells the factory which tool
 * buttons to take. A shared Group then moves the Tab stop whenever a member toggles.
 */
#include "Views/Common/ChoiceGroup.h"

#include "Views/Common/Accessibility.h"
#include "Views/Common/ToolButtonAccessible.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QPointer>
#include <QToolButton>

#include <memory>

namespace {

constexpr const char* kPolicyProperty = "lumvexChosenFocusPolicy";

// A tool button of a choice: a radio button that says whether it is chosen.
// Toggling a member chooses it, as a click does: a chosen member stays.
class ChoiceToolAccessible : public ToolButtonInterface {
public:
    explicit ChoiceToolAccessible(QToolButton* button) : ToolButtonInterface(button) {}

    QAccessible::Role role() const override { return QAccessible::RadioButton; }
    QAccessible::State state() const override
    {
        QAccessible::State s = ToolButtonInterface::state();
        s.checkable = true;
        s.hotTracked = false;
        return s;
    }
    QStringList actionNames() const override
    {
        return button()->isEnabled() ? QStringList{pressAction(), toggleAction()} : QStringList{};
    }
    void doAction(const QString& action) override
    {
        if (!button()->isEnabled())
            return;
        // Both actions go through click(), so handlers of clicked run as well.
        if (action == pressAction() || (action == toggleAction() && !button()->isChecked()))
            button()->click();
    }
};

QAccessibleInterface* choiceToolFactory(const QString& className, QObject* object)
{
    // isValid() tests that the property is present, so a member whose stored policy is NoFocus,
    // value 0, still counts.
    if (className != QLatin1String("QToolButton") || !object->property(kPolicyProperty).isValid())
        return nullptr;
    return new ChoiceToolAccessible(static_cast<QToolButton*>(object));
}

struct Group {
    QList<QPointer<QAbstractButton>> members;

    void follow() const
    {
        // The first checked member becomes the stop, otherwise the first one still alive;
        // destroyed members read as null and are skipped.
        QAbstractButton* stop = nullptr;
        for (QAbstractButton* b : members) {
            if (b && b->isChecked()) {
                stop = b;
                break;
            }
        }
        for (QAbstractButton* b : members) {
            if (!stop && b)
                stop = b;
        }
        for (QAbstractButton* b : members) {
            if (!b)
                continue;
            const auto policy = Qt::FocusPolicy(b->property(kPolicyProperty).toInt());
            // Starts from the stored policy, not the current one, so a member that lost its Tab
            // bit regains it when chosen. Clearing that bit leaves focus by click in place.
            b->setFocusPolicy(b == stop ? policy : Qt::FocusPolicy(policy & ~Qt::TabFocus));
        }
    }
};

} // namespace

namespace ChoiceGroup {

bool isMember(const QObject* object)
{
    return object && object->property(kPolicyProperty).isValid();
}

void join(const QList<QAbstractButton*>& members)
{
    Accessibility::installFactory(choiceToolFactory);
    auto group = std::make_shared<Group>();
    for (QAbstractButton* b : members) {
        // The property must be set before the interface is queried below, because
        // choiceToolFactory recognises members by it.
        b->setProperty(kPolicyProperty, int(b->focusPolicy()));
        group->members << b;
        // Setting its name made Qt's check box interface already: it goes.
        if (qobject_cast<QToolButton*>(b)) {
            QAccessibleInterface* made = QAccessible::queryAccessibleInterface(b);
            // Deleting the old interface makes the next query build a new one through the
            // factories.
            if (made && made->role() != QAccessible::RadioButton)
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        }
    }
    // Each connection holds a share of the group and ends with its button, so the group lives
    // until the last member is gone.
    for (QAbstractButton* b : members)
        QObject::connect(b, &QAbstractButton::toggled, b, [group] { group->follow(); });
    // Sets the first Tab stop now; otherwise the members would keep their own policies until one
    // toggled.
    group->follow();
}

} // namespace ChoiceGroup
