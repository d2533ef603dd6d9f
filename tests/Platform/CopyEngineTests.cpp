/*
 * Copies files, folders and links with CopyEngine and then judges two things: the errno value in
 * the result, where 0 is success, and what lies on disk afterwards. Each copy test builds its
 * sources through the fixture's write, mkdir and path helpers, so everything stays under the
 * fixture's root. Failing copies are held to leave neither a partial target nor a changed source.
 * The last test asks VolumeInfo about paths on and off a mounted tmpfs.
 */
#include "Platform/CopyEngine.h"
#include "Platform/PosixFile.h"
#include "Platform/VolumeInfo.h"
#include "Services/FileOperationsFixture.h"

#include <QFile>

#include <cerrno>
#include <sys/xattr.h>
#include <unistd.h>

using CopyEngineTest = FileOperationsTest;

TEST_F(CopyEngineTest, CopiesATreeWithModesTimesAttributesAndLinks)
{
    const QString src = mkdir(QStringLiteral("src"));
    // Three bytes past 5 MiB, with a tail unlike the rest, so a copy that drops the last short
    // piece differs from its source.
    const QString file = write(QStringLiteral("src/a.jpg"), QByteArray(5 << 20, 'a') + "end");
    write(QStringLiteral("src/.hidden"), "");
    write(QStringLiteral("src/deep/er/b.txt"), "b");
    ::chmod(file.toUtf8().constData(), 0640);
    // Set after the write, which would otherwise move the time to now.
    TestSupport::setModificationTime(file, 1'500'000'000);
    // Not every filesystem takes user attributes; where this fails, the attribute check below is
    // left out.
    const bool xattrs = ::setxattr(file.toUtf8().constData(), "user.tag", "red", 3, 0) == 0;
    ASSERT_EQ(::symlink("a.jpg", path(QStringLiteral("src/link")).toUtf8().constData()), 0);
    ASSERT_EQ(::symlink("/nowhere", path(QStringLiteral("src/dangling")).toUtf8().constData()), 0);

    const QString dst = path(QStringLiteral("dst"));
    qint64 progressed = 0;
    const auto result = CopyEngine::copy(src, dst, CancellationToken::never(), [&](qint64 n) { progressed += n; });
    ASSERT_EQ(result.error, 0);
    // 5,242,883 bytes of a.jpg, none of .hidden and 1 of b.txt make 5,242,884; the links add
    // nothing.
    EXPECT_EQ(progressed, (5 << 20) + 4);
    EXPECT_EQ(read(dst + QStringLiteral("/a.jpg")), read(file));
    EXPECT_EQ(read(dst + QStringLiteral("/deep/er/b.txt")), "b");
    EXPECT_TRUE(exists(dst + QStringLiteral("/.hidden")));
    // symLinkTarget resolves a relative link against the link's own folder, so this holds only if
    // the copied link leads to the copy and not back into src.
    EXPECT_EQ(QFile::symLinkTarget(dst + QStringLiteral("/link")), dst + QStringLiteral("/a.jpg"));
    EXPECT_TRUE(QFileInfo(dst + QStringLiteral("/dangling")).isSymLink());
    struct stat st;
    ASSERT_EQ(::stat((dst + QStringLiteral("/a.jpg")).toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1'500'000'000);
    if (xattrs) {
        char value[8] = {};
        // getxattr returns the length without a terminator; the zeroed buffer ends the string for
        // the comparison after it.
        EXPECT_EQ(::getxattr((dst + QStringLiteral("/a.jpg")).toUtf8().constData(), "user.tag", value, sizeof value), 3);
        EXPECT_STREQ(value, "red");
    }
    EXPECT_EQ(read(file).size(), (5 << 20) + 3);
}

TEST_F(CopyEngineTest, TopItemTakesTheSourceTimesOnceInPlace)
{
    const QString file = write(QStringLiteral("old.jpg"), "o");
    write(QStringLiteral("trip/1.jpg"), "1");
    const QString folder = path(QStringLiteral("trip"));
    for (const QString& source : {file, folder}) {
        TestSupport::setModificationTime(source, 1'400'000'000);
        const QString target = path(QStringLiteral("out/")) + PosixFile::nameOf(source);
        mkdir(QStringLiteral("out"));
        ASSERT_EQ(CopyEngine::copy(source, target).error, 0);
        // Creating 1.jpg inside the new folder moves that folder's time, so the source's time
        // survives only if it is set after the contents are in.
        EXPECT_EQ(QFileInfo(target).lastModified().toSecsSinceEpoch(), 1'400'000'000) << target.toStdString();
    }
}

TEST_F(CopyEngineTest, RefusesAnExistingTargetBeforeWriting)
{
    const QString src = write(QStringLiteral("a"), "new");
    // Both targets are made before the first copy runs: a file and an empty folder are refused
    // alike, with no merging into the folder.
    for (const QString& target : {write(QStringLiteral("b"), "old"), mkdir(QStringLiteral("folder"))}) {
        const auto result = CopyEngine::copy(src, target);
        EXPECT_EQ(result.error, EEXIST);
        EXPECT_TRUE(result.finalPath.isEmpty());
    }
    EXPECT_EQ(read(path(QStringLiteral("b"))), "old");
    EXPECT_TRUE(QDir(path(QStringLiteral("folder"))).isEmpty());
    // Hidden entries are counted too, so a temporary file left beside the target would make it
    // five.
    EXPECT_EQ(QDir(m_root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 4); // a, b, folder, home
}

TEST_F(CopyEngineTest, FolderCopiedIntoItsOwnSubfolderDoesNotCopyItself)
{
    write(QStringLiteral("trip/1.jpg"), "1");
    mkdir(QStringLiteral("trip/inside"));
    const QString target = path(QStringLiteral("trip/inside/trip"));
    // The target lies inside the source, so a walk that took in its own output would descend
    // without end.
    const auto result = CopyEngine::copy(path(QStringLiteral("trip")), target);
    ASSERT_EQ(result.error, 0);
    EXPECT_EQ(read(target + QStringLiteral("/1.jpg")), "1");
    // The folder inside is copied as it was before the copy began, without the new trip in it.
    EXPECT_TRUE(QDir(target + QStringLiteral("/inside")).isEmpty());
}

TEST_F(CopyEngineTest, FullDiskAndCancellationLeaveNothingBehind)
{
    TmpfsMount volume(path(QStringLiteral("small")), "size=1m");
    REQUIRE_TMPFS(volume);
    write(QStringLiteral("src/1.bin"), QByteArray(600 << 10, '1'));
    // 600 KiB twice is 1200 KiB against a volume of 1024: one file fits and the other runs out of
    // space, so a finished file has to be removed as well.
    write(QStringLiteral("src/2.bin"), QByteArray(600 << 10, '2'));
    auto result = CopyEngine::copy(path(QStringLiteral("src")), volume.path() + QStringLiteral("/src"));
    EXPECT_EQ(result.error, ENOSPC);
    EXPECT_TRUE(result.leftover.isEmpty());
    EXPECT_TRUE(QDir(volume.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    // Cancelled part-way through a folder: the finished files go with the rest.
    CancellationToken token;
    mkdir(QStringLiteral("out"));
    // The token is cancelled from the first progress report, when the copy is already under way.
    result = CopyEngine::copy(path(QStringLiteral("src")), path(QStringLiteral("out/src")), token,
                              [&](qint64) { token.cancel(); });
    EXPECT_EQ(result.error, ECANCELED);
    EXPECT_TRUE(QDir(path(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(read(path(QStringLiteral("src/2.bin"))).size(), 600 << 10);
}

TEST_F(CopyEngineTest, VolumeFacts)
{
    const QString file = write(QStringLiteral("f"));
    EXPECT_EQ(VolumeInfo::isLocal(file), std::optional<bool>(true));
    // This asks for no answer at all about a missing path, which is not the same as an answer of
    // "not local".
    EXPECT_FALSE(VolumeInfo::isLocal(path(QStringLiteral("missing"))));
    TmpfsMount volume(path(QStringLiteral("vol")));
    REQUIRE_TMPFS(volume);
    const QString inner = write(QStringLiteral("vol/x/y"));
    EXPECT_EQ(VolumeInfo::mountPointOf(inner), std::optional<QString>(volume.path()));
    // The name comes from the mount point's last folder, not from the file or the folder x that
    // holds it.
    EXPECT_EQ(VolumeInfo::displayName(inner), std::optional<QString>(QStringLiteral("vol")));
    EXPECT_FALSE(VolumeInfo::sameDevice(inner, file));
}
