/*
 * Tests writing a file so that other programs see it whole or not at all, using real folders, real
 * limits and a small tmpfs volume. AtomicFileWriter::write fills a hidden temporary beside the
 * target through a callback, then gives it the final name, or removes it on failure. place does
 * the last step alone, for a file or tree the caller has prepared. Most tests act from inside the
 * fill, between its two halves, to look at the folder or to take the name at the worst moment. The
 * scans by StaleTemporaries meet these writers too, with TemporaryLock deciding what may be
 * removed.
 */
#include "Platform/AtomicFileWriter.h"
#include "Platform/CopyEngine.h"
#include "Platform/PosixFile.h"
#include "Platform/StaleTemporaries.h"
#include "Platform/TemporaryLock.h"
#include "Services/FileOperationsFixture.h"

#include <cerrno>
#include <ctime>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Names in `folder`, hidden ones included.
QStringList entries(const QString& folder)
{
    // QDir leaves out names that begin with a dot unless asked, and the temporaries looked for
    // here begin with one.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Fills in two halves so a test can act between them.
std::function<int(int)> twoHalves(const QByteArray& bytes, const std::function<int()>& between)
{
    // Captures copies, so the returned function stays valid after the arguments are gone. A
    // nonzero value from either half or from between ends the fill and becomes its error.
    return [bytes, between](int fd) {
        const qint64 half = bytes.size() / 2;
        if (int e = AtomicFileWriter::writeAll(fd, bytes.constData(), half))
            return e;
        if (int e = between())
            return e;
        // Takes whatever the first half left, so odd sizes work: the 9 bytes of "mine-mine" go as
        // 4 and 5.
        return AtomicFileWriter::writeAll(fd, bytes.constData() + half, bytes.size() - half);
    };
}

} // namespace

using AtomicFileWriterTest = FileOperationsTest;

TEST_F(AtomicFileWriterTest, WritesBesideTheTargetWithExactModeThenRenames)
{
    const QString folder = mkdir(QStringLiteral("out"));
    const QString target = folder + QStringLiteral("/photo.jpg");
    // A mask of 077 would cut a requested 0640 down to 0600, so the checks below pass only if the
    // writer sets the mode itself, regardless of the mask.
    const mode_t oldMask = ::umask(077);
    QStringList during;
    mode_t temporaryMode = 0;
    const auto result = AtomicFileWriter::write(
        target, twoHalves(QByteArray(300'000, 'p'), [&] {
            during = entries(folder);
            struct stat st;
            // Looks at the temporary while it is half written. If the folder does not hold exactly
            // one entry, temporaryMode stays 0 and the check below fails.
            if (during.size() == 1 && PosixFile::lstatPath(folder + QLatin1Char('/') + during[0], &st) == 0)
                temporaryMode = st.st_mode;
            return 0;
        }),
        0640);
    ::umask(oldMask);
    ASSERT_EQ(result.error, 0);
    EXPECT_EQ(result.finalPath, target);
    // While written, only our hidden temporary is there, never the real name.
    ASSERT_EQ(during.size(), 1);
    EXPECT_TRUE(AtomicFileWriter::isOwnTemporaryName(during[0])) << during[0].toStdString();
    // The mode is right already during the write, so the content is at no point open to more users
    // than asked for.
    EXPECT_EQ(temporaryMode & 0777, 0640u);
    // The temporary was renamed, not copied, so its own name is gone.
    EXPECT_EQ(entries(folder), QStringList{QStringLiteral("photo.jpg")});
    EXPECT_EQ(read(target), QByteArray(300'000, 'p'));
    struct stat st;
    ASSERT_EQ(::stat(target.toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Whatever goes wrong, the folder ends up with the entries it had, the result carries the errno
// value, and finalPath stays empty.
TEST_F(AtomicFileWriterTest, FailuresLeaveOnlyWhatWasThere)
{
    const QString folder = mkdir(QStringLiteral("out"));
    const QString theirs = write(QStringLiteral("out/keep.txt"), "theirs");
    const QString target = folder + QStringLiteral("/new.bin");
    struct Case {
        const char* what;
        std::function<int(int)> fill;
        int error;
    };
    // The first case fails with 50,000 bytes already in the temporary, the second with none, so
    // cleaning up cannot depend on how much was written.
    const std::vector<Case> cases{
        {"a write failing part-way", twoHalves(QByteArray(100'000, 'a'), [] { return EIO; }), EIO},
        {"a fill that writes nothing and fails", [](int) { return ENOSPC; }, ENOSPC},
    };
    for (const Case& c : cases) {
        const auto result = AtomicFileWriter::write(target, c.fill);
        EXPECT_EQ(result.error, c.error) << c.what;
        EXPECT_TRUE(result.finalPath.isEmpty()) << c.what;
        EXPECT_EQ(entries(folder), QStringList{QStringLiteral("keep.txt")}) << c.what;
    }
    // A fill that throws also takes its temporary with it.
    EXPECT_THROW(AtomicFileWriter::write(target, [](int) -> int { throw std::runtime_error("boom"); }),
                 std::runtime_error);
    // The exception reaches the caller, but not before the temporary is removed.
    EXPECT_EQ(entries(folder), QStringList{QStringLiteral("keep.txt")});
    // A folder that does not exist: nothing is created anywhere.
    EXPECT_EQ(AtomicFileWriter::write(path(QStringLiteral("missing/a.bin")), QByteArray("x")).error, ENOENT);
    // The writer does not create missing parent folders; it reports ENOENT.
    EXPECT_FALSE(exists(path(QStringLiteral("missing"))));
    EXPECT_EQ(read(theirs), "theirs");
}

TEST_F(AtomicFileWriterTest, FullDiskByFileSizeLimitAndBySmallVolume)
{
    const QString folder = mkdir(QStringLiteral("out"));
    // 1 MiB, larger than both the size limit and the volume used below.
    const QByteArray big(1 << 20, 'b');
    {
        // Past the limit a write fails with EFBIG instead of killing us.
        sigset_t block, old;
        // SIGXFSZ ends the process by default, so it is blocked before the limit is lowered. The
        // order matters at the end as well: limit back, signal consumed, and only then the old
        // mask, as unblocking with the signal still pending would deliver it.
        sigemptyset(&block);
        sigaddset(&block, SIGXFSZ);
        ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &block, &old), 0);
        struct rlimit saved;
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit small = saved;
        // Lowers just the soft limit, to 256 KiB. The hard limit stays as it was, which lets the
        // process raise the soft one again.
        small.rlim_cur = 256 << 10;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const auto result = AtomicFileWriter::write(folder + QStringLiteral("/big.bin"), big);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        sigset_t pending;
        sigpending(&pending);
        // Asked first because sigwait would block for good if no signal had been queued.
        if (sigismember(&pending, SIGXFSZ)) {
            // Take the queued signal while it is still blocked.
            int taken = 0;
            sigwait(&block, &taken);
        }
        ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
        EXPECT_EQ(result.error, EFBIG);
        // The 256 KiB that did fit must not stay behind as a temporary.
        EXPECT_TRUE(entries(folder).isEmpty());
    }

    TmpfsMount volume(path(QStringLiteral("small")), "size=512k");
    REQUIRE_TMPFS(volume);
    const QString kept = write(QStringLiteral("small/kept.bin"), QByteArray(100 << 10, 'k'));
    // 1 MiB cannot fit beside the 100 KiB already on a 512 KiB volume. If the partial temporary
    // stayed, it would hold the remaining space, and the 200 KiB write at the end would fail as
    // well.
    const auto result = AtomicFileWriter::write(volume.path() + QStringLiteral("/big.bin"), big);
    EXPECT_EQ(result.error, ENOSPC);
    EXPECT_EQ(entries(volume.path()), QStringList{QStringLiteral("kept.bin")});
    // The file that was there before keeps its full size through the failed write.
    EXPECT_EQ(read(kept).size(), 100 << 10);
    // The space is free again: a file that fits goes in.
    EXPECT_EQ(AtomicFileWriter::write(volume.path() + QStringLiteral("/fits.bin"), QByteArray(200 << 10, 'f')).error, 0);
}

// With exact naming a taken name is an error; with unique naming the next free number is used.
// Neither may overwrite the file that holds the name, even if it appeared after the write began.
TEST_F(AtomicFileWriterTest, NameTakenBeforeOrDuringTheWrite)
{
    const QString folder = mkdir(QStringLiteral("out"));
    using AtomicFileWriter::Naming;
    struct Case {
        const char* name;
        // takenBefore exists when the write starts. takenDuring appears between the two halves,
        // where a check made at the start would miss it.
        QStringList takenBefore, takenDuring;
        Naming naming;
        QString expected; // empty: EEXIST
    };
    // Numbers start at 2 and go before the last extension, so "a.tar.gz" becomes "a.tar (2).gz".
    // With "a.jpg" and "a (2).jpg" both taken, the result is "a (3).jpg". The leading dot of
    // ".hidden" does not begin an extension, so the number goes at the end.
    const std::vector<Case> cases{
        {"a.jpg", {}, {}, Naming::exact, QStringLiteral("a.jpg")},
        {"a.jpg", {QStringLiteral("a.jpg")}, {}, Naming::exact, {}},
        {"a.jpg", {}, {QStringLiteral("a.jpg")}, Naming::exact, {}},
        {"a.jpg", {QStringLiteral("a.jpg")}, {}, Naming::unique, QStringLiteral("a (2).jpg")},
        {"a.jpg", {}, {QStringLiteral("a.jpg"), QStringLiteral("a (2).jpg")}, Naming::unique, QStringLiteral("a (3).jpg")},
        {"notes", {QStringLiteral("notes")}, {}, Naming::unique, QStringLiteral("notes (2)")},
        {"a.tar.gz", {}, {QStringLiteral("a.tar.gz")}, Naming::unique, QStringLiteral("a.tar (2).gz")},
        {".hidden", {QStringLiteral(".hidden")}, {}, Naming::unique, QStringLiteral(".hidden (2)")},
    };
    for (const Case& c : cases) {
        // Each case starts with an empty folder, as names left by the one before would count as
        // taken.
        PosixFile::removeTree(folder);
        mkdir(QStringLiteral("out"));
        QStringList expectedEntries;
        for (const QString& n : c.takenBefore + c.takenDuring)
            expectedEntries << n;
        for (const QString& n : c.takenBefore)
            write(QStringLiteral("out/") + n, "theirs");
        const auto result = AtomicFileWriter::write(
            folder + QLatin1Char('/') + QLatin1String(c.name), twoHalves("mine-mine", [&] {
                // Runs with half of our content written, so the name is lost to someone else
                // before the final step.
                for (const QString& n : c.takenDuring)
                    write(QStringLiteral("out/") + n, "theirs");
                return 0;
            }),
            0644, c.naming);
        const std::string label = std::string(c.name) + (c.naming == Naming::exact ? " exact" : " unique") + " "
            + c.expected.toStdString();
        if (c.expected.isEmpty()) {
            EXPECT_EQ(result.error, EEXIST) << label;
        } else {
            // Stops the test here on failure, as the checks after it need a valid finalPath.
            ASSERT_EQ(result.error, 0) << label;
            EXPECT_EQ(result.finalPath, folder + QLatin1Char('/') + c.expected) << label;
            EXPECT_EQ(read(result.finalPath), "mine-mine") << label;
            expectedEntries << c.expected;
        }
        for (const QString& n : c.takenBefore + c.takenDuring)
            EXPECT_EQ(read(folder + QLatin1Char('/') + n), "theirs") << label;
        // Both lists go through the same sort, so the comparison is about which entries exist. An
        // extra one, such as a forgotten temporary, fails it.
        expectedEntries.sort();
        expectedEntries.removeDuplicates();
        QStringList actual = entries(folder);
        actual.sort();
        EXPECT_EQ(actual, expectedEntries) << label;
    }
}

TEST_F(AtomicFileWriterTest, PlacesAFinishedTreeAndLeavesAFailedOneToTheCaller)
{
    const QString folder = mkdir(QStringLiteral("out"));
    const QString target = folder + QStringLiteral("/album");
    // Gives a name in the same folder as the target, so that placing it later is a rename within
    // one file system.
    const QString temporary = AtomicFileWriter::temporaryPathBeside(target);
    EXPECT_TRUE(AtomicFileWriter::isOwnTemporaryName(PosixFile::nameOf(temporary)));
    TestSupport::writeFile(temporary + QStringLiteral("/a.jpg"), "A");
    TestSupport::writeFile(temporary + QStringLiteral("/sub/b.jpg"), "B");

    // A plain file holds the name wanted for a folder. The kind makes no difference: the name is
    // taken.
    write(QStringLiteral("out/album"), "theirs");
    auto result = AtomicFileWriter::place(temporary, target);
    EXPECT_EQ(result.error, EEXIST);
    // Here place differs from write, which removes its temporary on failure. The prepared tree
    // belongs to the caller, who may try again or delete it.
    EXPECT_EQ(read(temporary + QStringLiteral("/sub/b.jpg")), "B"); // still there for the caller

    // The same temporary is used for the second attempt, which works because the first left it
    // whole.
    result = AtomicFileWriter::place(temporary, target, AtomicFileWriter::Naming::unique);
    ASSERT_EQ(result.error, 0);
    EXPECT_EQ(result.finalPath, folder + QStringLiteral("/album (2)"));
    EXPECT_EQ(read(result.finalPath + QStringLiteral("/sub/b.jpg")), "B");
    EXPECT_EQ(read(target), "theirs");
    EXPECT_EQ(entries(folder), (QStringList{QStringLiteral("album"), QStringLiteral("album (2)")}));

    // A single file is placed in the same way as a tree.
    const QString file = AtomicFileWriter::temporaryPathBeside(target);
    TestSupport::writeFile(file, "F");
    result = AtomicFileWriter::place(file, folder + QStringLiteral("/f.txt"));
    ASSERT_EQ(result.error, 0);
    EXPECT_EQ(read(folder + QStringLiteral("/f.txt")), "F");
    // The successful call moved the file away, so its old path no longer names anything. A
    // temporary can be placed once.
    EXPECT_EQ(AtomicFileWriter::place(file, folder + QStringLiteral("/g.txt")).error, ENOENT);
}

// Every writer holds its temporary from creation until it has its name: a
// scan of the folder meanwhile (even a day later by the clock) keeps it, and
// the write lands whole. Once the writers are done, what nobody holds goes
// at once, in a listed folder and in the sweep of the application's folders.
TEST_F(AtomicFileWriterTest, ScansKeepWhatAWriterHoldsAndTakeWhatNobodyHolds)
{
    const QString folder = mkdir(QStringLiteral("out"));
    // Twice the age limit ahead of now, so by age alone each temporary in the folder would be due
    // for removal.
    const double muchLater = double(std::time(nullptr)) + 2 * StaleTemporaries::kMaxAgeSeconds;
    // Runs both kinds of scan from inside a write and expects the folder unchanged. It returns 0
    // so that it can serve directly as the middle step of twoHalves, where another value would
    // fail the write.
    const auto scanKeepsAll = [&] {
        const QStringList before = entries(folder);
        // remove works from the listing it is given, which includes the temporary being written;
        // sweep is given just the folder.
        EXPECT_EQ(StaleTemporaries::remove(folder, before, muchLater), 0);
        EXPECT_EQ(StaleTemporaries::sweep({folder}, muchLater), 0);
        EXPECT_EQ(entries(folder), before);
        return 0;
    };
    // The atomic writer, during its fill.
    const auto written = AtomicFileWriter::write(folder + QStringLiteral("/a.bin"),
                                                 twoHalves(QByteArray(1000, 'a'), scanKeepsAll));
    ASSERT_EQ(written.error, 0);
    EXPECT_EQ(read(folder + QStringLiteral("/a.bin")), QByteArray(1000, 'a'));

    // The copy engine, a file and a tree, during their copies.
    write(QStringLiteral("src/b.bin"), QByteArray(1000, 'b'));
    write(QStringLiteral("src/tree/c.bin"), "c");
    // A tree is held through its top folder's temporary as a file is through its own, so both must
    // come through the same scans.
    for (const char* source : {"src/b.bin", "src/tree"}) {
        // The progress callback is the way into the middle of a copy; the byte count it passes is
        // not needed.
        const CopyEngine::Result copied = CopyEngine::copy(path(QString::fromLatin1(source)),
                                                           folder + QLatin1Char('/') + PosixFile::nameOf(QString::fromLatin1(source)),
                                                           CancellationToken::never(), [&](qint64) { scanKeepsAll(); });
        ASSERT_EQ(copied.error, 0) << source;
    }
    // No temporary is left from the three writes, so the removals counted further down come from
    // the files made there.
    EXPECT_EQ(entries(folder), (QStringList{QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("tree")}));

    // Left behind by writers that are gone, however fresh: taken; held by a
    // live one, however old: kept.
    const QString leftFile = folder + QStringLiteral("/.lumvex-00000000-0000-4000-8000-000000000001.tmp");
    const QString leftTree = folder + QStringLiteral("/.lumvex-00000000-0000-4000-8000-000000000002.tmp");
    const QString heldFile = folder + QStringLiteral("/.lumvex-00000000-0000-4000-8000-000000000003.tmp");
    write(QStringLiteral("out/.lumvex-00000000-0000-4000-8000-000000000001.tmp"), "partial");
    // This leftover is a folder with a file in it, so the sweep has to remove a whole tree and
    // count it as one.
    write(QStringLiteral("out/.lumvex-00000000-0000-4000-8000-000000000002.tmp/d.bin"), "partial");
    write(QStringLiteral("out/.lumvex-00000000-0000-4000-8000-000000000003.tmp"), "partial");
    // Puts the file's time back to 2001. Age would condemn it, so it can survive only through the
    // lock.
    TestSupport::setModificationTime(heldFile, 1'000'000'000);
    TemporaryLock writer;
    // Stands in for a live writer. The claim lasts until release() below.
    ASSERT_TRUE(TemporaryLock::claim(heldFile, writer));
    // The real current time is passed, so the two leftovers are seconds old and go because nobody
    // holds them. The missing folder adds nothing to the count and does not stop the sweep.
    EXPECT_EQ(StaleTemporaries::sweep({path(QStringLiteral("missing")), folder}, double(std::time(nullptr))), 2);
    EXPECT_FALSE(exists(leftFile));
    EXPECT_FALSE(exists(leftTree));
    EXPECT_TRUE(exists(heldFile));
    // Nothing about the file changes except that it is no longer held, and the next sweep takes
    // it.
    writer.release();
    EXPECT_EQ(StaleTemporaries::sweep({folder}, double(std::time(nullptr))), 1);
    EXPECT_EQ(entries(folder), (QStringList{QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("tree")}));
}

TEST(AtomicFileWriterNames, OwnTemporaryNamesOnly)
{
    const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_TRUE(AtomicFileWriter::isOwnTemporaryName(QStringLiteral(".lumvex-") + uuid + QStringLiteral(".tmp")));
    // Each name breaks one part of the pattern: no leading dot, a longer ending, G where a hex
    // digit belongs, ordinary text in place of the UUID, and nothing in its place.
    for (const QString& name : {QStringLiteral("lumvex-") + uuid + QStringLiteral(".tmp"),
                                QStringLiteral(".lumvex-") + uuid + QStringLiteral(".tmp2"),
                                QStringLiteral(".lumvex-") + uuid.toUpper().replace(QLatin1Char('A'), QLatin1Char('G'))
                                    + QStringLiteral(".tmp"),
                                QStringLiteral(".lumvex-photo.jpg.tmp"), QStringLiteral(".lumvex-.tmp")})
        EXPECT_FALSE(AtomicFileWriter::isOwnTemporaryName(name)) << name.toStdString();
}
