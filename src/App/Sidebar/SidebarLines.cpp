/*
 * Lays the sidebar out as a flat list of lines with absolute tops and answers which line lies at a
 * height. build() must run before the lookups, which search its sorted list by halves. The three
 * static height functions decide by style which kinds of line appear, since a height of 0 leaves a
 * line out.
 */
#include "App/Sidebar/SidebarLines.h"

#include "Utilities/Localization.h"

#include <algorithm>

qreal SidebarLines::rowHeight(SidebarStyle style)
{
    // An 18-point disclosure box with the style's vertical padding.
    switch (style) {
    case SidebarStyle::classic:
        return 18 + 2 * 4;
    case SidebarStyle::aurora:
        return 18 + 2 * 4.5;
    case SidebarStyle::pop:
        return 18 + 2 * 5;
    }
    return 26;
}

qreal SidebarLines::headerHeight(SidebarStyle style)
{
    // A 10.5-point title line (14) with its top and bottom padding.
    switch (style) {
    case SidebarStyle::classic:
        return 0;
    case SidebarStyle::aurora:
        return 14 + 10 + 3;
    case SidebarStyle::pop:
        return 14 + 12 + 3;
    }
    return 0;
}

qreal SidebarLines::separatorHeight(SidebarStyle style)
{
    return style == SidebarStyle::classic ? 6 + 1 + 6 : 0;
}

void SidebarLines::build(SidebarStyle style, const Counts& c)
{
    // The cache key holds only style and counts, so a change of the titles' language needs
    // invalidate() first.
    if (m_builtFor && m_builtFor->first == style && m_builtFor->second == c)
        return;
    m_builtFor = std::pair(style, c);
    m_lines.clear();
    m_lines.reserve(c.places + c.pinned + c.albums + c.cloud + c.volumes + 12);
    qreal y = padding;
    // Returning before the spacing is added means a left-out line leaves no gap. In classic with
    // two places the header vanishes, the first row spans 8 to 34 and the second starts at 35.
    auto add = [&](SidebarLine::Kind kind, qreal height, int index = -1, const QString& title = {}) {
        if (height <= 0)
            return;
        if (!m_lines.isEmpty())
            y += spacing;
        m_lines.append(SidebarLine{kind, title, index, y, height});
        y += height;
    };
    const qreal row = rowHeight(style);
    auto header = [&](const char* title) {
        add(SidebarLine::Kind::header, headerHeight(style), -1, Localization::text(title));
    };
    auto separator = [&] { add(SidebarLine::Kind::separator, separatorHeight(style)); };
    // Runs on across the sections: with 2 places, 1 pinned and 1 cloud folder, the first volume
    // has index 4. The order of the folders() calls must therefore match the caller's folder list.
    int folder = 0;
    auto folders = [&](int count) {
        for (int i = 0; i < count; ++i)
            add(SidebarLine::Kind::folder, row, folder++);
    };

    header(TEXT_NOOP("资源库"));
    folders(c.places);
    if (c.pinned > 0)
        header(TEXT_NOOP("固定"));
    folders(c.pinned);
    separator();
    header(TEXT_NOOP("相册"));
    for (int i = 0; i < c.albums; ++i)
        add(SidebarLine::Kind::album, row, i);
    add(SidebarLine::Kind::newAlbum, row);
    separator();
    if (c.cloud > 0) {
        header(TEXT_NOOP("云盘"));
        folders(c.cloud);
        separator();
    }
    add(SidebarLine::Kind::thisPC, row);
    if (c.thisPCExpanded)
        folders(c.volumes);
    m_total = y + padding;
}

int SidebarLines::firstFrom(qreal y) const
{
    // A line's bottom edge is exclusive: for a row from 8 to 34, y = 34 already gives the next
    // line. Past the last line the result is the list's size, so callers must check it.
    auto it = std::lower_bound(m_lines.cbegin(), m_lines.cend(), y,
                               [](const SidebarLine& line, qreal v) { return line.top + line.height <= v; });
    return int(it - m_lines.cbegin());
}

int SidebarLines::lineAt(qreal y) const
{
    // firstFrom() also returns the line after a gap or the top padding, so its top is compared
    // with y.
    const int i = firstFrom(y);
    if (i >= m_lines.size() || y < m_lines[i].top)
        return -1;
    return i;
}
