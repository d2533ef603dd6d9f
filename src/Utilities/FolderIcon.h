#pragma once

#include "App/SettingsManager.h"

#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QRectF>

class QPainter;

// The application's own vector folder icon in the user's colour style.
namespace FolderIcon {

using Style = SettingsManager::FolderColorStyle;

// One icon per style and size for the life of the process (main thread only).
// It holds no bitmap: each time it is drawn it paints at the destination's
// resolution, in the light or dark colours of the application palette.
QIcon image(qreal size, Style style);

// Paints the icon into the square of side min(width, height) centred in `rect`.
void draw(QPainter& painter, const QRectF& rect, Style style, bool dark);

// A bitmap of the icon, size × size points at `scale` device pixels per point.
QImage render(qreal size, Style style, bool dark, qreal scale = 1.0);

// The same bitmap, kept: a grid of folders draws a handful of sizes many
// times, and each drawing blurs the flap's shadow (main thread only; the
// last few sizes are kept).
QImage rendered(qreal size, Style style, bool dark, qreal scale);

} // namespace FolderIcon
