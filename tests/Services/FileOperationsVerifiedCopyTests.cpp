/*
 * Exercises the steps that copy, verify, trash and restore single items, calling each directly and
 * not through a transfer plan. Verification compares structure and sizes, and an original may be
 * removed only against a separate copy that passes it. Failures arrive as exceptions, so the tests
 * check the kind or text of the error and then that the files involved are unchanged. The last two
 * tests contrast a backup kept in the home Trash, which survives a restore, with ordinary
 * trashing, where a restore empties the slot.
 */
#include "Services/FileOperationsFixture.h"

#include <unistd.h>

using namespace FileOperations;

// Builds pairs of source (s) and copy (c) under equal names. The comparison runs one way:
// everything in the source must be in the copy, while additional entries in the copy do no harm.
TEST_F(FileOperationsTest, CopyMatchesComparesTypesSizesAndEntries)
{
    write(QStringLiteral("s/same.jpg"), "AAAA");
    write(QStringLiteral("c/same.jpg"), "BBBB"); // contents are not compared
    write(QStringLiteral("s/size.jpg"), "AAAA");
    write(QStringLiteral("c/size.jpg"), "AAA");
    write(QStringLiteral("s/kind"), "A");
    mkdir(QStringLiteral("c/kind"));
    write(QStringLiteral("s/extra/1"), "1");
    write(QStringLiteral("c/extra/1"), "1");
    write(QStringLiteral("c/extra/2"), "2");
    write(QStringLiteral("s/lacking/1"), "1");
    // Missing one level down, so the comparison has to descend into subfolders to notice it.
    write(QStringLiteral("s/lacking/sub/2"), "2");
    write(QStringLiteral("c/lacking/1"), "1");
    mkdir(QStringLiteral("c/lacking/sub"));
    // The "._" entry is absent from the copy and is still accepted, while an ordinary hidden file
    // is present on both sides.
    write(QStringLiteral("s/appledouble/._1"), "1");
    write(QStringLiteral("s/appledouble/.hidden"), "h");
    write(QStringLiteral("c/appledouble/.hidden"), "h");
    // The two links point to different targets and still match, so the target is not part of the
    // comparison.
    ASSERT_EQ(::symlink("a", path(QStringLiteral("s/link")).toUtf8().constData()), 0);
    ASSERT_EQ(::symlink("b", path(QStringLiteral("c/link")).toUtf8().constData()), 0);

    struct Case {
        const char* name;
        bool match;
    };
    for (const Case& c : {Case{"same.jpg", true}, Case{"size.jpg", false}, Case{"kind", false}, Case{"extra", true},
                          Case{"lacking", false}, Case{"appledouble", true}, Case{"link", true},
                          Case{"missing", false}}) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(copyMatches(path(QStringLiteral("s/") + name), path(QStringLiteral("c/") + name)), c.match) << c.name;
    }
}

TEST_F(FileOperationsTest, VerifiedCopyRefusesTakenNamesAndReportsFullDisks)
{
    const QString source = write(QStringLiteral("a.jpg"), "new");
    const QString taken = write(QStringLiteral("b.jpg"), "old");
    try {
        copyItemSkippingMACL(source, taken);
        // Reached only if the call did not throw, which would mean that a taken name was accepted.
        ADD_FAILURE();
    } catch (const OperationError& e) {
        EXPECT_EQ(e.errorDescription(), QStringLiteral("已存在同名项目“b.jpg”"));
    }
    EXPECT_EQ(read(taken), "old");

    // 1 MiB of space for a 2 MiB file makes the copy fail partway.
    TmpfsMount volume(path(QStringLiteral("small")), "size=1m");
    REQUIRE_TMPFS(volume);
    const QByteArray big(2 << 20, 'q');
    const QString bigSource = write(QStringLiteral("big.bin"), big);
    const QString target = volume.path() + QStringLiteral("/big.bin");
    try {
        copyItemSkippingMACL(bigSource, target);
        ADD_FAILURE();
    } catch (const OperationError& e) {
        EXPECT_EQ(e.kind(), OperationError::Kind::CopyFailed);
        EXPECT_EQ(e.errorDescription(), QStringLiteral("目标磁盘空间不足"));
    }
    // Nothing partial under the name, and no temporary either.
    EXPECT_TRUE(QDir(volume.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(read(bigSource), big);
}

// Goes from refusals to the one accepted case. First the copy is a byte short, 3 against 4, and
// the original must stay.
TEST_F(FileOperationsTest, RemoveVerifiedOriginalOnlyAfterAMatchingSeparateCopy)
{
    const QString item = write(QStringLiteral("item/a.jpg"), "AAAA");
    write(QStringLiteral("copy/a.jpg"), "AAA");
    EXPECT_THROW(removeVerifiedOriginal(path(QStringLiteral("item")), path(QStringLiteral("copy"))), OperationError);
    EXPECT_EQ(read(item), "AAAA");

    // The item itself, a hard link to it or a copy inside it is no copy.
    const QString link = path(QStringLiteral("hard.jpg"));
    ASSERT_EQ(::link(item.toUtf8().constData(), link.toUtf8().constData()), 0);
    const QString inside = write(QStringLiteral("item/nested/a.jpg"), "AAAA");
    // In the first three pairs both paths reach the same file, so sizes agree and only a check of
    // identity can refuse them. In the last, the supposed copy would vanish together with the
    // original.
    for (const auto& [original, copy] : {std::pair{item, item}, std::pair{item, link},
                                         std::pair{path(QStringLiteral("item/./a.jpg")), item},
                                         std::pair{path(QStringLiteral("item")), path(QStringLiteral("item/nested"))}}) {
        try {
            removeVerifiedOriginal(original, copy);
            ADD_FAILURE() << original.toStdString() << " removed against " << copy.toStdString();
        } catch (const OperationError& e) {
            EXPECT_EQ(e.kind(), OperationError::Kind::VerifyFailed);
        }
    }
    EXPECT_EQ(read(item), "AAAA");
    EXPECT_EQ(read(inside), "AAAA");

    // Four bytes now match the size of the original, and different content is enough. The nested
    // file is needed because item gained one above.
    write(QStringLiteral("copy/a.jpg"), "BBBB");
    write(QStringLiteral("copy/nested/a.jpg"), "BBBB");
    removeVerifiedOriginal(path(QStringLiteral("item")), path(QStringLiteral("copy")));
    EXPECT_FALSE(exists(path(QStringLiteral("item"))));
}

// Two files of the same name are backed up from a volume without a Trash, so the second gets a
// numbered name. Restoring copies the file back and leaves the backup where it is.
TEST_F(FileOperationsTest, LocalTrashFallbackBacksUpAndRestoresWithoutLosingTheBackup)
{
    TmpfsMount volume(path(QStringLiteral("net")));
    REQUIRE_TMPFS(volume);
    volume.removeTrash();
    const QString first = write(QStringLiteral("net/a/IMG.jpg"), "first");
    const QString second = write(QStringLiteral("net/b/IMG.jpg"), "second");

    const QString backup1 = trashOrBackupToLocalTrash(first);
    const QString backup2 = trashOrBackupToLocalTrash(second);
    EXPECT_EQ(backup1, homeTrash() + QStringLiteral("/files/IMG.jpg"));
    EXPECT_EQ(backup2, homeTrash() + QStringLiteral("/files/IMG (2).jpg"));
    EXPECT_FALSE(exists(first));
    EXPECT_EQ(read(backup2), "second");
    // The backup is an ordinary trashed item for the desktop's Trash tools.
    EXPECT_TRUE(read(homeTrash() + QStringLiteral("/info/IMG (2).jpg.trashinfo")).contains("Path=" + second.toUtf8() + "\n"));

    restoreFromTrash(backup2, second);
    EXPECT_EQ(read(second), "second");
    EXPECT_EQ(read(backup2), "second");

    try {
        // The original is back in place by now, so a further restore must refuse to overwrite it.
        restoreDeletedOriginal(backup2, second);
        ADD_FAILURE();
    } catch (const OperationError& e) {
        EXPECT_EQ(e.kind(), OperationError::Kind::DestinationExists);
    }
    // This path was never in a Trash and its file is already gone, so there is nothing to restore
    // from.
    EXPECT_THROW(restoreFromTrash(first, first), OperationError);
}

// Where the Trash works, restoring moves the item out and removes its info record. A second
// restore from the same path must therefore fail.
TEST_F(FileOperationsTest, TrashOrBackupUsesTheTrashWhereThereIsOne)
{
    const QString file = write(QStringLiteral("photo.jpg"), "P");
    const QString trashed = trashOrBackupToLocalTrash(file);
    EXPECT_EQ(trashed, homeTrash() + QStringLiteral("/files/photo.jpg"));
    restoreFromTrash(trashed, file);
    EXPECT_EQ(read(file), "P");
    EXPECT_FALSE(exists(homeTrash() + QStringLiteral("/info/photo.jpg.trashinfo")));
    try {
        restoreFromTrash(trashed, file);
        ADD_FAILURE();
    } catch (const OperationError& e) {
        EXPECT_EQ(e.errorDescription(), QStringLiteral("废纸篓里找不到“photo.jpg”，可能已被清空或手动移走"));
    }
    // A missing source surfaces as a SystemError, not as the OperationError used for the restore
    // failures above.
    EXPECT_THROW(trashOrBackupToLocalTrash(path(QStringLiteral("missing.jpg"))), SystemError);
}
