/*
 * Checks how `SidebarTree` turns root folders, expanded rows and known listings into the rows
 * shown. `toggle` opens or closes a row by its id, `setListing` stores a folder's subfolders, and
 * `flatten` walks both to build the rows in order. Listings belong to a path and are shared by all
 * sections, while expansion belongs to a section and a path together; several tests rest on that
 * difference.
 */
#include "App/Sidebar/SidebarTree.h"

#include <gtest/gtest.h>

namespace {

// What a test compares for each row: its id, its depth and whether it has a chevron.
struct Shown {
    QString id;
    int depth;
    bool chevron;
};

QList<Shown> shown(const SidebarTree& tree, const QList<SidebarRoot>& roots, const QString& group, int base)
{
    QList<Shown> out;
    for (const SidebarRow& r : tree.flatten(roots, group, base))
        out.append({r.id(), r.depth, tree.hasChildren(r)});
    return out;
}

// The ASSERT on the sizes guards the indexing below, but it leaves only this helper, so the
// calling test goes on to its next check.
void expectRows(const QList<Shown>& got, const QList<Shown>& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (qsizetype i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].id, want[i].id) << what << " row " << i;
        EXPECT_EQ(got[i].depth, want[i].depth) << what << " row " << i;
        EXPECT_EQ(got[i].chevron, want[i].chevron) << what << " row " << i << " " << got[i].id.toStdString();
    }
}

const QString H = QStringLiteral("/h");
const QString A = QStringLiteral("/h/A");
const QString B = QStringLiteral("/h/B");
const QString C = QStringLiteral("/h/C");
const QString A1 = QStringLiteral("/h/A/1");

// Gives every root the same name and icon, because these tests tell rows apart by path and group.
SidebarRoot root(const QString& path)
{
    return {QStringLiteral("主目录"), QStringLiteral("house.fill"), LumvexTheme::Token::systemBlue, path};
}

} // namespace

TEST(SidebarTree, FlattensWhatIsKnownDepthFirst)
{
    SidebarTree tree;
    const QList<SidebarRoot> roots{root(H)};
    // A row's id is its group, a bar and its path, so one folder has a different id in each
    // section.
    const QString rootId = QStringLiteral("places|/h");

    expectRows(shown(tree, roots, QStringLiteral("places"), 0), {{rootId, 0, true}}, "collapsed root");

    tree.toggle(rootId);
    expectRows(shown(tree, roots, QStringLiteral("places"), 0), {{rootId, 0, true}},
               "expanded while its listing is unknown keeps the chevron");

    tree.setListing(H, QStringList{A, B, C}, 1);
    tree.setListing(A, QStringList{A1}, 1);
    // B is known to have no subfolders, while nothing has been stored for C. Neither gets a
    // chevron: below a root, subfolders must be known first.
    tree.setListing(B, std::nullopt, 1);
    expectRows(shown(tree, roots, QStringLiteral("places"), 0),
               {{rootId, 0, true}, {QStringLiteral("places|/h/A"), 1, true}, {QStringLiteral("places|/h/B"), 1, false},
                {QStringLiteral("places|/h/C"), 1, false}},
               "children: a chevron only where subfolders are known");

    tree.toggle(QStringLiteral("places|/h/A"));
    // Closing the root hides A but doesn't forget that A is open, so reopening the root brings
    // back A's subfolder too.
    tree.toggle(rootId);
    expectRows(shown(tree, roots, QStringLiteral("places"), 0), {{rootId, 0, true}}, "parent collapsed");
    tree.toggle(rootId);
    expectRows(shown(tree, roots, QStringLiteral("places"), 0),
               {{rootId, 0, true}, {QStringLiteral("places|/h/A"), 1, true}, {QStringLiteral("places|/h/A/1"), 2, false},
                {QStringLiteral("places|/h/B"), 1, false}, {QStringLiteral("places|/h/C"), 1, false}},
               "the subfolder comes back expanded");

    // The same folder in another section unfolds on its own.
    expectRows(shown(tree, {root(H)}, QStringLiteral("pinned"), 0), {{QStringLiteral("pinned|/h"), 0, true}},
               "other section");
    // Volumes hang one level under "此电脑".
    EXPECT_EQ(tree.flatten({root(H)}, QStringLiteral("volumes"), 1).first().depth, 1);
}

TEST(SidebarTree, AnExpandedRootWithoutSubfoldersLosesItsChevron)
{
    SidebarTree tree;
    // Opening comes first: for an open root the known, empty listing decides about the chevron,
    // and for a closed one it doesn't.
    tree.toggle(QStringLiteral("pinned|/gone"));
    EXPECT_TRUE(tree.setListing(QStringLiteral("/gone"), std::nullopt, 1));
    const QList<SidebarRow> rows = tree.flatten({root(QStringLiteral("/gone"))}, QStringLiteral("pinned"), 0);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(tree.hasChildren(rows[0]));
    // A collapsed root never asks: it offers the chevron even when empty.
    tree.toggle(QStringLiteral("pinned|/gone"));
    EXPECT_TRUE(tree.hasChildren(tree.flatten({root(QStringLiteral("/gone"))}, QStringLiteral("pinned"), 0)[0]));
}

TEST(SidebarTree, OnlyChangedListingsAskForANewFlattening)
{
    SidebarTree tree;
    EXPECT_TRUE(tree.setListing(A, QStringList{A1}, 1));
    // The result says whether the rows may have changed, so a caller can skip flattening again.
    // The read time is stored all the same, as the next line shows.
    EXPECT_FALSE(tree.setListing(A, QStringList{A1}, 7)) << "same subfolders, newer time";
    EXPECT_EQ(tree.listing(A).readAt, 7);
    EXPECT_TRUE(tree.setListing(A, std::nullopt, 8));
    EXPECT_FALSE(tree.setListing(A, QStringList{}, 9)) << "an empty listing is none";
    EXPECT_EQ(tree.listing(B).state, SidebarTree::Listing::State::unknown);
}

TEST(SidebarTree, ChildNamesAndExpandedRowsOfAFlattening)
{
    SidebarTree tree;
    tree.toggle(QStringLiteral("places|/h"));
    tree.toggle(QStringLiteral("places|/h/A"));
    // B is never in a listing of H below, so it must be missing from `expanded` although it is
    // open.
    tree.toggle(QStringLiteral("places|/h/B")); // expanded, but under nothing shown
    const QString odd = QStringLiteral("/h/line\nbreak");
    // Names made elsewhere (the loader's worker) are taken as they are;
    // without them, or when they do not match, they are made here.
    tree.setListing(H, QStringList{A, odd}, 1, QStringList{QStringLiteral("A"), QStringLiteral("line\uFFFDbreak")});
    // Two names for one subfolder don't match, so they are ignored and the name "1" is made from
    // the path.
    tree.setListing(A, QStringList{A1}, 1, QStringList{QStringLiteral("too"), QStringLiteral("many")});
    QList<SidebarRow> rows{SidebarRow{QStringLiteral("kept")}};
    QStringList expanded;
    tree.flattenInto(rows, {root(H)}, QStringLiteral("places"), 0, &expanded);
    // The row already held, then H, A, A's subfolder 1 and the odd folder: five in all.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].group, QStringLiteral("kept")) << "appended after what the list held";
    EXPECT_EQ(rows[2].name, QStringLiteral("A"));
    EXPECT_EQ(rows[3].name, QStringLiteral("1"));
    EXPECT_EQ(rows[4].name, QStringLiteral("line\uFFFDbreak"));
    // The line break becomes U+FFFD, so the name fits on one line.
    EXPECT_EQ(SidebarTree::childName(odd), QStringLiteral("line\uFFFDbreak"));
    EXPECT_EQ(expanded, (QStringList{H, A})) << "expanded rows met, in row order";
}

TEST(SidebarTree, TheSameFolderExpandedInTwoSectionsCollapsesInOneOnly)
{
    SidebarTree tree;
    tree.setListing(H, QStringList{A}, 1);
    const QString places = QStringLiteral("places"), pinned = QStringLiteral("pinned");
    tree.toggle(SidebarTree::rowId(places, H));
    tree.toggle(SidebarTree::rowId(pinned, H));
    // Closes only the row in places: two toggles there cancel out, while the single one in pinned
    // still holds.
    tree.toggle(SidebarTree::rowId(places, H));
    EXPECT_EQ(tree.flatten({root(H)}, places, 0).size(), 1);
    EXPECT_EQ(tree.flatten({root(H)}, pinned, 0).size(), 2) << "still open in the other section";
    tree.toggle(SidebarTree::rowId(pinned, H));
    EXPECT_EQ(tree.flatten({root(H)}, pinned, 0).size(), 1);
    tree.toggle(SidebarTree::rowId(pinned, H));
    EXPECT_EQ(tree.flatten({root(H)}, pinned, 0).size(), 2);
    EXPECT_EQ(tree.flatten({root(H)}, places, 0).size(), 1);
}

TEST(SidebarTree, ABindMountInsideItselfDoesNotRecurse)
{
    SidebarTree tree;
    tree.toggle(QStringLiteral("places|/h"));
    tree.toggle(QStringLiteral("places|/h/A"));
    tree.setListing(H, QStringList{A}, 1);
    tree.setListing(A, QStringList{H}, 1); // A shows /h again
    // The inner /h has the same id as the open root, so following it would never end. It is shown
    // once below A and not opened again: /h, /h/A, /h.
    const QList<SidebarRow> rows = tree.flatten({root(H)}, QStringLiteral("places"), 0);
    EXPECT_EQ(rows.size(), 3);
}

TEST(SidebarTree, SelectionAndPinnedRoots)
{
    // Paths are compared in a cleaned form, so a trailing slash or a "/./" makes no difference.
    // The whole path has to match: /h/AB isn't a selected /h/A.
    const struct {
        const char* row;
        std::optional<QString> current;
        bool selected;
    } cases[] = {
        {"/h/A", QStringLiteral("/h/A"), true},
        {"/h/A/", QStringLiteral("/h/./A"), true},
        {"/h/A", QStringLiteral("/h/AB"), false},
        {"/h/A", std::nullopt, false}, // an album is shown
    };
    for (const auto& c : cases)
        EXPECT_EQ(SidebarTree::isSelected(QString::fromUtf8(c.row), c.current), c.selected) << c.row;

    const QList<SidebarRoot> pinned = SidebarTree::pinnedRoots(
        {QStringLiteral("/"), QStringLiteral("/data/旅行"), QStringLiteral("/data/a\nb")});
    ASSERT_EQ(pinned.size(), 3);
    // "/" has no last part to use as a name, so the path itself is shown.
    EXPECT_EQ(pinned[0].name, QStringLiteral("/"));
    EXPECT_EQ(pinned[1].name, QStringLiteral("旅行"));
    EXPECT_EQ(pinned[2].name, QStringLiteral("a\uFFFDb"));
    EXPECT_TRUE(pinned[1].symbol.isEmpty()) << "pinned roots show the folder icon";
    // Only the name is altered for display; the path keeps its line break, or the folder could no
    // longer be opened.
    EXPECT_EQ(pinned[2].path, QStringLiteral("/data/a\nb"));
}
