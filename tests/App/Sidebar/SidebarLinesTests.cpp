/*
 * Checks how `SidebarLines` turns a style and the row counts of the sections into one flat list of
 * lines, and how it maps a height to a line. `build` must run first, since the kinds, indices and
 * positions that the tests read come from it. Heights are compared with the style's own row and
 * header heights, so a change to those doesn't break the tests.
 */
#include "App/Sidebar/SidebarLines.h"

#include <gtest/gtest.h>

namespace {

using Kind = SidebarLine::Kind;

QList<Kind> kinds(const SidebarLines& lines)
{
    QList<Kind> out;
    for (const SidebarLine& l : lines.lines())
        out << l.kind;
    return out;
}

} // namespace

TEST(SidebarLines, SectionsPerStyle)
{
    struct Case {
        const char* name;
        SidebarStyle style;
        SidebarLines::Counts counts;
        QList<Kind> want;
    };
    // The counts are places, pinned folders, albums, cloud places and volumes, then whether the
    // volumes are unfolded. With 1, 1, 0, 1, 2 and false, the two volumes give no lines and the
    // list ends at the `thisPC` line.
    const Case cases[] = {
        {"classic, nothing pinned, no cloud", SidebarStyle::classic, {2, 0, 1, 0, 2, true},
         {Kind::folder, Kind::folder, Kind::separator, Kind::album, Kind::newAlbum, Kind::separator, Kind::thisPC,
          Kind::folder, Kind::folder}},
        {"classic with pins and cloud, volumes hidden", SidebarStyle::classic, {1, 1, 0, 1, 2, false},
         {Kind::folder, Kind::folder, Kind::separator, Kind::newAlbum, Kind::separator, Kind::folder, Kind::separator,
          Kind::thisPC}},
        {"aurora titles its sections and draws no lines", SidebarStyle::aurora, {1, 1, 0, 1, 1, true},
         {Kind::header, Kind::folder, Kind::header, Kind::folder, Kind::header, Kind::newAlbum, Kind::header,
          Kind::folder, Kind::thisPC, Kind::folder}},
        {"pop without pins has no 固定 title", SidebarStyle::pop, {1, 0, 0, 0, 0, true},
         {Kind::header, Kind::folder, Kind::header, Kind::newAlbum, Kind::thisPC}},
    };
    for (const Case& c : cases) {
        SidebarLines lines;
        lines.build(c.style, c.counts);
        EXPECT_EQ(kinds(lines), c.want) << c.name;
    }
}

TEST(SidebarLines, FolderIndicesRunThroughTheSectionsInOrder)
{
    SidebarLines lines;
    // Two places take 0 and 1, the pin 2, the cloud place 3 and the volumes 4 and 5: one index
    // counts through all folder sections and skips the other kinds of line.
    lines.build(SidebarStyle::classic, {2, 1, 0, 1, 2, true});
    QList<int> folderIndices;
    for (const SidebarLine& l : lines.lines()) {
        if (l.kind == Kind::folder)
            folderIndices << l.index;
    }
    EXPECT_EQ(folderIndices, (QList<int>{0, 1, 2, 3, 4, 5}));
}

TEST(SidebarLines, LineAtFindsTheLineUnderAPoint)
{
    SidebarLines lines;
    lines.build(SidebarStyle::classic, {3, 0, 0, 0, 0, true});
    const qreal row = SidebarLines::rowHeight(SidebarStyle::classic);
    EXPECT_EQ(lines.lineAt(0), -1) << "top padding";
    EXPECT_EQ(lines.lineAt(8), 0);
    EXPECT_EQ(lines.lineAt(8 + row - 0.01), 0);
    EXPECT_EQ(lines.lineAt(8 + row + 0.5), -1) << "the gap between rows";
    EXPECT_EQ(lines.lineAt(8 + row + 1), 1);
    EXPECT_EQ(lines.lineAt(lines.totalHeight() - 1), -1) << "bottom padding";
    EXPECT_EQ(lines.lineAt(-5), -1);
    EXPECT_EQ(lines.lineAt(1e9), -1);
    // In the gap, where `lineAt` finds nothing, `firstFrom` gives the next line down.
    EXPECT_EQ(lines.firstFrom(8 + row + 0.5), 1);
}

TEST(SidebarLines, ManyRowsStayExact)
{
    SidebarLines lines;
    lines.build(SidebarStyle::aurora, {100001, 0, 0, 0, 0, true});
    const qreal row = SidebarLines::rowHeight(SidebarStyle::aurora);
    const SidebarLine& last = lines.lines()[100001];
    EXPECT_EQ(last.kind, Kind::folder);
    EXPECT_EQ(lines.lineAt(last.top + row / 2), 100001);
    // Above the last folder lie the padding of 8, the header with its gap, and 100000 rows with a
    // gap of 1 each. The tight tolerance catches rounding errors that add up over the rows.
    EXPECT_NEAR(last.top, 8 + SidebarLines::headerHeight(SidebarStyle::aurora) + 1 + 100000 * (row + 1), 1e-6);
}
