#pragma once

#include "Views/Common/ThemeColor.h"

#include <QPainter>
#include <QWidget>

// A one-pixel divider in the theme's line colour, between the editor's bars
// and columns.
class EditorDivider : public QWidget {
public:
    EditorDivider(Qt::Orientation orientation, QWidget* parent) : QWidget(parent)
    {
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), ThemeColor::color(LumvexTheme::Token::line, this));
    }
};
