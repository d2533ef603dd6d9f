/*
 * Checks that a bookmark leads back to its folder or file after a rename within the same parent,
 * and to nothing once the item is gone. Each test builds real entries under a temporary root,
 * takes the bytes from FolderBookmark::create, changes the disk, then asks for the path. The two
 * lookups differ in strictness: locate also answers for files and for items in a Trash, resolve
 * only for folders outside one. The Trash roots are shared state, pointed into the temporary root
 * before each test and reset after it.
 */
#include "Utilities/FolderBookmark.h"

#include "Platform/TrashPaths.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class FolderBookmarkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Results are compared with expected paths as strings, so the root they are all built from
        // is normalized once here.
        m_root = QDir::cleanPath(m_dir.path());
        m_trash = m_root + QStringLiteral("/home/.local/share/Trash");
        // The "files" folder must exist beforehand, since a rename into it fails when the
        // destination's parent is missing.
        QDir().mkpath(m_trash + QStringLiteral("/files"));
        TrashPaths::setRootsForTesting(TrashPaths::Roots{m_trash, {m_root + QStringLiteral("/vol")}, ::getuid()});
    }
    // Without the reset, the override would outlive the test and name a temporary root that has
    // been deleted.
    void TearDown() override { TrashPaths::setRootsForTesting(std::nullopt); }

    QString path(const QString& relative) const { return m_root + QLatin1Char('/') + relative; }
    QString folder(const QString& relative) const
    {
        QDir().mkpath(path(relative));
        return path(relative);
    }

    QTemporaryDir m_dir;
    QString m_root;
    QString m_trash;
};

bool rename(const QString& from, const QString& to)
{
    return QDir().rename(from, to);
}

} // namespace

TEST_F(FolderBookmarkTest, ResolvesFoldersFoundAgain)
{
    // A folder still in place.
    const QByteArray same = *FolderBookmark::create(folder(QStringLiteral("Same")) + QStringLiteral("/"));
    // The bookmark was made with a trailing slash, yet the path comes back without one.
    EXPECT_EQ(FolderBookmark::resolve(same), path(QStringLiteral("Same")));

    // Renamed in its folder, with non-ASCII names.
    const QByteArray renamed = *FolderBookmark::create(folder(QStringLiteral("照片/旧")));
    ASSERT_TRUE(rename(path(QStringLiteral("照片/旧")), path(QStringLiteral("照片/新 名"))));
    EXPECT_EQ(FolderBookmark::resolve(renamed), path(QStringLiteral("照片/新 名")));

    // Renamed while a new folder took the old name: the renamed one is the bookmarked one.
    const QByteArray taken = *FolderBookmark::create(folder(QStringLiteral("Taken")));
    ASSERT_TRUE(rename(path(QStringLiteral("Taken")), path(QStringLiteral("Taken 2"))));
    // Must follow the rename: while the old folder still holds the name, mkpath would make nothing
    // new.
    folder(QStringLiteral("Taken"));
    // A lookup by the stored path alone would answer "Taken", the wrong folder.
    EXPECT_EQ(FolderBookmark::resolve(taken), path(QStringLiteral("Taken 2")));

    // Deleted and made again under the same path: the path is still a folder.
    const QByteArray remade = *FolderBookmark::create(folder(QStringLiteral("Remade")));
    ASSERT_TRUE(QDir(path(QStringLiteral("Remade"))).removeRecursively());
    folder(QStringLiteral("Remade"));
    EXPECT_EQ(FolderBookmark::resolve(remade), path(QStringLiteral("Remade")));
}

TEST_F(FolderBookmarkTest, GoneFoldersResolveToNothing)
{
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> change;
    };
    // The last two cases leave the folder alive under another parent: a bookmark follows a rename,
    // not a move.
    const std::vector<Case> cases = {
        {"deleted", [](const QString& f) { QDir(f).removeRecursively(); }},
        {"replaced by a file",
         [](const QString& f) {
             QDir(f).removeRecursively();
             TestSupport::writeFile(f, "now a file");
         }},
        {"moved to the home Trash",
         [this](const QString& f) { ASSERT_TRUE(rename(f, m_trash + QStringLiteral("/files/") + QFileInfo(f).fileName())); }},
        {"moved into another folder", [this](const QString& f) { ASSERT_TRUE(rename(f, folder(QStringLiteral("elsewhere")) + QStringLiteral("/x"))); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh name per case, gone0 to gone3, because the file left at gone1 would block making
        // a folder there again.
        const QString f = folder(QStringLiteral("gone%1").arg(n++));
        const QByteArray bookmark = *FolderBookmark::create(f);
        c.change(f);
        EXPECT_EQ(FolderBookmark::resolve(bookmark), std::nullopt);
    }
}

TEST_F(FolderBookmarkTest, FoldersInsideATrashCountAsGone)
{
    // Renamed in place inside the home Trash and inside a volume's Trash: found, yet gone.
    for (const QString& trashFiles : {m_trash + QStringLiteral("/files"),
                                      m_root + QStringLiteral("/vol/.Trash-%1/files").arg(::getuid())}) {
        SCOPED_TRACE(trashFiles.toStdString());
        QDir().mkpath(trashFiles + QStringLiteral("/a"));
        const QByteArray bookmark = *FolderBookmark::create(trashFiles + QStringLiteral("/a"));
        ASSERT_TRUE(rename(trashFiles + QStringLiteral("/a"), trashFiles + QStringLiteral("/a.2")));
        // locate finds the renamed folder, so the empty answer from resolve comes from the Trash
        // rule and not from a failed search.
        EXPECT_EQ(FolderBookmark::locate(bookmark), trashFiles + QStringLiteral("/a.2"));
        EXPECT_EQ(FolderBookmark::resolve(bookmark), std::nullopt);
    }
    // A folder merely named ".Trash" elsewhere is an ordinary folder.
    const QByteArray ordinary = *FolderBookmark::create(folder(QStringLiteral("Projects/.Trash/keep")));
    // This path lies under neither Trash root set in SetUp, so the name alone must not count.
    EXPECT_EQ(FolderBookmark::resolve(ordinary), path(QStringLiteral("Projects/.Trash/keep")));
}

TEST_F(FolderBookmarkTest, FilesAreLocatedToo)
{
    TestSupport::writeFile(path(QStringLiteral("f/IMG_1.jpg")));
    const QByteArray bookmark = *FolderBookmark::create(path(QStringLiteral("f/IMG_1.jpg")));
    EXPECT_EQ(FolderBookmark::locate(bookmark), path(QStringLiteral("f/IMG_1.jpg")));
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("f/IMG_1.jpg")), path(QStringLiteral("f/海边.jpg"))));
    EXPECT_EQ(FolderBookmark::locate(bookmark), path(QStringLiteral("f/海边.jpg")));
    // A file is never a folder.
    EXPECT_EQ(FolderBookmark::resolve(bookmark), std::nullopt);
}

TEST_F(FolderBookmarkTest, BadDataAndUnreachablePlaces)
{
    EXPECT_EQ(FolderBookmark::create(path(QStringLiteral("absent"))), std::nullopt);
    // The "v" of 9 comes with the path "/", a folder that exists, so falling back to the path
    // would wrongly succeed. The explicit length 3 keeps the final zero byte, where a plain C
    // string would end.
    for (const QByteArray& data :
         {QByteArray(), QByteArray("garbage"), QByteArray("{\"v\":1,\"path\":\"relative\",\"dev\":\"1\",\"ino\":\"2\"}"),
          QByteArray("{\"v\":9,\"path\":\"/\",\"dev\":\"1\",\"ino\":\"2\"}"), QByteArray("\xff\xfe\x00", 3)}) {
        EXPECT_EQ(FolderBookmark::locate(data), std::nullopt) << data.toStdString();
        EXPECT_EQ(FolderBookmark::resolve(data), std::nullopt);
    }
    // A folder on a volume that is gone: its parent no longer exists.
    const QByteArray onVolume = *FolderBookmark::create(folder(QStringLiteral("vol/Card/DCIM")));
    // Removing "vol" takes the parent "Card" along, which leaves neither the old path nor a folder
    // to search for a new name.
    ASSERT_TRUE(QDir(path(QStringLiteral("vol"))).removeRecursively());
    EXPECT_EQ(FolderBookmark::resolve(onVolume), std::nullopt);
}
