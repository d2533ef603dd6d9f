#pragma once

#include "Views/Common/WindowChrome.h"

#include <QImage>
#include <QPixmap>

// The Aurora backdrop: the wall colour with four radial glows (top-left,
// top-right, a quarter along the bottom, bottom-right), each reaching 0.62 of
// the longer side. The glows are smooth, so they are rendered at a quarter of
// the size, scaled up once and cached per size, pixel ratio and lightness.
// Over it lies the content panel's shadow. Dragging the backdrop (the
// margins and gaps between the regions) moves the window.
class AuroraBackground : public WindowDragArea {
    Q_OBJECT
public:
    explicit AuroraBackground(QWidget* parent = nullptr);

    // The glows' reach for an area of `size`.
    static qreal reach(const QSizeF& size);
    // The backdrop of `size` at `ratio` (light or dark), rendered at a quarter.
    static QImage render(const QSize& size, qreal ratio, bool dark);

    // The rounded panel whose shadow falls on the backdrop (this widget's
    // coordinates); an empty rect for none.
    void setPanel(const QRect& rect, qreal radius);
    QRect panel() const { return m_panel; }

    // The backdrop and the panel's shadow over `area` (this widget's
    // coordinates), as this widget paints them; for surfaces that cover part
    // of the panel and must show what lies outside its rounded corners.
    void paintArea(QPainter& painter, const QRectF& area) const;

    // How often the backdrop was rendered (for tests and benchmarks).
    int renderCount() const { return m_renders; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const QPixmap& backdrop() const;

    QRect m_panel;
    qreal m_panelRadius = 0;
    mutable QPixmap m_cache;
    mutable QSize m_cacheSize;
    mutable qreal m_cacheRatio = 0;
    mutable int m_cacheDark = -1;
    mutable int m_renders = 0;
};
