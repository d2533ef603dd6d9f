#include "Editing/OriginalSaver.h"

#include "Editing/ExporterFixture.h"

#include "Editing/EditPathLock.h"
#include "Editing/EditedFileWriter.h"
#include "Editing/ReplacementJournal.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/PosixFile.h"
#include "Platform/StaleTemporaries.h"
#include "Services/FileOperationsFixture.h"
#include "TestSupport.h"
#include "Utilities/SystemErrorText.h"

#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using TestSupport::readFile;
using TestSupport::writeFile;

// Writes `bytes` through the descriptor and reports as the encoder does.
EditedFileWriter::Encode writing(const QByteArray& bytes)
{
    return [bytes](int fd, const QString&) -> std::optional<QString> {
        if (const int e = AtomicFileWriter::writeAll(fd, bytes.constData(), bytes.size()))
            return QStringLiteral("写入文件失败：") + SystemErrorText::of(e);
        return std::nullopt;
    };
}

// Tells the parent the child reached the point under test, then waits there
// to be killed.
[[noreturn]] void stopHere(int readyFd)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t sent = ::write(readyFd, &byte, 1);
    for (;;)
        ::pause();
}

// Runs `inChild` in a child process, which calls stopHere() with the given
// descriptor at the point under test; runs `whileStopped` once it stands
// there, then kills it, as a crash would at that point.
void killWhenStopped(const std::function<void(int readyFd)>& inChild, const std::function<void()>& whileStopped = {})
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        inChild(ready[1]);
        ::_exit(0);
    }
    // Only the child holds the writing end: a child that ends without
    // stopping fails the test instead of hanging it.
    ::close(ready[1]);
    char byte = 0;
    const bool stopped = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (stopped && whileStopped)
        whileStopped();
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(stopped) << "the child ended before its point";
}

// Replaces `photo` by an edit named "a.jpg" beside it, in a child killed
// once the replacement has reached `stop`.
void replaceKilledAfter(OriginalSaver::Step stop, const QString& photo)
{
    killWhenStopped([&](int readyFd) {
        OriginalSaver::setStepHook([&](OriginalSaver::Step step) {
            if (step == stop)
                stopHere(readyFd);
        });
        OriginalSaver::replaceReturningTrashedOriginal(photo, QStringLiteral("a.jpg"), writing("edited bytes"));
    });
}

class OriginalSaverTest : public ExporterFixture {
protected:
    QStringList entries(const QString& dir) const
    {
        return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
};

TEST_F(OriginalSaverTest, ReplacesTheOriginalAndSendsItToTheTrash)
{
    writeFile(at(QStringLiteral("a.jpg")), "original");
    ::chmod(at(QStringLiteral("a.jpg")).toUtf8().constData(), 0640);
    const EditSaveResult r = OriginalSaver::replaceReturningTrashedOriginal(at(QStringLiteral("a.jpg")),
                                                                          QStringLiteral("a.jpg"), writing("edited"));
    ASSERT_TRUE(r.succeeded()) << r.errorMessage->toStdString();
    EXPECT_EQ(*r.outputPath, at(QStringLiteral("a.jpg")));
    EXPECT_EQ(readFile(at(QStringLiteral("a.jpg"))), "edited");
    ASSERT_TRUE(r.trashedOriginalPath);
    EXPECT_TRUE(r.trashedOriginalPath->startsWith(home->trashFiles()));
    EXPECT_EQ(readFile(*r.trashedOriginalPath), "original");
    EXPECT_EQ(entries(folder), QStringList{QStringLiteral("a.jpg")});
    struct stat st {};
    ASSERT_EQ(::stat(at(QStringLiteral("a.jpg")).toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Under its own name the original goes into the Trash as a second name of the
// same file, with its record, before the new file is renamed over the name.
TEST_F(OriginalSaverTest, InPlaceSaveKeepsTheOriginalFileInTheTrashWithItsRecord)
{
    const QString photo = at(QStringLiteral("照片.jpg"));
    writeFile(photo, "original");
    struct stat before {};
    ASSERT_EQ(::stat(photo.toUtf8().constData(), &before), 0);
    const EditSaveResult r = OriginalSaver::replaceReturningTrashedOriginal(photo, QStringLiteral("照片.jpg"),
                                                                          writing("edited"));
    ASSERT_TRUE(r.succeeded()) << r.errorMessage->toStdString();
    ASSERT_TRUE(r.trashedOriginalPath);
    EXPECT_EQ(*r.trashedOriginalPath, home->trashFiles() + QStringLiteral("/照片.jpg"));
    struct stat kept {};
    ASSERT_EQ(::stat(r.trashedOriginalPath->toUtf8().constData(), &kept), 0);
    EXPECT_EQ(kept.st_ino, before.st_ino); // the original file itself, not a copy
    EXPECT_EQ(kept.st_nlink, 1u);
    EXPECT_EQ(readFile(*r.trashedOriginalPath), "original");
    const QByteArray record = readFile(home->trashInfo() + QStringLiteral("/照片.jpg.trashinfo"));
    EXPECT_TRUE(record.contains("Path=" + QUrl::toPercentEncoding(photo, "/"))) << record.toStdString();
    EXPECT_EQ(readFile(photo), "edited");
    EXPECT_EQ(entries(folder), QStringList{QStringLiteral("照片.jpg")});
}

namespace {

// A Trash after whose step the process stops, as if killed right there; or
// one that lets another program put a folder where the original was.
class StoppingTrash : public FreedesktopTrash {
public:
    int signalFd = -1;
    bool takeTheName = false;
    Result afterwards(Result r, const QString& path)
    {
        if (takeTheName) {
            ::unlink(path.toUtf8().constData());
            TestSupport::writeFile(path + QStringLiteral("/theirs.txt"), "theirs");
        }
        if (signalFd >= 0)
            stopHere(signalFd);
        return r;
    }
    Result moveToTrash(const QString& p) override { return afterwards(FreedesktopTrash::moveToTrash(p), p); }
    Result linkIntoTrash(const QString& p, const Reserved& reserved) override
    {
        return afterwards(FreedesktopTrash::linkIntoTrash(p, reserved), p);
    }
};

} // namespace

// Killed between the Trash step and the rename: the name still holds the
// whole original. A rename that fails takes back what went into the Trash.
TEST_F(OriginalSaverTest, KilledBetweenTheTrashAndTheRenameLeavesTheWholePicture)
{
    const QString photo = at(QStringLiteral("a.jpg"));
    writeFile(photo, "original bytes");
    ASSERT_NO_FATAL_FAILURE(killWhenStopped([&](int readyFd) {
        auto trash = std::make_shared<StoppingTrash>();
        trash->signalFd = readyFd;
        FileOperations::setTrash(trash);
        OriginalSaver::replaceReturningTrashedOriginal(photo, QStringLiteral("a.jpg"), writing("edited bytes"));
    }));
    EXPECT_EQ(readFile(photo), "original bytes");
    EXPECT_EQ(readFile(home->trashFiles() + QStringLiteral("/a.jpg")), "original bytes");
    // The finished edit the kill left goes with the next scan.
    EXPECT_EQ(StaleTemporaries::sweep({folder}, double(std::time(nullptr))), 1);
    // The next start takes the original, never replaced, back out of the Trash.
    EXPECT_EQ(ReplacementJournal::reconcile(), 1);
    EXPECT_TRUE(home->trashedNames().isEmpty());
    EXPECT_EQ(readFile(photo), "original bytes");

    // The name taken by a folder between the two steps: the rename fails,
    // and the Trash gives back its entry and record.
    QDir(home->trash()).removeRecursively();
    auto trash = std::make_shared<StoppingTrash>();
    trash->takeTheName = true;
    FileOperations::setTrash(trash);
    const EditSaveResult r = OriginalSaver::replaceReturningTrashedOriginal(photo, QStringLiteral("a.jpg"),
                                                                          writing("edited bytes"));
    FileOperations::setTrash(std::make_shared<FreedesktopTrash>());
    EXPECT_FALSE(r.succeeded());
    EXPECT_TRUE(r.errorMessage && r.errorMessage->startsWith(QStringLiteral("写入失败："))) << r.errorMessage->toStdString();
    EXPECT_TRUE(home->trashedNames().isEmpty());
    EXPECT_TRUE(QDir(home->trashInfo()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(entries(folder), QStringList{QStringLiteral("a.jpg")});
    EXPECT_EQ(readFile(photo + QStringLiteral("/theirs.txt")), "theirs");
}

// A replacement killed after each of its steps, then the next start: the
// name holds a whole picture, the original or the new one, and the Trash
// holds the original exactly when the name holds the new one, so putting it
// back never meets the very file it came from. No record is left.
TEST_F(OriginalSaverTest, KilledAfterAnyStepTheTrashHoldsOnlyAReplacedOriginal)
{
    using Step = OriginalSaver::Step;
    const QString photo = at(QStringLiteral("a.jpg"));
    const struct {
        const char* label;
        Step step;
        bool replaced;
        int takenBack; // originals the next start takes out of the Trash
    } rows[] = {
        {"written", Step::written, false, 0},   {"recorded", Step::recorded, false, 0},
        {"reserved", Step::reserved, false, 0}, {"kept", Step::kept, false, 1},
        {"replaced", Step::replaced, true, 0},  {"finished", Step::finished, true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        QDir(home->trash()).removeRecursively();
        writeFile(photo, "original bytes");
        ASSERT_NO_FATAL_FAILURE(replaceKilledAfter(row.step, photo));
        EXPECT_EQ(readFile(photo), row.replaced ? "edited bytes" : "original bytes");

        EXPECT_EQ(ReplacementJournal::reconcile(), row.takenBack);
        StaleTemporaries::sweep({folder}, double(std::time(nullptr)));
        EXPECT_EQ(entries(folder), QStringList{QStringLiteral("a.jpg")});
        EXPECT_EQ(readFile(photo), row.replaced ? "edited bytes" : "original bytes");
        if (row.replaced) {
            EXPECT_EQ(home->trashedNames(), QStringList{QStringLiteral("a.jpg")});
            EXPECT_EQ(readFile(home->trashFiles() + QStringLiteral("/a.jpg")), "original bytes");
            EXPECT_EQ(entries(home->trashInfo()), QStringList{QStringLiteral("a.jpg.trashinfo")});
        } else {
            EXPECT_TRUE(home->trashedNames().isEmpty()) << home->trashedNames().join(QLatin1Char(' ')).toStdString();
            EXPECT_TRUE(entries(home->trashInfo()).isEmpty()) << "a record of nothing";
        }
        EXPECT_TRUE(entries(ReplacementJournal::folder()).isEmpty());
    }
}

// On a volume without a Trash, a replacement under another name places the
// new file, copies the original into the user's Trash, then removes it.
// Killed once the copy's name is reserved, with none, part or all of the
// copy written when the kill came, the next start takes the copy back out:
// the original still stands beside its replacement. Killed once the
// original is gone, the Trash keeps it.
TEST_F(OriginalSaverTest, KilledWhileTheOriginalIsCopiedIntoTheTrashLeavesNoStrayCopy)
{
    using Step = OriginalSaver::Step;
    TmpfsMount mount(root.filePath(QStringLiteral("usb")));
    ASSERT_TRUE(mount.ok()) << "mounting a tmpfs needs root, as the tests run";
    mount.removeTrash();
    const QString photo = mount.path() + QStringLiteral("/a.png");
    const QString copy = home->trashFiles() + QStringLiteral("/a.png");
    const struct {
        const char* label;
        Step step;
        const char* copied; // what the copy held when the kill came; null: as the step left it
        bool originalStays;
    } rows[] = {
        {"nothing copied", Step::reserved, nullptr, true},
        {"part copied", Step::reserved, "original", true},
        {"all copied", Step::reserved, "original bytes", true},
        {"original removed", Step::kept, nullptr, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        QDir(home->trash()).removeRecursively();
        ::unlink((mount.path() + QStringLiteral("/a.jpg")).toUtf8().constData());
        writeFile(photo, "original bytes");
        ASSERT_NO_FATAL_FAILURE(replaceKilledAfter(row.step, photo));
        if (row.copied)
            writeFile(copy, row.copied);

        EXPECT_EQ(ReplacementJournal::reconcile(), row.copied ? 1 : 0);
        EXPECT_EQ(readFile(mount.path() + QStringLiteral("/a.jpg")), "edited bytes");
        if (row.originalStays) {
            EXPECT_EQ(readFile(photo), "original bytes");
            EXPECT_TRUE(home->trashedNames().isEmpty());
            EXPECT_TRUE(entries(home->trashInfo()).isEmpty());
        } else {
            EXPECT_FALSE(QFileInfo::exists(photo));
            EXPECT_EQ(readFile(copy), "original bytes");
            EXPECT_EQ(entries(home->trashInfo()), QStringList{QStringLiteral("a.png.trashinfo")});
        }
        EXPECT_TRUE(entries(ReplacementJournal::folder()).isEmpty());
    }
}

// A replacement still under way is not settled by a start that looks
// meanwhile: its record is locked by its process.
TEST_F(OriginalSaverTest, ARunningReplacementIsNotTakenBack)
{
    const QString photo = at(QStringLiteral("a.jpg"));
    writeFile(photo, "original bytes");
    int settledMeanwhile = -1;
    OriginalSaver::setStepHook([&](OriginalSaver::Step step) {
        if (step == OriginalSaver::Step::kept)
            settledMeanwhile = ReplacementJournal::reconcile();
    });
    const EditSaveResult r =
        OriginalSaver::replaceReturningTrashedOriginal(photo, QStringLiteral("a.jpg"), writing("edited bytes"));
    OriginalSaver::setStepHook({});
    ASSERT_TRUE(r.succeeded());
    EXPECT_EQ(settledMeanwhile, 0);
    EXPECT_EQ(readFile(photo), "edited bytes");
    ASSERT_TRUE(r.trashedOriginalPath);
    EXPECT_EQ(readFile(*r.trashedOriginalPath), "original bytes");
    EXPECT_TRUE(entries(ReplacementJournal::folder()).isEmpty());
}

TEST_F(OriginalSaverTest, TakenDesiredNameGetsTheNextNumber)
{
    writeFile(at(QStringLiteral("a.png")), "png");
    writeFile(at(QStringLiteral("a.jpg")), "someone else's");
    const EditSaveResult r = OriginalSaver::replaceReturningTrashedOriginal(at(QStringLiteral("a.png")),
                                                                          QStringLiteral("a.jpg"), writing("new"));
    ASSERT_TRUE(r.succeeded());
    EXPECT_EQ(*r.outputPath, at(QStringLiteral("a (1).jpg")));
    EXPECT_EQ(readFile(at(QStringLiteral("a.jpg"))), "someone else's");
    EXPECT_EQ(home->trashedNames(), QStringList{QStringLiteral("a.png")});
}

TEST_F(OriginalSaverTest, EveryFailureLeavesTheFolderAsItWas)
{
    struct Case {
        const char* name;
        QString desiredName;
        EditedFileWriter::Encode writer;
        bool breakTrash;
        const char* messageStart;
    };
    const EditedFileWriter::Encode failing = [](int, const QString&) -> std::optional<QString> {
        return QStringLiteral("当前系统不支持输出此格式");
    };
    const std::vector<Case> cases{
        {"writer fails", QStringLiteral("a.jpg"), failing, false, "当前系统不支持输出此格式"},
        {"trash fails", QStringLiteral("a.jpg"), writing("new"), true, "无法移动原图到废纸篓："},
        {"rename fails", QStringLiteral("missing/a.jpg"), writing("new"), false, "写入失败："},
    };
    for (const Case& c : cases) {
        writeFile(at(QStringLiteral("a.jpg")), "original");
        if (c.breakTrash) {
            // A file where the Trash folder belongs: nothing can be trashed.
            QDir(home->trash()).removeRecursively();
            writeFile(home->trash(), "not a folder");
        }
        const EditSaveResult r
            = OriginalSaver::replaceReturningTrashedOriginal(at(QStringLiteral("a.jpg")), c.desiredName, c.writer);
        EXPECT_FALSE(r.succeeded()) << c.name;
        EXPECT_FALSE(r.trashedOriginalPath) << c.name;
        ASSERT_TRUE(r.errorMessage) << c.name;
        EXPECT_TRUE(r.errorMessage->startsWith(QString::fromUtf8(c.messageStart))) << c.name << ": "
                                                                                   << r.errorMessage->toStdString();
        EXPECT_EQ(entries(folder), QStringList{QStringLiteral("a.jpg")}) << c.name;
        EXPECT_EQ(readFile(at(QStringLiteral("a.jpg"))), "original") << c.name;
        if (c.breakTrash)
            QFile::remove(home->trash());
    }
}

TEST_F(OriginalSaverTest, VolumeWithoutTrashKeepsAVerifiedBackup)
{
    TmpfsMount mount(root.filePath(QStringLiteral("usb")));
    REQUIRE_TMPFS(mount);
    mount.removeTrash();
    const QString photo = mount.path() + QStringLiteral("/a.jpg");
    writeFile(photo, "original");
    const EditSaveResult r = OriginalSaver::replaceReturningTrashedOriginal(photo, QStringLiteral("a.jpg"),
                                                                          writing("edited"));
    ASSERT_TRUE(r.succeeded()) << r.errorMessage->toStdString();
    ASSERT_TRUE(r.trashedOriginalPath);
    EXPECT_TRUE(r.trashedOriginalPath->startsWith(home->trashFiles()));
    EXPECT_EQ(readFile(*r.trashedOriginalPath), "original");
    EXPECT_EQ(readFile(photo), "edited");
}

TEST_F(OriginalSaverTest, CopyNamesCountUpAndANameTakenMidWriteIsLeftAlone)
{
    writeFile(at(QStringLiteral("IMG.jpg")), "source");
    writeFile(at(QStringLiteral("IMG-调整.jpg")), "first");
    const EditSaveResult second
        = EditedFileWriter::saveCopy(at(QStringLiteral("IMG.jpg")), QStringLiteral("-调整"), 0644, writing("second"));
    EXPECT_EQ(second.outputPath, at(QStringLiteral("IMG-调整 (1).jpg")));

    // Another program takes the next name while our encoder still writes.
    const EditedFileWriter::Encode racing = [&](int fd, const QString& path) {
        writeFile(at(QStringLiteral("IMG-调整 (2).jpg")), "theirs");
        return writing("third")(fd, path);
    };
    const EditSaveResult third
        = EditedFileWriter::saveCopy(at(QStringLiteral("IMG.jpg")), QStringLiteral("-调整"), 0644, racing);
    EXPECT_EQ(third.outputPath, at(QStringLiteral("IMG-调整 (3).jpg")));
    EXPECT_EQ(readFile(at(QStringLiteral("IMG-调整 (2).jpg"))), "theirs");
    EXPECT_EQ(readFile(at(QStringLiteral("IMG-调整 (3).jpg"))), "third");
    EXPECT_EQ(readFile(at(QStringLiteral("IMG.jpg"))), "source");
    for (const QString& name : entries(folder))
        EXPECT_FALSE(AtomicFileWriter::isOwnTemporaryName(name)) << name.toStdString();
}

TEST_F(OriginalSaverTest, FullOrReadOnlyVolumeReportsTheReasonAndLeavesNothing)
{
    TmpfsMount mount(root.filePath(QStringLiteral("small")), "size=64k");
    REQUIRE_TMPFS(mount);
    const QString photo = mount.path() + QStringLiteral("/a.jpg");
    writeFile(photo, "source");
    const QByteArray big(256 * 1024, 'x');

    const EditSaveResult full = EditedFileWriter::saveCopy(photo, QStringLiteral("-裁剪"), 0644, writing(big));
    ASSERT_FALSE(full.succeeded());
    EXPECT_EQ(*full.errorMessage, QStringLiteral("写入文件失败：") + SystemErrorText::of(ENOSPC));
    const EditSaveResult inPlace = OriginalSaver::replaceReturningTrashedOriginal(photo, QStringLiteral("a.jpg"), writing(big));
    EXPECT_FALSE(inPlace.succeeded());
    EXPECT_EQ(entries(mount.path()), QStringList{QStringLiteral("a.jpg")});
    EXPECT_EQ(readFile(photo), "source");

    ASSERT_TRUE(mount.makeReadOnly());
    const EditSaveResult readOnly = EditedFileWriter::saveCopy(photo, QStringLiteral("-裁剪"), 0644, writing("x"));
    EXPECT_EQ(*readOnly.errorMessage, QStringLiteral("写入文件失败：") + SystemErrorText::of(EROFS));
    EXPECT_EQ(readFile(photo), "source");
}

TEST_F(OriginalSaverTest, KilledMidWriteLeavesTheSourceAndNoVisiblePartialFile)
{
    writeFile(at(QStringLiteral("a.jpg")), "original bytes");
    writeFile(at(QStringLiteral("b.jpg")), "original b");
    for (const bool inPlace : {true, false}) {
        const auto save = [&](int readyFd) {
            // Half a file written, then the process dies.
            const EditedFileWriter::Encode stalls = [readyFd](int fd, const QString&) -> std::optional<QString> {
                AtomicFileWriter::writeAll(fd, "partial", 7);
                stopHere(readyFd);
            };
            if (inPlace)
                OriginalSaver::replaceReturningTrashedOriginal(at(QStringLiteral("a.jpg")), QStringLiteral("a.jpg"), stalls);
            else
                EditedFileWriter::saveCopy(at(QStringLiteral("b.jpg")), QStringLiteral("-裁剪"), 0644, stalls);
        };
        const auto scanMeanwhile = [&] {
            // A scan keeps the live save's temporary however old it looks, and
            // takes what the save killed before left.
            StaleTemporaries::sweep({folder}, double(std::time(nullptr)) + 2 * StaleTemporaries::kMaxAgeSeconds);
            const QStringList names = entries(folder);
            EXPECT_EQ(std::count_if(names.cbegin(), names.cend(), AtomicFileWriter::isOwnTemporaryName), 1);
        };
        ASSERT_NO_FATAL_FAILURE(killWhenStopped(save, scanMeanwhile));
    }
    EXPECT_EQ(readFile(at(QStringLiteral("a.jpg"))), "original bytes");
    EXPECT_EQ(readFile(at(QStringLiteral("b.jpg"))), "original b");
    QStringList visible;
    for (const QString& name : entries(folder))
        if (!AtomicFileWriter::isOwnTemporaryName(name))
            visible << name;
    EXPECT_EQ(visible, (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_TRUE(home->trashedNames().isEmpty());
    // Nobody holds what the last killed save left: the next scan takes it at once.
    EXPECT_EQ(StaleTemporaries::sweep({folder}, double(std::time(nullptr))), 1);
    EXPECT_EQ(entries(folder), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
}

TEST(EditPathLockTest, SecondSaveOfTheSameFileWaitsForTheFirst)
{
    std::atomic<bool> secondIn{false};
    std::optional<EditPathLock> first(std::in_place, QStringLiteral("/photos/a.jpg"));
    std::thread other([&] {
        EditPathLock second(QStringLiteral("/photos/./a.jpg"));
        secondIn = true;
    });
    // Another file is not held up.
    { EditPathLock unrelated(QStringLiteral("/photos/b.jpg")); }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(secondIn);
    first.reset();
    other.join();
    EXPECT_TRUE(secondIn);
}

} // namespace
