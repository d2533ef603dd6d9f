#pragma once

#include "App/Theme/LumvexTheme.h"

#include <QColor>

class QLineEdit;
class QWidget;

// The placeholder of a field drawn on a box of its own (the search capsule,
// the address field): the palette's placeholder is measured against Base,
// which such a field does not paint. Its hint takes the theme's secondary
// text colour, deepened toward the primary one until it reads at 4.5:1 on
// the box.
namespace FieldHint {

// The hint's colour on a box filled with `fill` over the opaque `surface`.
QColor colorOn(const QColor& secondary, const QColor& primary, const QColor& fill, const QColor& surface);

// Sets `field`'s placeholder colour for `box`, filled with `fill` over the
// surface it sits on, when it differs; call at paint time, as colours are.
void follow(QLineEdit* field, const QWidget* box, LumvexTheme::Token fill);

} // namespace FieldHint
