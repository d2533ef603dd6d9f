/*
 * Mixes the box's translucent fill with the surface behind it to get the ground the hint is really
 * seen on, has TextContrast pick a colour for that ground, and writes it to the field's palette.
 */
#include "Views/Common/FieldHint.h"

#include "App/Theme/TextContrast.h"
#include "Views/Common/FocusRing.h"
#include "Views/Common/ThemeColor.h"

#include <QLineEdit>

namespace FieldHint {

QColor colorOn(const QColor& secondary, const QColor& primary, const QColor& fill, const QColor& surface)
{
    // Plain alpha blending per channel: red 1.0 at alpha 0.25 over red 0.2 gives 0.25 + 0.15 =
    // 0.4.
    const double a = fill.alphaF();
    const QColor ground = QColor::fromRgbF(float(fill.redF() * a + surface.redF() * (1 - a)),
                                           float(fill.greenF() * a + surface.greenF() * (1 - a)),
                                           float(fill.blueF() * a + surface.blueF() * (1 - a)));
    return TextContrast::textFor(secondary, ground, primary);
}

void follow(QLineEdit* field, const QWidget* box, LumvexTheme::Token fill)
{
    using LumvexTheme::Token;
    QColor surface = FocusRing::surfaceOf(box);
    surface.setAlpha(255);
    const QColor hint = colorOn(ThemeColor::color(Token::textSecondary, box), ThemeColor::color(Token::textPrimary, box),
                                ThemeColor::color(fill, box), surface);
    QPalette palette = field->palette();
    // A palette change causes a repaint, and this runs at paint time, so an unchanged hint must
    // not be written again. The disabled group is left alone.
    if (palette.color(QPalette::Active, QPalette::PlaceholderText) == hint
        && palette.color(QPalette::Inactive, QPalette::PlaceholderText) == hint)
        return;
    palette.setColor(QPalette::Active, QPalette::PlaceholderText, hint);
    palette.setColor(QPalette::Inactive, QPalette::PlaceholderText, hint);
    field->setPalette(palette);
}

} // namespace FieldHint
