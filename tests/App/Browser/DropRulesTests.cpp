/*
 * Checks who may receive a drag and whether the drop copies or moves. Paths are first read into
 * Place values, which carry a path and, if it could be read, a device; canReceive, target and
 * operation then decide from those values alone, and decide joins target and operation for the
 * views. The fixture builds real folders on disk because links and devices matter to the answers.
 * Sidebar rows follow a separate rule that looks at the kinds of data in the drag, not at paths.
 */
#include "App/Browser/DropRules.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

using namespace DropRules;

TEST(DropRules, OnlyLocalFileUrlsAreDragged)
{
    // A file URL counts only with an empty host or localhost, so the one on "server" is left out.
    // Paths come back cleaned and in the order of the URLs: /a/./b/../c becomes /a/c.
    const QList<QUrl> urls{QUrl(QStringLiteral("file:///a/./b/../c")), QUrl(QStringLiteral("https://example.com/x.jpg")),
                           QUrl(QStringLiteral("file://server/share/x.jpg")), QUrl(QStringLiteral("file://localhost/d")),
                           QUrl::fromLocalFile(QStringLiteral("/旅行/e f.jpg")), QUrl(QStringLiteral("smb://host/x"))};
    EXPECT_EQ(localPaths(urls), (QStringList{QStringLiteral("/a/c"), QStringLiteral("/d"), QStringLiteral("/旅行/e f.jpg")}));
    EXPECT_TRUE(localPaths({QUrl(QStringLiteral("https://x"))}).isEmpty());
}

TEST(DropRules, CtrlOrAltForcesCopy)
{
    EXPECT_TRUE(forcesCopy(Qt::ControlModifier));
    EXPECT_TRUE(forcesCopy(Qt::AltModifier));
    // Another modifier held along with Alt does not cancel the copy, so the flags are tested one
    // by one and not compared as a whole.
    EXPECT_TRUE(forcesCopy(Qt::AltModifier | Qt::ShiftModifier));
    EXPECT_FALSE(forcesCopy(Qt::ShiftModifier));
    EXPECT_FALSE(forcesCopy(Qt::MetaModifier));
    EXPECT_FALSE(forcesCopy(Qt::NoModifier));
}

// Gives each test a fresh tree that is removed with the QTemporaryDir: A/Sub/Deep, B and AB, one
// file each in A and B, and L as a link to A. The members hold full paths, so the tests can build
// variants such as L/Sub.
class DropRulesFolders : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString a, sub, deep, b, link;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        a = root.filePath(QStringLiteral("A"));
        sub = a + QStringLiteral("/Sub");
        deep = sub + QStringLiteral("/Deep");
        b = root.filePath(QStringLiteral("B"));
        link = root.filePath(QStringLiteral("L")); // L -> A
        // Creates A and Sub on the way to Deep, so the file written into A below has its folder.
        QDir().mkpath(deep);
        QDir().mkpath(b);
        // "A" is a prefix of "AB" as text but no folder around it; a comparison without the
        // separator would refuse this drop.
        QDir().mkpath(root.filePath(QStringLiteral("AB")));
        TestSupport::writeFile(a + QStringLiteral("/x.jpg"));
        TestSupport::writeFile(b + QStringLiteral("/y.jpg"));
        ASSERT_TRUE(QFile::link(a, link));
    }
};

TEST_F(DropRulesFolders, AFolderNeverReceivesItselfOrAFolderAroundIt)
{
    // A folder is refused when a dragged item is that folder or lies above it, once dots, trailing
    // slashes and links are resolved: L/Sub is A/Sub, which holds Deep. One such item refuses the
    // whole drag, even next to a harmless file. Dropping A on its own parent is accepted here;
    // that a move there would change nothing is for operation to tell.
    struct Case {
        const char* name;
        QString folder;
        QStringList dragged;
        bool receives;
    } cases[] = {
        {"itself", a, {a}, false},
        {"a folder inside it", deep, {a}, false},
        {"inside, dragged with a trailing slash and dots", deep, {a + QStringLiteral("/./")}, false},
        {"inside, through a link to it", deep, {link + QStringLiteral("/Sub")}, false},
        {"the root dragged", b, {QStringLiteral("/")}, false},
        {"one of several", sub, {b + QStringLiteral("/y.jpg"), a}, false},
        {"a sibling", b, {a}, true},
        {"a name that merely starts alike", root.filePath(QStringLiteral("AB")), {a}, true},
        {"the parent", root.path(), {a}, true},
        {"files", b, {a + QStringLiteral("/x.jpg")}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canReceive(readFolder(c.folder), readDrag(c.dragged)), c.receives) << c.name;
}

TEST_F(DropRulesFolders, TheTargetFallsBackToTheShownFolder)
{
    // target takes the folder under the pointer, then the shown folder, then the drag. lit tells
    // whether the folder under the pointer is the one that takes the drop.
    const QList<Place> dragA = readDrag({a});
    const Place shownRoot = readFolder(root.path());

    // Over the dragged folder itself: not lit, the shown folder takes it.
    std::optional<Target> t = target(readFolder(a), shownRoot, dragA);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->folder.path, root.path());
    EXPECT_FALSE(t->lit);
    // Over another folder: that one, lit.
    t = target(readFolder(b), shownRoot, dragA);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->folder.path, b);
    EXPECT_TRUE(t->lit);
    // The shown folder inside a dragged one refuses too: no target at all.
    EXPECT_FALSE(target(readFolder(deep), readFolder(sub), dragA));
    // An album shows no folder: only folder rows take drops.
    EXPECT_FALSE(target(std::nullopt, std::nullopt, dragA));
    // B would accept anything that is not around it, so it is the empty drag alone that leaves no
    // target.
    EXPECT_FALSE(target(readFolder(b), shownRoot, {}));
}

TEST_F(DropRulesFolders, CopyOrMove)
{
    const Qt::DropActions ours = Qt::CopyAction | Qt::MoveAction;
    const QString x = a + QStringLiteral("/x.jpg");
    const QString y = b + QStringLiteral("/y.jpg");
    const QString missing = b + QStringLiteral("/gone.jpg");
    Place elsewhere = readFolder(y);
    // Any other device number will do, since only equality with the target's matters. The
    // dereference needs y to have been read, which holds because SetUp wrote it.
    elsewhere.device = *elsewhere.device + 1; // as if on another volume
    const std::optional<Operation> none;
    // Items on the target's volume move, others copy, and force always asks for a copy. A move the
    // source does not allow falls back to a copy, but a copy never turns into a move: with a
    // move-only source the answer is none. A move is also none when every item already lies in the
    // target, so y alone into B does nothing while y with x moves. An item without a device cannot
    // be shown to share the volume, so it makes the drag copy.
    struct Case {
        const char* name;
        QList<Place> dragged;
        QString into;
        bool force;
        Qt::DropActions allowed;
        std::optional<Operation> expected;
    } cases[] = {
        {"same volume moves", readDrag({x}), b, false, ours, Operation::Move},
        {"forced copy", readDrag({x}), b, true, ours, Operation::Copy},
        {"source allows copy only", readDrag({x}), b, false, Qt::CopyAction, Operation::Copy},
        {"source allows move only, forced copy", readDrag({x}), b, true, Qt::MoveAction, none},
        {"move into the folder it lies in", readDrag({y}), b, false, ours, none},
        {"copy into the folder it lies in", readDrag({y}), b, true, ours, Operation::Copy},
        {"one item from elsewhere is enough", readDrag({y, x}), b, false, ours, Operation::Move},
        {"another volume copies", {elsewhere}, a, false, ours, Operation::Copy},
        {"another volume, move-only source", {elsewhere}, a, false, Qt::MoveAction, none},
        {"an unreadable item copies", readDrag({x, missing}), root.path(), false, ours, Operation::Copy},
        {"nothing dragged", {}, b, false, ours, none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(operation(c.dragged, readFolder(c.into), c.force, c.allowed), c.expected) << c.name;
}

// The list and the grid decide from the one read of a drag: until it is in,
// from the paths alone, so a drop that would move copies; a folder the read
// did not cover counts as unread.
TEST_F(DropRulesFolders, ViewsDecideFromTheOneReadOfADrag)
{
    const QString x = a + QStringLiteral("/x.jpg");
    // Only x and the folder B are covered by this read, which is what the checks on the root
    // further down rely on.
    const DragPlaces read = readPlaces({x}, {b});
    // For our own drag the proposed copy does not limit the actions, as the move below shows; for
    // another application's drag the same argument leaves only a copy.
    const Qt::DropActions ours = sourceActions(true, Qt::CopyAction);

    std::optional<Drop> d = decide(placeOf(b, &read), placeOf(root.path(), &read), draggedPlaces({x}, &read), false, ours);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->target.folder.path, b);
    EXPECT_TRUE(d->target.lit);
    EXPECT_EQ(d->operation, Operation::Move);

    // Without a read no device is known, so the same drop of x on B that moved above now copies.
    d = decide(placeOf(b, nullptr), std::nullopt, draggedPlaces({x}, nullptr), false, ours);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->operation, Operation::Copy);
    // Another application's copy-only drag copies, read or not.
    d = decide(placeOf(b, &read), std::nullopt, draggedPlaces({x}, &read), false, sourceActions(false, Qt::CopyAction));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->operation, Operation::Copy);
    // A folder into itself is refused before the read too.
    EXPECT_FALSE(decide(placeOf(a, nullptr), std::nullopt, draggedPlaces({a + QStringLiteral("/./")}, nullptr), false, ours));

    // Even without a read the path is cleaned, so refusing a folder dropped into itself works on
    // text alone.
    EXPECT_EQ(placeOf(b + QStringLiteral("/./"), nullptr).path, b);
    EXPECT_FALSE(placeOf(root.path(), &read).device);
    EXPECT_TRUE(placeOf(b, &read).device);
}

TEST(DropRules, SidebarRowsTakeFilesAlbumsAndOurOwnPinnedDrags)
{
    using T = SidebarTarget;
    using D = SidebarDrop;
    // The flags are, in order: carries local files, carries the pinned type, and comes from this
    // process.
    const SidebarDrag files{true, false, false};
    const SidebarDrag ourPinned{false, true, true};
    const SidebarDrag foreignPinned{false, true, false};
    const SidebarDrag filesAndPinned{true, true, true};
    const SidebarDrag webLinksOnly{false, false, false};
    // Files are looked at first, and the row decides between Files, AlbumFiles and Refused. The
    // pinned type counts only when there are no files, and then only from our own process and on a
    // pinned root.
    const struct {
        const char* name;
        T target;
        SidebarDrag drag;
        D want;
    } cases[] = {
        {"files on a folder row", T::FolderRow, files, D::Files},
        {"files on a pinned root", T::PinnedRoot, files, D::Files},
        {"files on an album", T::AlbumRow, files, D::AlbumFiles},
        {"files on 此电脑", T::Refused, files, D::Refused},
        {"pinned on a pinned root", T::PinnedRoot, ourPinned, D::Pinned},
        {"pinned on a folder row", T::FolderRow, ourPinned, D::Refused},
        {"pinned on an album", T::AlbumRow, ourPinned, D::Refused},
        {"another process's pinned type", T::PinnedRoot, foreignPinned, D::Refused},
        {"files win over the pinned type on an album", T::AlbumRow, filesAndPinned, D::AlbumFiles},
        {"files win on a pinned root", T::PinnedRoot, filesAndPinned, D::Files},
        {"web links alone", T::FolderRow, webLinksOnly, D::Refused},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sidebarDrop(c.target, c.drag), c.want) << c.name;
}
