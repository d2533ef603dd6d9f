/*
 * Checks how a photo replacement and its journal record behave together: when the record cannot be
 * made, when a settling pass runs while one is being written, and when a lock is refused. The
 * fixture gives each test its own home and photos folder under one temporary root. The tests then
 * look from outside at the photo, the folders around it, the journal folder and the Trash. Test
 * hooks on ReplacementJournal outlive the test that sets them, so they are cleared again on the
 * way out.
 */
#include "Editing/OriginalSaver.h"
#include "Editing/ReplacementJournal.h"

#include "Platform/AtomicFileWriter.h"
#include "Platform/StateDirectory.h"
#include "Services/FileOperationsFixture.h"
#include "TempHome.h"
#include "TestSupport.h"
#include "Utilities/SystemErrorText.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <cerrno>
#include <iostream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

namespace {

using TestSupport::readFile;
using TestSupport::writeFile;

// Takes the place of a real encoder. The bytes are captured by value, as the returned function
// runs after the argument may be gone. A non-zero errno from writeAll becomes an error text;
// nullopt means success.
EditedFileWriter::Encode encodingBytes(const QByteArray& bytes)
{
    return [bytes](int fd, const QString&) -> std::optional<QString> {
        if (const int e = AtomicFileWriter::writeAll(fd, bytes.constData(), bytes.size()))
            return SystemErrorText::of(e);
        return std::nullopt;
    };
}

class ReplacementRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works with paths under
        // a folder that was never made.
        ASSERT_TRUE(root.isValid());
        home.emplace(root.filePath(QStringLiteral("home")));
        photos = root.filePath(QStringLiteral("photos"));
        QDir().mkpath(photos);
    }
    void TearDown() override
    {
        // The hooks can hold references to a test's locals, which are gone by now; left in place,
        // the next replacement would call into them.
        ReplacementJournal::setTestHooks({});
        // The home lies inside root, so it is given up before root removes the whole tree.
        home.reset();
    }

    QString at(const QString& name) const { return photos + QLatin1Char('/') + name; }
    // Hidden and system entries are listed too, so a leftover temporary with a leading dot cannot
    // go unseen. A folder that does not exist also gives an empty list.
    static QStringList entries(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

    QTemporaryDir root;
    std::optional<TempHome> home;
    QString photos;
};

// A replacement whose record cannot be made in the state folder does not
// start, under the photo's own name or another: the message names the state
// folder and the real cause (not "no permission" for every failure), the
// photo's folder is as it was, and nothing reaches the Trash.
TEST_F(ReplacementRecordTest, ARecordThatCannotBeMadeStopsTheReplacementAndSaysWhereAndWhy)
{
    // The first row depends on mode bits being enforced; a process that bypasses them, as root
    // does, could write the record after all.
    ASSERT_TRUE(TestSupport::permissionsBind());
    const QString state = root.filePath(QStringLiteral("state"));
    struct Row {
        const char* name;
        // The errno whose system text the message must carry.
        int error;
        std::function<bool()> prepare; // false: the case cannot be made here
        std::function<void()> undo;
    };
    // Outlives prepare() so the volume stays mounted during the replacement. It holds a value only
    // in the last row, which is also how the loop picks the state home.
    std::optional<TmpfsMount> mount;
    const Row rows[] = {
        {"a folder without write permission", EACCES,
         [&] {
             QDir().mkpath(state);
             // 0500 leaves reading and searching but not writing, so making anything inside fails
             // with EACCES. If mkpath failed, chmod fails too and the row is skipped.
             return ::chmod(state.toUtf8().constData(), 0500) == 0;
         },
         [&] { ::chmod(state.toUtf8().constData(), 0700); }},
        {"a file where the state folder goes", ENOTDIR,
         [&] {
             QDir().mkpath(state);
             // A path that goes on below a regular file fails with ENOTDIR.
             writeFile(state + QStringLiteral("/Lumvex"), "not a folder");
             return true;
         },
         [&] { QFile::remove(state + QStringLiteral("/Lumvex")); }},
        {"a read-only volume", EROFS,
         [&] {
             mount.emplace(root.filePath(QStringLiteral("state-volume")));
             return mount->ok() && mount->makeReadOnly();
         },
         [&] { mount.reset(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // undo() runs for a skipped row as well, since prepare() may have got halfway, for example
        // mounted the volume but failed to make it read-only.
        if (!row.prepare()) {
            std::cout << "not tested here: " << row.name << '\n';
            row.undo();
            continue;
        }
        const QString stateHome = mount ? mount->path() : state;
        // Set after prepare(), because the mount's path is known only then.
        qputenv("XDG_STATE_HOME", stateHome.toUtf8());
        // The first name replaces the photo in place; the second would save under a new name and
        // still take the original away.
        for (const QString& desired : {QStringLiteral("a.jpg"), QStringLiteral("a.png")}) {
            SCOPED_TRACE(desired.toStdString());
            writeFile(at(QStringLiteral("a.jpg")), "original bytes");
            const EditSaveResult r =
                OriginalSaver::replaceReturningTrashedOriginal(at(QStringLiteral("a.jpg")), desired, encodingBytes("edited"));
            ASSERT_FALSE(r.succeeded());
            const QString message = r.errorMessage.value_or(QString());
            EXPECT_TRUE(message.contains(stateHome + QStringLiteral("/Lumvex"))) << message.toStdString();
            EXPECT_TRUE(message.contains(SystemErrorText::of(row.error))) << message.toStdString();
            EXPECT_EQ(readFile(at(QStringLiteral("a.jpg"))), "original bytes");
            // Comparing the whole list catches a stray temporary or an a.png as well as a missing
            // photo.
            EXPECT_EQ(entries(photos), QStringList{QStringLiteral("a.jpg")});
            EXPECT_TRUE(home->trashedNames().isEmpty());
        }
        row.undo();
    }
}

// The settling pass run while a record is being written leaves it alone:
// the record was locked before any pass could open it. The replacement
// then ends as it would have.
TEST_F(ReplacementRecordTest, TheSettlingPassLeavesARecordBeingWritten)
{
    const QString photo = at(QStringLiteral("a.jpg"));
    writeFile(photo, "original bytes");
    // Starts at a value the check below rejects, so a hook that never ran fails the test.
    int settled = -1;
    bool recordStayed = false;
    // The pass runs on the same thread, in the middle of the replacement. An flock belongs to the
    // open file description, not to the thread or process, so the pass meets the lock even here;
    // if it waited for it, the test would hang.
    ReplacementJournal::setTestHooks({{}, [&](const QString& record) {
                                          settled = ReplacementJournal::reconcile();
                                          recordStayed = QFile::exists(record);
                                      }});
    const EditSaveResult r =
        OriginalSaver::replaceReturningTrashedOriginal(photo, QStringLiteral("a.jpg"), encodingBytes("edited bytes"));
    ASSERT_TRUE(r.succeeded()) << r.errorMessage.value_or(QString()).toStdString();
    EXPECT_EQ(settled, 0);
    EXPECT_TRUE(recordStayed);
    EXPECT_EQ(readFile(photo), "edited bytes");
    ASSERT_TRUE(r.trashedOriginalPath);
    EXPECT_EQ(readFile(*r.trashedOriginalPath), "original bytes");
    // Once the replacement has ended, its record is gone too.
    EXPECT_TRUE(entries(ReplacementJournal::folder()).isEmpty());
}

// Records begun over and over while another thread settles without pause:
// every record is there, whole, from the moment begin() returns, however
// the two interleave.
TEST_F(ReplacementRecordTest, SettlingWithoutPauseNeverTakesALiveRecord)
{
    const QString photo = at(QStringLiteral("a.jpg"));
    writeFile(photo, "original bytes");
    struct stat st {};
    ASSERT_EQ(::stat(photo.toUtf8().constData(), &st), 0);
    std::atomic_bool done{false};
    std::atomic_int passes{0};
    // Loops without sleeping so that passes fall at as many different points of begin() as
    // possible.
    std::thread settler([&] {
        while (!done) {
            ReplacementJournal::reconcile();
            ++passes;
        }
    });
    int lost = 0;
    constexpr int kRecords = 300;
    for (int i = 0; i < kRecords; ++i) {
        ReplacementJournal::Entry entry;
        ASSERT_EQ(ReplacementJournal::Entry::begin(photo, st.st_dev, st.st_ino, entry), 0);
        const QStringList names = entries(ReplacementJournal::folder());
        // Just one record must be there, since each round finishes its own. The newline after the
        // number matters: without it, inode=12 would also be found in inode=123.
        if (names.size() != 1 || !readFile(ReplacementJournal::folder() + QLatin1Char('/') + names.value(0))
                                     .contains("inode=" + QByteArray::number(qulonglong(st.st_ino)) + '\n'))
            ++lost;
        entry.finish();
    }
    // The settler leaves its loop only on this flag, so it must be set before join().
    done = true;
    settler.join();
    EXPECT_EQ(lost, 0) << "of " << kRecords << " records, while " << passes << " passes ran";
    // Without a single pass, no lost records would prove nothing.
    EXPECT_GT(passes, 0);
}

// A lock that cannot be taken, on the folder or on the new record (a file
// system without locks), is an error: no record stays, the photo is as it
// was, and the message says why.
TEST_F(ReplacementRecordTest, ALockRefusedStopsTheReplacement)
{
    const QString photo = at(QStringLiteral("a.jpg"));
    for (const bool onRecord : {false, true}) {
        SCOPED_TRACE(onRecord ? "the record's lock" : "the folder's lock");
        writeFile(photo, "original bytes");
        // The hook stands in for flock and returns 0 or an errno. LOCK_NB tells the two locks
        // apart: the folder's is taken without it, the record's with it. With onRecord true, a
        // call carrying LOCK_NB gets ENOLCK while the folder's call goes to the real flock.
        ReplacementJournal::setTestHooks({[onRecord](int fd, int operation) {
                                              if (bool(operation & LOCK_NB) == onRecord)
                                                  return ENOLCK;
                                              return ::flock(fd, operation) == 0 ? 0 : errno;
                                          },
                                          {}});
        const EditSaveResult r =
            OriginalSaver::replaceReturningTrashedOriginal(photo, QStringLiteral("a.jpg"), encodingBytes("edited bytes"));
        ReplacementJournal::setTestHooks({});
        ASSERT_FALSE(r.succeeded());
        EXPECT_TRUE(r.errorMessage->contains(SystemErrorText::of(ENOLCK))) << r.errorMessage->toStdString();
        EXPECT_TRUE(r.errorMessage->contains(StateDirectory::path())) << r.errorMessage->toStdString();
        EXPECT_EQ(readFile(photo), "original bytes");
        EXPECT_EQ(entries(photos), QStringList{QStringLiteral("a.jpg")});
        // Also holds when the record's own lock is refused, by which time its file has been made:
        // it must be removed again.
        EXPECT_TRUE(entries(ReplacementJournal::folder()).isEmpty());
        EXPECT_TRUE(home->trashedNames().isEmpty());
    }
}

} // namespace
