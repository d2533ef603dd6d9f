#pragma once

#include "App/Sidebar/SidebarStyle.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// One line of the sidebar column: a section title, a divider or a row.
struct SidebarLine {
    enum class Kind { header, separator, folder, album, newAlbum, thisPC };
    Kind kind = Kind::folder;
    QString title;  // of a header
    int index = -1; // folder: into the folder rows; album: into the albums
    qreal top = 0;
    qreal height = 0;
};

// The sidebar's sections as lines with heights for a style, top to bottom:
// "资源库", places, "固定" (only with pins), pinned folders, divider, "相册",
// albums, "新建相册…", divider, then with cloud folders "云盘", them and a
// divider, "此电脑" and, while it is expanded, the volumes. Lines of no
// height (Classic's titles, the other styles' dividers) are left out. The
// tops are prefix sums, so the line under a point is a binary search.
class SidebarLines {
public:
    // Folder rows are indexed in one list: places, pinned, cloud, volumes.
    struct Counts {
        int places = 0;
        int pinned = 0;
        int albums = 0;
        int cloud = 0;
        int volumes = 0;
        bool thisPCExpanded = true;
        bool operator==(const Counts&) const = default;
    };

    // Builds the lines; the same style and counts again keep them as they are
    // until invalidate() (the titles' language changed).
    void build(SidebarStyle style, const Counts& counts);
    void invalidate() { m_builtFor.reset(); }

    const QList<SidebarLine>& lines() const { return m_lines; }
    qreal totalHeight() const { return m_total; }
    // The line under `y`, -1 in the padding and the 1-point gaps.
    int lineAt(qreal y) const;
    // The first line reaching below `y` (for painting from a scroll offset).
    int firstFrom(qreal y) const;

    static qreal rowHeight(SidebarStyle style);
    static qreal headerHeight(SidebarStyle style);
    static qreal separatorHeight(SidebarStyle style);

    static constexpr qreal padding = 8;  // above the first and below the last line
    static constexpr qreal sidePadding = 6;
    static constexpr qreal spacing = 1;

private:
    std::optional<std::pair<SidebarStyle, Counts>> m_builtFor;
    QList<SidebarLine> m_lines;
    qreal m_total = 0;
};
