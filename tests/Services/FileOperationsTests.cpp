/*
 * Runs the file operations against real files in a temporary home and checks both what they report
 * and what is left on disk. Trashing returns per-item results that can be handed straight to
 * putBack, so several tests carry one result through the round trip. Failures in batch calls come
 * back in a list, while rename and createFolder throw, and both routes are checked by error type
 * as well as by text. Cases that need a second volume mount a tmpfs under the temporary root and
 * must do so before writing below that folder; without root they are skipped.
 */
#include "Services/FileOperationsFixture.h"

#include "Platform/AtomicFileWriter.h"
#include "Platform/PosixFile.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <cerrno>

using namespace FileOperations;

namespace {

// Null when the error holds another alternative. The pointer looks into the variant itself, so it
// is valid only while that error lives.
const OperationError* asOperation(const Error& e) { return std::get_if<OperationError>(&e); }

} // namespace

// The errors are built directly, so no temporary home is needed. Texts are compared whole: a
// change of wording or punctuation must be made here too.
TEST(FileOperationsErrors, DescriptionsAreTheUserTexts)
{
    struct Case {
        OperationError error;
        const char* text;
    };
    const QString n = QStringLiteral("a.jpg");
    // transferFailed is built up in paragraphs. With no leftover path and false it gives only the
    // reason and the note that the original is untouched; a leftover path adds a paragraph naming
    // its folder ("/v/d/a.jpg" is shown as "/v/d"), and true adds the one about the replaced item.
    const Case cases[] = {
        {OperationError::destinationExists(n), "已存在同名项目“a.jpg”"},
        {OperationError::missingInTrash(n), "废纸篓里找不到“a.jpg”，可能已被清空或手动移走"},
        {OperationError::intoItself(n), "不能把“a.jpg”放进它自己里面"},
        {OperationError::replaceFailed(n), "目标位置的“a.jpg”没能移到废纸篓，所以没有替换（不会覆盖已有文件）"},
        {OperationError::originalNotTrashed(n),
         "已复制到目标位置，但原件“a.jpg”没能移到废纸篓（所在磁盘可能没有废纸篓），原件保持原样"},
        {OperationError::copyFailed(QStringLiteral("目标磁盘空间不足")), "目标磁盘空间不足"},
        {OperationError::verifyFailed(n), "复制出的“a.jpg”和原件核对不一致（大小不同或缺少项目）"},
        {OperationError::originalNotRemoved(n, QStringLiteral("原因")),
         "已复制到目标位置，但原件“a.jpg”没有从原来的磁盘删除：原因。原件保持原样"},
        {OperationError::transferFailed(n, QStringLiteral("目标磁盘空间不足"), std::nullopt, false),
         "目标磁盘空间不足。原件“a.jpg”保持原样，没有被移动或删除"},
        {OperationError::transferFailed(n, QStringLiteral("R"), QStringLiteral("/v/d/a.jpg"), true),
         "R。原件“a.jpg”保持原样，没有被移动或删除。\n\n"
         "目标位置留下了不完整的“a.jpg”（可能是 0 字节的空文件），Lumvex 不会永久删除文件，请在文件管理器里手动删除：/v/d。\n\n"
         "选择“替换”时原来的同名项目已移到废纸篓，没能自动放回，可以在废纸篓里找回"},
        {OperationError::transferFailed(n, QStringLiteral("R"), std::nullopt, true),
         "R。原件“a.jpg”保持原样，没有被移动或删除。\n\n选择“替换”时原来的同名项目已移到废纸篓，没能自动放回，可以在废纸篓里找回"},
        // A name holding Qt's placeholders stays as it is.
        {OperationError::destinationExists(QStringLiteral("%1 %2.jpg")), "已存在同名项目“%1 %2.jpg”"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error.errorDescription(), QString::fromUtf8(c.text));
}

TEST_F(FileOperationsTest, TrashWritesFreedesktopRecordsAndPutBackRestores)
{
    // The percent sign checks the escaping: left raw in the record, it could be read back as the
    // start of an escape sequence.
    const QString a = write(QStringLiteral("photos/my photo%.jpg"), "AAA");
    const QString b = write(QStringLiteral("other/my photo%.jpg"), "BBB");
    const QString folder = mkdir(QStringLiteral("photos/album"));
    write(QStringLiteral("photos/album/inner.png"), "I");

    // Results keep the order of the input, which the index-based checks below depend on.
    const TrashResult result = trash({a, b, folder});
    ASSERT_TRUE(result.failed.empty());
    ASSERT_EQ(result.trashed.size(), 3u);
    EXPECT_EQ(result.trashed[0].trashed, homeTrash() + QStringLiteral("/files/my photo%.jpg"));
    // Two items of one name keep apart in the Trash.
    EXPECT_EQ(result.trashed[1].trashed, homeTrash() + QStringLiteral("/files/my photo% (2).jpg"));
    EXPECT_FALSE(exists(a));
    EXPECT_FALSE(exists(folder));
    EXPECT_EQ(read(result.trashed[1].trashed), "BBB");

    const QByteArray info = read(homeTrash() + QStringLiteral("/info/my photo%.jpg.trashinfo"));
    EXPECT_TRUE(info.startsWith("[Trash Info]\nPath="));
    // The slash is excluded from the encoding, so the separators stay readable while the space
    // becomes %20 and the percent sign %25. In the home Trash the recorded path is absolute.
    EXPECT_TRUE(info.contains("Path=" + QUrl::toPercentEncoding(a, "/") + "\n")) << info.constData();
    EXPECT_TRUE(info.contains("%25.jpg")) << info.constData();
    // Only the shape of the date is checked, as its value depends on when the test runs.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n"))
                    .match(QString::fromUtf8(info))
                    .hasMatch());

    const PutBackResult back = putBack(result.trashed);
    EXPECT_TRUE(back.failed.empty());
    // The second item returns under its original name, not the " (2)" name it had in the Trash.
    EXPECT_EQ(back.restored, (QStringList{a, b, folder}));
    EXPECT_EQ(read(a), "AAA");
    EXPECT_EQ(read(folder + QStringLiteral("/inner.png")), "I");
    // Putting back must remove the record as well as the item; a record left behind would describe
    // something no longer there.
    EXPECT_TRUE(QDir(homeTrash() + QStringLiteral("/info")).isEmpty());
    EXPECT_TRUE(QDir(homeTrash() + QStringLiteral("/files")).isEmpty());
}

TEST_F(FileOperationsTest, TrashedSymbolicLinkGoesAloneNotItsTarget)
{
    const QString target = write(QStringLiteral("data/real.jpg"), "REAL");
    const QString link = path(QStringLiteral("data/link.jpg"));
    ASSERT_EQ(::symlink(target.toUtf8().constData(), link.toUtf8().constData()), 0);
    const TrashResult result = trash({link});
    ASSERT_EQ(result.trashed.size(), 1u);
    EXPECT_EQ(read(target), "REAL");
    // isSymLink looks at the entry itself, so this shows that the link was moved and not replaced
    // by a copy of its target.
    EXPECT_TRUE(QFileInfo(result.trashed[0].trashed).isSymLink());
}

TEST_F(FileOperationsTest, PutBackFailuresLeaveTheItemInTheTrash)
{
    const QString a = write(QStringLiteral("a.jpg"), "old");
    const QString b = write(QStringLiteral("b.jpg"), "B");
    const TrashResult result = trash({a, b});
    ASSERT_EQ(result.trashed.size(), 2u);
    // Takes the first item's old place, so putting it back would have to overwrite the new file.
    write(QStringLiteral("a.jpg"), "new");
    QFile::remove(result.trashed[1].trashed); // the Trash was emptied
    // Both paths are the same place outside the Trash. The file does exist there, yet putBack must
    // report it as missing in the Trash instead of accepting a path it cannot tie to a trash
    // folder.
    const TrashedItem unknownPlace{path(QStringLiteral("c.jpg")), path(QStringLiteral("c.jpg"))};
    write(QStringLiteral("c.jpg"));

    const PutBackResult back = putBack({result.trashed[0], result.trashed[1], unknownPlace});
    EXPECT_TRUE(back.restored.isEmpty());
    ASSERT_EQ(back.failed.size(), 3u);
    EXPECT_EQ(back.failed[0].path, a);
    EXPECT_EQ(back.failed[0].description(), QStringLiteral("已存在同名项目“a.jpg”"));
    EXPECT_EQ(back.failed[1].description(), QStringLiteral("废纸篓里找不到“b.jpg”，可能已被清空或手动移走"));
    EXPECT_EQ(asOperation(back.failed[2].error)->kind(), OperationError::Kind::MissingInTrash);
    EXPECT_EQ(read(a), "new");
    // The refused item stays whole in the Trash, so it can still be put back once its old place is
    // free.
    EXPECT_EQ(read(result.trashed[0].trashed), "old");
}

TEST_F(FileOperationsTest, TrashOnAnotherVolumeUsesItsTopdirTrash)
{
    // Mounted before the write below, otherwise the file would land on the outer volume and be
    // hidden by the mount. As a local it is unmounted before the fixture removes its temporary
    // folder.
    TmpfsMount volume(path(QStringLiteral("usb")));
    REQUIRE_TMPFS(volume);
    const QString file = write(QStringLiteral("usb/DCIM/IMG 1.jpg"), "USB");
    const TrashResult result = trash({file});
    ASSERT_TRUE(result.failed.empty());
    const QString uid = QString::number(::getuid());
    const QString trashRoot = volume.path() + QStringLiteral("/.Trash-") + uid;
    EXPECT_EQ(result.trashed[0].trashed, trashRoot + QStringLiteral("/files/IMG 1.jpg"));
    // Paths in a volume's trash are relative to the volume's top folder.
    EXPECT_TRUE(read(trashRoot + QStringLiteral("/info/IMG 1.jpg.trashinfo")).contains("\nPath=DCIM/IMG%201.jpg\n"));
    struct stat st;
    ASSERT_EQ(::lstat(trashRoot.toUtf8().constData(), &st), 0);
    // The mask drops the file type bits. Only the owner may enter the folder, since other users
    // may share the volume.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(putBack(result.trashed).restored, QStringList{file});
    EXPECT_EQ(read(file), "USB");
}

TEST_F(FileOperationsTest, SharedVolumeTrashOnlyWhenStickyAndNotALink)
{
    TmpfsMount volume(path(QStringLiteral("vol")));
    REQUIRE_TMPFS(volume);
    const QString uid = QString::number(::getuid());
    const QString shared = volume.path() + QStringLiteral("/.Trash");

    // The mode is set in a separate step because the umask would strip bits from one given at
    // creation.
    QDir().mkdir(shared);
    ::chmod(shared.toUtf8().constData(), 01777);
    const QString a = write(QStringLiteral("vol/a.jpg"));
    auto result = trash({a});
    ASSERT_EQ(result.trashed.size(), 1u);
    EXPECT_EQ(result.trashed[0].trashed, shared + QLatin1Char('/') + uid + QStringLiteral("/files/a.jpg"));

    // Without the sticky bit the per-user fallback is used.
    ::chmod(shared.toUtf8().constData(), 0777);
    // The shared folder still exists here and only its sticky bit is gone, so that bit alone
    // decides between the two places.
    const QString b = write(QStringLiteral("vol/b.jpg"));
    result = trash({b});
    ASSERT_EQ(result.trashed.size(), 1u);
    EXPECT_EQ(result.trashed[0].trashed, volume.path() + QStringLiteral("/.Trash-") + uid + QStringLiteral("/files/b.jpg"));

    // A link named .Trash is never followed.
    QDir().mkpath(path(QStringLiteral("vol/elsewhere")));
    ::chmod(path(QStringLiteral("vol/elsewhere")).toUtf8().constData(), 01777);
    // The real folder has to go first, as symlink fails on a name that is taken. The link's target
    // is sticky and writable by all, so being a link is the only reason left to refuse it.
    ASSERT_EQ(PosixFile::removeTree(shared), 0);
    ASSERT_EQ(::symlink("elsewhere", shared.toUtf8().constData()), 0);
    const QString c = write(QStringLiteral("vol/c.jpg"));
    result = trash({c});
    ASSERT_EQ(result.trashed.size(), 1u);
    EXPECT_TRUE(result.trashed[0].trashed.contains(QStringLiteral("/.Trash-")));
    EXPECT_TRUE(QDir(path(QStringLiteral("vol/elsewhere"))).isEmpty());
}

TEST_F(FileOperationsTest, VolumeWithoutTrashFailsThatItemOnly)
{
    TmpfsMount volume(path(QStringLiteral("net")));
    REQUIRE_TMPFS(volume);
    // Blocks the per-user folder with a plain file; no shared .Trash exists on this fresh volume
    // either.
    volume.removeTrash();
    const QString local = write(QStringLiteral("local.jpg"));
    const QString remote = write(QStringLiteral("net/remote.jpg"), "R");
    const TrashResult result = trash({local, remote});
    ASSERT_EQ(result.trashed.size(), 1u);
    ASSERT_EQ(result.failed.size(), 1u);
    EXPECT_EQ(result.failed[0].path, remote);
    const auto* system = std::get_if<SystemError>(&result.failed[0].error);
    ASSERT_TRUE(system);
    EXPECT_TRUE(system->isNoTrashOnVolume());
    EXPECT_EQ(read(remote), "R");
    // The two entries are the blocking file and remote.jpg: the failed attempt leaves no half-made
    // trash folder behind.
    EXPECT_EQ(QDir(volume.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

TEST_F(FileOperationsTest, TrashingAMissingItemReportsTheSystemError)
{
    const TrashResult result = trash({path(QStringLiteral("gone.jpg"))});
    ASSERT_EQ(result.failed.size(), 1u);
    const auto* system = std::get_if<SystemError>(&result.failed[0].error);
    ASSERT_TRUE(system);
    EXPECT_EQ(system->code(), ENOENT);
    // A missing item must not be mistaken for a volume without a Trash, though both arrive as a
    // SystemError.
    EXPECT_FALSE(system->isNoTrashOnVolume());
}

TEST_F(FileOperationsTest, RenameNeverOverwrites)
{
    const QString a = write(QStringLiteral("a.jpg"), "A");
    write(QStringLiteral("b.jpg"), "B");
    EXPECT_EQ(rename(a, QStringLiteral("c.jpg")), path(QStringLiteral("c.jpg")));
    EXPECT_EQ(read(path(QStringLiteral("c.jpg"))), "A");

    const QString c = path(QStringLiteral("c.jpg"));
    // The second name is the item's own: renaming to the current name also counts as taken.
    for (const char* taken : {"b.jpg", "c.jpg"}) {
        try {
            rename(c, QString::fromUtf8(taken));
            // Reached only when nothing was thrown. An exception of another type passes the
            // handler and fails the test too.
            ADD_FAILURE() << "renamed onto " << taken;
        } catch (const OperationError& e) {
            EXPECT_EQ(e.errorDescription(), QStringLiteral("已存在同名项目“") + QString::fromUtf8(taken) + QStringLiteral("”"));
        }
    }
    // Checked after the loop, so neither attempt may have touched the file that held the name.
    EXPECT_EQ(read(path(QStringLiteral("b.jpg"))), "B");

    // A name is one component: it cannot move the item elsewhere.
    for (const char* bad : {"", ".", "..", "../x.jpg", "sub/x.jpg"})
        EXPECT_THROW(rename(c, QString::fromUtf8(bad)), SystemError) << bad;
    EXPECT_EQ(read(c), "A");
    EXPECT_THROW(rename(path(QStringLiteral("missing.jpg")), QStringLiteral("m.jpg")), SystemError);
}

TEST_F(FileOperationsTest, CreateFolder)
{
    const QString made = createFolder(m_root, QStringLiteral("新建文件夹"));
    EXPECT_EQ(made, path(QStringLiteral("新建文件夹")));
    EXPECT_TRUE(QFileInfo(made).isDir());
    // An existing folder is an error, not a silent success, and a plain file of that name gives
    // the same error type.
    EXPECT_THROW(createFolder(m_root, QStringLiteral("新建文件夹")), OperationError);
    write(QStringLiteral("file"));
    EXPECT_THROW(createFolder(m_root, QStringLiteral("file")), OperationError);
    try {
        createFolder(path(QStringLiteral("missing")), QStringLiteral("x"));
        ADD_FAILURE();
    } catch (const SystemError& e) {
        EXPECT_EQ(e.code(), ENOENT);
    }
    // The missing parent is not created along the way.
    EXPECT_FALSE(exists(path(QStringLiteral("missing"))));
}

TEST_F(FileOperationsTest, UniqueNames)
{
    // "IMG_2 - 副本.JPG" is there so that the copy suffix itself is taken and a number must follow
    // it.
    for (const char* n : {"IMG_1.JPG", "notes", "a.tar.gz", "IMG_2 - 副本.JPG", "IMG_2.JPG", ".hidden"})
        write(QString::fromUtf8(n));
    struct Case {
        const char* name;
        bool copySuffix;
        // Full paths that count as taken though nothing is on disk. With IMG_1.JPG present and
        // "IMG_1 (2).JPG" reserved, the search moves on to "IMG_1 (3).JPG".
        QSet<QString> reserved;
        const char* expected;
    };
    const Case cases[] = {
        {"IMG_1.JPG", false, {}, "IMG_1 (2).JPG"},
        {"IMG_1.JPG", true, {}, "IMG_1 - 副本.JPG"},
        {"IMG_2.JPG", true, {}, "IMG_2 - 副本 (2).JPG"},
        {"notes", false, {}, "notes (2)"},
        {"a.tar.gz", false, {}, "a.tar (2).gz"},
        {".hidden", false, {}, ".hidden (2)"},
        {"free.png", false, {}, "free.png"},
        {"free.png", false, {path(QStringLiteral("free.png"))}, "free (2).png"},
        {"IMG_1.JPG", false, {path(QStringLiteral("IMG_1 (2).JPG"))}, "IMG_1 (3).JPG"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uniqueURL(m_root, QString::fromUtf8(c.name), c.copySuffix, c.reserved),
                  path(QString::fromUtf8(c.expected)))
            << c.name;
}

// A derived name that would pass 255 bytes has its stem shortened at a
// character boundary: every free name found can really be made, for the
// transfers' " - 副本" and " (n)" and for the atomic writer's free names.
TEST_F(FileOperationsTest, LongNamesGiveWayInTheStem)
{
    // 82 characters of 3 bytes plus 4 for ".jpg". The copy suffix adds 9 bytes and would give 259,
    // so the stem must lose characters; " (2)" adds only 4 and still fits at 254.
    const QString name = QString(82, QChar(0x732B)) + QStringLiteral(".jpg"); // 250 bytes
    write(name);
    struct Case {
        bool copySuffix;
        QString tail;
    };
    // The order matters: each round creates the name it found, which pushes the next copy on to
    // (2) and then (3).
    const Case cases[] = {
        {true, QStringLiteral(" - 副本.jpg")},
        {true, QStringLiteral(" - 副本 (2).jpg")},
        {true, QStringLiteral(" - 副本 (3).jpg")},
        {false, QStringLiteral(" (2).jpg")},
    };
    for (const Case& c : cases) {
        const QString free = uniqueURL(m_root, name, c.copySuffix);
        const QString made = PosixFile::nameOf(free);
        EXPECT_LE(made.toUtf8().size(), 255) << c.tail.toStdString();
        // Fatal on a mismatch, because the next check cuts off the tail by its length to get at
        // the stem.
        ASSERT_TRUE(made.endsWith(c.tail)) << made.toStdString();
        EXPECT_TRUE(name.startsWith(made.chopped(c.tail.size())));
        EXPECT_NO_THROW(createFolder(m_root, made)) << made.toStdString();
    }
    // The atomic writer's free name for a long target that is taken.
    const QString emoji = QString::fromUtf8("😀").repeated(62) + QStringLiteral(".png"); // 252 bytes
    // 62 characters of 4 bytes plus ".png". Adding " (2)" gives 256, one byte too many, so a whole
    // emoji has to go.
    write(emoji);
    const auto written = AtomicFileWriter::write(path(emoji), QByteArray("x"), 0644, AtomicFileWriter::Naming::unique);
    ASSERT_EQ(written.error, 0);
    EXPECT_TRUE(PosixFile::nameOf(written.finalPath).endsWith(QStringLiteral(" (2).png")));
    // The 8 units cut off are " (2).png". Each emoji is a surrogate pair in UTF-16, so a stem
    // ending in a high surrogate would mean one was split.
    EXPECT_FALSE(PosixFile::nameOf(written.finalPath).chopped(8).back().isHighSurrogate());
}

TEST_F(FileOperationsTest, SameVolume)
{
    const QString a = write(QStringLiteral("a"));
    EXPECT_TRUE(sameVolume(a, m_root));
    // A path that cannot be looked up counts as not on the same volume.
    EXPECT_FALSE(sameVolume(a, path(QStringLiteral("missing"))));
    // Mounted only now, so the checks above run even where no tmpfs can be mounted.
    TmpfsMount volume(path(QStringLiteral("vol")));
    REQUIRE_TMPFS(volume);
    EXPECT_FALSE(sameVolume(a, volume.path()));
    EXPECT_TRUE(sameVolume(write(QStringLiteral("vol/b")), volume.path()));
}
