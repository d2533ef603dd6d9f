#pragma once

#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

class QPainter;

// What a theme draws over a folder cell's thumbnail square in place of the
// folder icon. It is no widget and takes no input: the grid's cell owns it
// while the cell lives, tells it the cell's folder and has it paint.
class FolderDecoration {
public:
    virtual ~FolderDecoration() = default;
    // Same folder: nothing.
    virtual void setFolder(const QString& path) = 0;
    virtual void paint(QPainter& painter, const QRectF& square, bool isDark) = 0;
};

// Makes the decoration of one cell; `repaint` repaints that cell.
using FolderDecorationFactory = std::function<std::unique_ptr<FolderDecoration>(std::function<void()> repaint)>;
