#pragma once

#include "App/Theme/LumvexTheme.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class MainWindowLayout;

// The thin line at the sidebar's right edge. Dragging it sets the layout's
// sidebar width (160…320) on every move and stores it when the drag ends.
// The resize cursor is the widget's own, so hiding the handle mid-drag
// leaves no cursor behind and the width reached stays unstored.
class SidebarResizeHandle : public QWidget {
    Q_OBJECT
public:
    static constexpr int hitWidth = 9;

    // The line's colour at paint time, for the handle's widget.
    using ColorResolver = std::function<QColor(const QWidget*)>;

    SidebarResizeHandle(MainWindowLayout& layout, LumvexTheme::Token lineColor, int lineWidth,
                        QWidget* parent = nullptr);
    // A line in a colour no token names (a theme palette's, or clear).
    SidebarResizeHandle(MainWindowLayout& layout, ColorResolver lineColor, int lineWidth, QWidget* parent = nullptr);

    bool isDragging() const { return m_startWidth.has_value(); }
    int lineWidth() const { return m_lineWidth; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void endDrag(bool store);

    QPointer<MainWindowLayout> m_layout;
    ColorResolver m_lineColor;
    int m_lineWidth;
    std::optional<double> m_startWidth; // during a drag: the width when it began
    std::optional<double> m_pressX;     // global x of the press
};
