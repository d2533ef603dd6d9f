/*
 * Works out where tiles sit in a grid that scrolls vertically. The constructor settles the tile
 * width and column count, and the other sums build on those two, so a resize means building a new
 * object. Frames come from an index split into column and row; hit tests and visible ranges run
 * the same sums backwards. Both directions must use the same pitch, tile plus gap, or clicks would
 * miss the drawn tiles.
 */
#include "App/Browser/GridLayout.h"

#include <algorithm>
#include <cmath>

namespace {

double finiteOrZero(double value)
{
    // A negative, NaN or infinite size counts as none, so the column sum stays finite.
    return std::isfinite(value) ? std::max(0.0, value) : 0.0;
}

} // namespace

double GridLayout::clampedItemWidth(double width)
{
    if (!std::isfinite(width))
        return defaultItemWidth;
    return std::clamp(width, minItemWidth, maxItemWidth);
}

GridLayout::GridLayout(double itemWidth, double viewportWidth, double bottomInset)
    : m_itemWidth(clampedItemWidth(itemWidth))
    , m_viewportWidth(finiteOrZero(viewportWidth))
    , m_bottomInset(finiteOrZero(bottomInset))
{
    // n tiles have only n - 1 gaps, so one spacing is added before dividing. An 800 wide viewport
    // with 120 wide tiles gives (800 - 24 + 8) / 128 = 6.125, so 6 columns.
    const double fit = (m_viewportWidth - 2 * edgeInset + itemSpacing) / (m_itemWidth + itemSpacing);
    // The cap comes before the cast, as converting a double too large for int is undefined.
    m_columns = std::max(1, int(std::trunc(std::min(fit, 1e6))));
}

QMarginsF GridLayout::insets() const
{
    return {edgeInset, edgeInset, edgeInset, edgeInset + m_bottomInset};
}

int GridLayout::maxPixelSize() const
{
    return int(std::lround(2 * m_itemWidth));
}

int GridLayout::rows(int count) const
{
    return count <= 0 ? 0 : (count + m_columns - 1) / m_columns;
}

double GridLayout::columnGap() const
{
    if (m_columns < 2)
        return itemSpacing;
    const double free = m_viewportWidth - 2 * edgeInset - m_columns * m_itemWidth;
    // Six 120 wide tiles in 800 leave 56, so each gap is 11.2 and the last tile ends at 788, one
    // inset from the edge.
    return std::max(itemSpacing, free / (m_columns - 1));
}

double GridLayout::columnX(int column) const
{
    return edgeInset + column * (m_itemWidth + columnGap());
}

double GridLayout::rowY(int row) const
{
    return edgeInset + row * (itemSize().height() + lineSpacing);
}

QRectF GridLayout::frame(int index) const
{
    return {QPointF(columnX(index % m_columns), rowY(index / m_columns)), itemSize()};
}

double GridLayout::contentHeight(int count) const
{
    const int n = rows(count);
    const double tiles = n == 0 ? 0 : n * itemSize().height() + (n - 1) * lineSpacing;
    return edgeInset + tiles + edgeInset + m_bottomInset;
}

std::optional<int> GridLayout::indexAt(QPointF point, int count) const
{
    const double pitchX = m_itemWidth + columnGap();
    const double pitchY = itemSize().height() + lineSpacing;
    const double x = point.x() - edgeInset;
    const double y = point.y() - edgeInset;
    // Negated comparisons, so that NaN is rejected too.
    if (!(x >= 0) || !(y >= 0))
        return std::nullopt;
    const double column = std::floor(x / pitchX);
    const double row = std::floor(y / pitchY);
    if (column >= m_columns || row >= rows(count))
        return std::nullopt;
    if (x - column * pitchX >= m_itemWidth || y - row * pitchY >= itemSize().height())
        return std::nullopt;
    const int index = int(row) * m_columns + int(column);
    if (index >= count)
        return std::nullopt;
    return index;
}

std::vector<int> GridLayout::indexesIn(const QRectF& rect, int count) const
{
    std::vector<int> out;
    const QRectF r = rect.normalized();
    if (count <= 0 || !std::isfinite(r.top()) || !std::isfinite(r.bottom()))
        return out;
    const Range range = visibleRange(r.top(), std::max(r.height(), 1e-9), count);
    for (int i = range.first; i < range.end; ++i) {
        if (frame(i).intersects(r))
            out.push_back(i);
    }
    return out;
}

GridLayout::Range GridLayout::visibleRange(double top, double height, int count, int extraRows) const
{
    const int total = rows(count);
    if (total == 0 || !std::isfinite(top) || !std::isfinite(height) || height <= 0)
        return {};
    const double pitch = itemSize().height() + lineSpacing;
    // Row r covers [rowY(r), rowY(r) + h).
    const double firstRow = std::floor((top - edgeInset - itemSize().height()) / pitch) + 1;
    // Rows that only touch the range stay out. With 144 high tiles, top 156 and height 300, row 0
    // ends at 156 and is dropped, and ceil(444 / 156) - 1 makes row 2 the last.
    const double lastRow = std::ceil((top + height - edgeInset) / pitch) - 1;
    const int first = int(std::clamp(firstRow - extraRows, 0.0, double(total)));
    // A range above all rows clamps to last = -1, one below them to first = total; both come out
    // empty.
    const int last = int(std::clamp(lastRow + extraRows, -1.0, double(total - 1)));
    if (last < first)
        return {};
    return {first * m_columns, std::min(count, (last + 1) * m_columns)};
}

int GridLayout::rowsPerPage(double height) const
{
    const double pitch = itemSize().height() + lineSpacing;
    if (!std::isfinite(height) || height <= 0)
        return 1;
    // n rows take n tiles and the n - 1 gaps between them.
    return std::max(1, int(std::floor((height + lineSpacing) / pitch)));
}

double GridLayout::scrolledToShow(int index, double top, double height) const
{
    const QRectF f = frame(index);
    // The first row comes into view with the inset above it.
    const double upper = index < m_columns ? 0 : f.top();
    // A tile taller than the viewport is aligned by its top, since it cannot be shown whole.
    if (f.top() < top || f.height() > height)
        return upper;
    if (f.bottom() > top + height)
        return f.bottom() - height;
    return top;
}
