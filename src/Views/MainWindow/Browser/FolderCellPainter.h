#pragma once

#include "App/SettingsManager.h"

#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

// Paints one folder tile of the grid: the folder icon over its name, in the
// look of the active theme for its condition (drop target, selected,
// hovered). Colours resolve at paint time for `widget`'s palette; the icon
// bitmaps are cached per size, scale, colour style and lightness.
namespace FolderCellPainter {

struct State {
    bool selected = false;
    bool dropTarget = false;
    bool hovered = false;
};

void paint(QPainter& painter, const QRectF& cell, const QString& name, const State& state,
           SettingsManager::FolderColorStyle style, const QWidget* widget);

// Where the icon and the name go inside a cell.
QRectF iconRect(const QRectF& cell);
QRectF labelRect(const QRectF& cell, qreal lineHeight);

} // namespace FolderCellPainter
