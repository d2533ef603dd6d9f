#include "Platform/PrivateFiles.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return mode_t(-1);
    return st.st_mode & 07777;
}

// Whatever the umask, with the usual one in force.
class PrivateFilesTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    mode_t previousMask = 0;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        previousMask = ::umask(022);
    }
    void TearDown() override { ::umask(previousMask); }
};

} // namespace

// Each folder made is 0700; the folders that were there keep their modes.
TEST_F(PrivateFilesTest, FoldersMadeAreTheUsersAlone)
{
    const QString given = root.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(given));
    ASSERT_EQ(::chmod(QFile::encodeName(given).constData(), 0755), 0);
    const QString deep = given + QStringLiteral("/.local/share/Lumvex");
    EXPECT_EQ(PrivateFiles::makeFolder(deep), 0);
    EXPECT_EQ(modeOf(given), 0755u);
    for (const QString& made : {given + QStringLiteral("/.local"), given + QStringLiteral("/.local/share"), deep})
        EXPECT_EQ(modeOf(made), 0700u) << made.toStdString();

    // There already: left as it is.
    const QString open = given + QStringLiteral("/.config");
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    EXPECT_EQ(PrivateFiles::makeFolder(open), 0);
    EXPECT_EQ(modeOf(open), 0755u);

    TestSupport::writeFile(given + QStringLiteral("/file"));
    EXPECT_EQ(PrivateFiles::makeFolder(given + QStringLiteral("/file/below")), ENOTDIR);
}

// Only a regular file of the user's is narrowed, and only the group's and
// others' access goes.
TEST_F(PrivateFilesTest, FilesLoseTheGroupsAndOthersAccess)
{
    struct Row {
        mode_t before;
        mode_t after;
    };
    for (const Row row : {Row{0644, 0600}, Row{0666, 0600}, Row{0640, 0600}, Row{0604, 0600}, Row{0600, 0600},
                          Row{0400, 0400}, Row{0755, 0700}}) {
        SCOPED_TRACE(row.before);
        const QString file = root.filePath(QStringLiteral("f%1").arg(row.before, 0, 8));
        TestSupport::writeFile(file);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), row.before), 0);
        EXPECT_EQ(PrivateFiles::narrowFile(file), 0);
        EXPECT_EQ(modeOf(file), row.after);
    }

    // Missing: nothing made.
    const QString missing = root.filePath(QStringLiteral("missing"));
    EXPECT_EQ(PrivateFiles::narrowFile(missing), 0);
    EXPECT_FALSE(QFile::exists(missing));

    // A link is not followed; a folder is not a file.
    const QString target = root.filePath(QStringLiteral("target"));
    TestSupport::writeFile(target);
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
    const QString link = root.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_NE(PrivateFiles::narrowFile(link), 0);
    EXPECT_EQ(modeOf(target), 0644u);
    const QString folder = root.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_EQ(PrivateFiles::narrowFile(folder), 0);
    EXPECT_EQ(modeOf(folder), 0755u);

    // A FIFO is never waited on.
    const QString fifo = root.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_EQ(PrivateFiles::narrowFile(fifo), 0);
    EXPECT_EQ(modeOf(fifo), 0644u);
}

// Lumvex's own folders are made or narrowed to 0700, from the folder it keeps
// under a base folder down; the home and the base folders keep their modes,
// whether they were there or not.
TEST_F(PrivateFilesTest, OnlyLumvexsOwnFoldersAreNarrowed)
{
    struct Row {
        const char* name;
        bool cacheThere;   // ~/.cache made by someone else, 0755
        mode_t ownBefore;  // ~/.cache/Lumvex and Thumbnails, when there (0: missing)
        bool narrowed;     // the thumbnails folder itself was wider
    } rows[] = {
        {"fresh home, no ~/.cache", false, 0, false},
        {"fresh Lumvex in an existing ~/.cache", true, 0, false},
        {"an older Lumvex's open folders", true, 0755, true},
        {"already private", true, 0700, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString home = root.filePath(QString::fromLatin1(row.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        ASSERT_TRUE(QDir().mkpath(home));
        ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0755), 0);
        const QString cache = home + QStringLiteral("/.cache");
        const QString own = cache + QStringLiteral("/Lumvex");
        const QString thumbnails = own + QStringLiteral("/Thumbnails");
        if (row.cacheThere) {
            ASSERT_TRUE(QDir().mkpath(cache));
            ASSERT_EQ(::chmod(QFile::encodeName(cache).constData(), 0755), 0);
        }
        if (row.ownBefore) {
            ASSERT_TRUE(QDir().mkpath(thumbnails));
            for (const QString& folder : {own, thumbnails})
                ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), row.ownBefore), 0);
        }
        bool narrowed = !row.narrowed;
        EXPECT_EQ(PrivateFiles::makeOwnFolder(thumbnails, own, &narrowed), 0);
        EXPECT_EQ(narrowed, row.narrowed);
        EXPECT_EQ(modeOf(home), 0755u);
        EXPECT_EQ(modeOf(cache), row.cacheThere ? 0755u : 0700u);
        EXPECT_EQ(modeOf(own), 0700u);
        EXPECT_EQ(modeOf(thumbnails), 0700u);
    }

    // A link in Lumvex's place is not followed; a folder outside Lumvex's
    // own is only made.
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0755), 0);
    const QString linked = root.filePath(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(elsewhere, linked));
    EXPECT_EQ(PrivateFiles::makeOwnFolder(linked, linked), 0);
    EXPECT_EQ(modeOf(elsewhere), 0755u);
    const QString outside = elsewhere + QStringLiteral("/made");
    EXPECT_EQ(PrivateFiles::makeOwnFolder(outside, root.filePath(QStringLiteral("own"))), 0);
    EXPECT_EQ(modeOf(elsewhere), 0755u);
    EXPECT_EQ(modeOf(outside), 0700u);
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("own"))));
}
