#pragma once

#include "Views/Common/WindowChrome.h"

#include <QColor>
#include <QFont>

#include <functional>

// The brand atop a themed sidebar: the application's icon and its name in
// one row; dragging it moves the window. Each theme gives its geometry,
// type and ink.
class SidebarBrandRow : public WindowDragArea {
    Q_OBJECT
public:
    struct Look {
        QString word;
        int leading = 0;  // before the icon
        int top = 0;      // above the icon
        int iconSide = 0;
        int bottom = 0;   // below the icon
        int spacing = 0;  // between the icon and the word
        int trailing = 0; // after the word's box
        int overhang = 0; // the word's box reaches this far above and below the icon
        std::function<QFont(const QFont& base)> font;
        std::function<QColor(const QWidget* row)> ink;
    };

    SidebarBrandRow(Look look, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};
