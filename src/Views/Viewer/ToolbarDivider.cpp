/*
 * Paints a fixed 1 by 16 upright line, asking the theme for its colour at each paint rather than
 * storing it.
 */
#include "Views/Viewer/ToolbarDivider.h"

#include "Views/Common/ThemeColor.h"

#include <QPainter>

namespace {

constexpr int kDividerLength = 16;

} // namespace

ToolbarDivider::ToolbarDivider(QWidget* parent) : QWidget(parent)
{
    setFixedSize(1, kDividerLength);
}

void ToolbarDivider::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), ThemeColor::color(LumvexTheme::Token::line, this));
}
