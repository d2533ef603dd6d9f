#pragma once

#include <QColor>
#include <QString>

// A layer's colour text ("#RRGGBB") and the colour it stands for. Only the
// text is stored, so showing a layer never rewrites it; a text that is not six
// hexadecimal digits reads as white.
namespace WatermarkColor {

// Trims white space, drops every "#", and reads exactly six remaining
// characters by a hexadecimal scan: leading digits after an optional "0x",
// stopping at the first other character ("12GG00" reads as 0x12). Anything
// else, or no digit at all, is white. Opaque.
QColor fromHex(const QString& text);

// "#" and two upper-case hexadecimal digits per component, rounded to the
// nearest; alpha is dropped (a layer's transparency is its opacity).
QString toHex(const QColor& colour);

} // namespace WatermarkColor
