#pragma once

#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Text measured and placed the same way wherever labels are burnt into
// pictures (markup, watermarks). Sizes are in pixels; the font is sized for
// 96-dpi pixel devices such as the QImages the exporters paint on.
namespace TextGlyphs {

// `font` at `pixelSize` pixels (fractions kept).
QFont sized(QFont font, double pixelSize);

// The outline of the glyphs of `text` laid out as one line from a baseline
// at y = 0 (y grows downwards), not the typographic box.
QRectF glyphBounds(const QFont& font, const QString& text);

// Those glyph outlines themselves, from the same baseline; the same size on
// every screen, since the font is resolved for a 96-dpi device.
QPainterPath glyphPath(const QFont& font, const QString& text);

// The typographic size of one line: advance width by line height.
QSizeF lineSize(const QFont& font, const QString& text);

} // namespace TextGlyphs
