#include "Views/Common/AppStyle.h"

#include "App/Theme/LumvexTheme.h"
#include "Views/Common/FocusRing.h"


#include <QStyleFactory>
#include <QStyleOptionButton>

namespace {

QColor mixed(const QColor& under, const QColor& over, double amount)
{
    return QColor::fromRgbF(float(under.redF() + (over.redF() - under.redF()) * amount),
                            float(under.greenF() + (over.greenF() - under.greenF()) * amount),
                            float(under.blueF() + (over.blueF() - under.blueF()) * amount));
}

// Fusion rings a check box with Window.darker(140).lighter(110) and a radio
// button with Window.darker(150); the Window given here makes either ring
// fall halfway between the ground and the text. A disabled one is dimmer but
// still shows: the disabled text colour lies too close to the ground.
void liftIndicator(QStyleOption& option, bool radio)
{
    QPalette& p = option.palette;
    const bool enabled = option.state & QStyle::State_Enabled;
    const QColor ground = p.color(QPalette::Window);
    const QColor text = p.color(QPalette::Normal, QPalette::WindowText);
    const QColor ring = mixed(ground, text, enabled ? 0.5 : 0.35);
    p.setColor(QPalette::Base, mixed(ground, text, enabled ? 0.12 : 0.06));
    p.setColor(QPalette::Window, ring.lighter(radio ? 150 : 127));
}

} // namespace

AppStyle::AppStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

QString AppStyle::drawingStyleName(const QStyle* style)
{
    while (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) {
        if (!proxy->name().isEmpty())
            return proxy->name();
        style = proxy->baseStyle();
    }
    return style ? style->name() : QString();
}

namespace {

// Fusion marks a focused button, pop-up or spin box only by tinting its
// outline, which on a dark window barely shows: the ring goes over it.
void ringFocused(const QStyleOption* option, QPainter* painter, const QWidget* widget)
{
    if (option && widget && widget->hasFocus() && (option->state & QStyle::State_HasFocus)
        && (option->state & QStyle::State_KeyboardFocusChange))
        FocusRing::draw(*painter, widget, QRectF(widget->rect()), 4);
}

} // namespace

void AppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_PushButton)
        ringFocused(option, painter, widget);
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                  const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ComboBox || control == CC_SpinBox)
        ringFocused(option, painter, widget);
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    if (element == PE_FrameFocusRect && option && widget) {
        // The application's own ring instead of Fusion's faint outline.
        if (option->state & State_KeyboardFocusChange)
            FocusRing::draw(*painter, widget, QRectF(option->rect.adjusted(-2, -2, 2, 2) & widget->rect()), 4);
        return;
    }
    const bool radio = element == PE_IndicatorRadioButton;
    if ((!radio && element != PE_IndicatorCheckBox) || !option || !LumvexTheme::isDark(option->palette)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
        QStyleOptionButton lifted(*button);
        liftIndicator(lifted, radio);
        QProxyStyle::drawPrimitive(element, &lifted, painter, widget);
        return;
    }
    // A plain copy of a larger option: it must not claim the larger type.
    QStyleOption lifted(*option);
    lifted.type = QStyleOption::SO_Default;
    lifted.version = QStyleOption::Version;
    liftIndicator(lifted, radio);
    QProxyStyle::drawPrimitive(element, &lifted, painter, widget);
}
