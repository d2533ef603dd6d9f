#include "Views/Settings/Stepper.h"

#include "Utilities/Localization.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* arrow(Qt::ArrowType type, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(type);
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(400);
    button->setAutoRepeatInterval(80);
    button->setFixedSize(18, 12);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

} // namespace

Stepper::Stepper(const QString& accessibleName, QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(accessibleName);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_up = arrow(Qt::UpArrow, Localization::text("增加"), this);
    m_down = arrow(Qt::DownArrow, Localization::text("减少"), this);
    column->addWidget(m_up);
    column->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, [this] { Q_EMIT stepped(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Q_EMIT stepped(-1); });
}

void Stepper::setLimits(bool atMinimum, bool atMaximum)
{
    if (m_down->isEnabled() == atMinimum)
        m_down->setEnabled(!atMinimum);
    if (m_up->isEnabled() == atMaximum)
        m_up->setEnabled(!atMaximum);
}
