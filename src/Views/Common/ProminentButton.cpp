/*
 * Tints a push button with the theme's accent colours through its own palette, and does so again
 * on each palette change from outside.
 */
#include "Views/Common/ProminentButton.h"

#include "Views/Common/ThemeColor.h"

#include <QEvent>

ProminentButton::ProminentButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setAutoDefault(false);
    setProperty("lumvexProminent", true);
    restyle();
}

void ProminentButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    // setPalette() in restyle() brings a PaletteChange straight back here; the flag keeps that
    // from recursing.
    if (event->type() == QEvent::PaletteChange && !m_restyling)
        restyle();
}

void ProminentButton::restyle()
{
    m_restyling = true;
    // Resolved against the parent's palette, not this button's own tint.
    const QWidget* from = parentWidget() ? parentWidget() : this;
    QPalette p = palette();
    const QColor fill = ThemeColor::color(LumvexTheme::Token::accent, from);
    const QColor text = ThemeColor::color(LumvexTheme::Token::onAccent, from);
    // The disabled group is left out, so a disabled button is not given the accent fill.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Button, fill);
        p.setColor(group, QPalette::ButtonText, text);
    }
    setPalette(p);
    m_restyling = false;
}
