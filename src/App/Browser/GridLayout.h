#pragma once

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

// Where the tiles of the thumbnail grid go: rows of equal tiles, left to right
// and top to bottom, every row's columns at the same x. Pure arithmetic over
// the tile width, the viewport width and the space kept free at the bottom.
class GridLayout {
public:
    static constexpr double minItemWidth = 90;
    static constexpr double maxItemWidth = 240;
    static constexpr double defaultItemWidth = 120;
    static constexpr double heightRatio = 1.2;
    static constexpr double edgeInset = 12;
    static constexpr double itemSpacing = 8;
    static constexpr double lineSpacing = 12;

    // The stored width is not trusted: 0, NaN or 10,000 would break the
    // column arithmetic or ask for huge thumbnails.
    static double clampedItemWidth(double width);

    GridLayout(double itemWidth, double viewportWidth, double bottomInset = 0);

    double itemWidth() const { return m_itemWidth; }
    QSizeF itemSize() const { return {m_itemWidth, m_itemWidth * heightRatio}; }
    QMarginsF insets() const; // left, top, right, bottom
    // Thumbnails twice the tile width, for 2x screens.
    int maxPixelSize() const;

    // As many whole tiles as fit with the minimum spacing, at least one.
    int columns() const { return m_columns; }
    int rows(int count) const;
    // The gap between columns, widened so a full row spans the width.
    double columnGap() const;
    double columnX(int column) const;
    double rowY(int row) const;

    QRectF frame(int index) const;
    double contentHeight(int count) const;
    // The tile under `point` (gaps and insets are background).
    std::optional<int> indexAt(QPointF point, int count) const;
    // Tiles whose frames meet `rect`, ascending (the rubber band).
    std::vector<int> indexesIn(const QRectF& rect, int count) const;

    // Items of the rows meeting [top, top + height), with `extraRows` more on
    // either side; half-open.
    struct Range {
        int first = 0;
        int end = 0;
        bool isEmpty() const { return first >= end; }
        bool operator==(const Range&) const = default;
    };
    Range visibleRange(double top, double height, int count, int extraRows = 0) const;

    // The scroll position that brings `index` into view at the nearer of the
    // top and bottom edges; `top` unchanged when it is already in view.
    double scrolledToShow(int index, double top, double height) const;
    // The whole rows a viewport `height` tall shows at once, at least one:
    // what Page Up and Page Down move by.
    int rowsPerPage(double height) const;

private:
    double m_itemWidth;
    double m_viewportWidth;
    double m_bottomInset;
    int m_columns;
};
