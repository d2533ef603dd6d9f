#pragma once

#include "Views/Common/WindowChrome.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>

#include <functional>
#include <vector>

class QTimer;

// The Aurora backdrop: the wall colour with four radial glows (top-left,
// top-right, a quarter along the bottom, bottom-right), each reaching 0.62 of
// the longer side. The glows are smooth, so they are rendered at a quarter of
// the size, kept per size, pixel ratio and lightness, and scaled up into the
// cached image below whenever it is made.
//
// The surfaces of the regions lie on it in that cached image: the
// content panel's shadow and fill and the glass of the sidebar panel and the
// information card. Those widgets draw no background of their own, so a
// repaint anywhere (a scrolled, see-through grid) copies finished pixels.
// Dragging the backdrop (the margins and gaps between the regions) moves the
// window.
class AuroraBackground : public WindowDragArea {
    Q_OBJECT
public:
    explicit AuroraBackground(QWidget* parent = nullptr);

    // The glows' reach for an area of `size`.
    static qreal reach(const QSizeF& size);
    // The backdrop of `size` at `ratio` (light or dark), rendered at a quarter.
    static QImage render(const QSize& size, qreal ratio, bool dark);

    // Where the surfaces lie (this widget's coordinates; empty for none).
    struct Surfaces {
        QRect panel;   // rounded panelRadius, contentPanel over its shadow
        qreal panelRadius = 0;
        QRect sidebar; // glass
        qreal sidebarRadius = 0;
        QRect card;    // glass
        qreal cardRadius = 0;
        bool operator==(const Surfaces&) const = default;
    };
    void setSurfaces(const Surfaces& surfaces);
    const Surfaces& surfaces() const { return m_surfaces; }

    // What this widget paints over `area` (its coordinates); for the panel's
    // corners, which must show what lies outside the rounded outline.
    void paintArea(QPainter& painter, const QRectF& area) const;

    // How often the glows and the surfaces were rendered (tests, benchmarks).
    int renderCount() const { return m_renders; }
    int composeCount() const { return m_composes; }

    // While the window's size changes in quick succession (a drag of its
    // edge), the last glows are stretched to each size; the glows of the
    // size reached are rendered once it holds for this long.
    static constexpr int settleMs = 200;
    // Whether the size is changing that way now.
    bool isResizing() const { return m_resizing; }
    // Tests: the clock resizes are timed by, in milliseconds of the steady
    // clock (QElapsedTimer::msecsSinceReference(); empty: that clock), so a
    // drag's pace is the test's, not the machine's.
    static void setClock(std::function<qint64()> clock);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The glows at a quarter of `size` × `ratio`, and that drawn over `out`.
    static QImage renderQuarter(const QSize& size, qreal ratio, bool dark);
    static void scaleInto(QImage& out, const QImage& quarter, const QSize& size, qreal ratio);
    const QImage& glows() const;
    const QImage& composite() const;
    // The surfaces over the glows, only what reaches `clip` when given.
    void paintSurfaces(QPainter& painter, const QRectF& clip = {}) const;
    void composeQuick(const QImage& quarter) const;

    // The small glows under an inside's colours (see composeQuick).
    struct Tint {
        QImage image;
        qint64 from = 0;
        QList<QColor> colours;
    };

    Surfaces m_surfaces;
    mutable Tint m_panelTint;
    mutable Tint m_glassTint;
    mutable std::vector<uchar> m_compositeBuffer;
    mutable QImage m_quarter;
    mutable QImage m_composite;
    mutable Surfaces m_composedSurfaces;
    mutable QSize m_composedSize;
    qint64 m_lastResize = -1; // on the clock above
    bool m_resizing = false;
    QTimer* m_settle = nullptr;
    mutable qint64 m_composedFrom = 0;
    mutable int m_composedTheme = -1;
    mutable bool m_composedQuick = false;
    mutable int m_composes = 0;
    mutable QSize m_cacheSize;
    mutable qreal m_cacheRatio = 0;
    mutable int m_cacheDark = -1;
    mutable int m_renders = 0;
};
