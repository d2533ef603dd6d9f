/*
 * Takes crash reports from a pending folder to a store of limited size, using real files in
 * temporary directories. Saving is tested on its own first, then pruning, then the whole
 * collection, which empties the pending folder into the store. Results are read back through the
 * list of stored files, which runs from the oldest name to the newest. The tests therefore take
 * the last entry as the newest report and expect pruning to drop entries from the front.
 */
#include "Services/DiagnosticsCollector.h"
#include "Utilities/SystemErrorText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

// Creates the parent folders as well. ASSERT_TRUE only leaves this helper, which has to return
// void for it; the calling test records the failure and goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Time and pid vary between calls, so each report has its own bytes and is not dropped as a
// duplicate of another.
QByteArray crashText(qint64 time, int pid)
{
    return "Lumvex crash report\nsignal: 11 SIGSEGV\ncode: 1\naddress: 0x0\ntime: " + QByteArray::number(time)
           + "\npid: " + QByteArray::number(pid) + "\nversion: 1.0 (7)\nbacktrace:\n./lumvex(f+0x1)[0x1]\n";
}

QStringList names(const QStringList& paths)
{
    QStringList out;
    for (const QString& p : paths)
        out << QFileInfo(p).fileName();
    return out;
}

} // namespace

TEST(DiagnosticsCollector, SaveNamesByStampAndHashAndNeverStoresTheSameReportTwice)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Diagnostics");
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone::systemTimeZone());
    const auto first = DiagnosticsCollector::save("{\"a\":1}", when, folder);
    ASSERT_TRUE(first);
    EXPECT_TRUE(QFileInfo(*first).fileName().startsWith(QStringLiteral("diagnostic-20240305-140709-")));
    // The hash part is 12 characters long, between the last dash and the extension.
    EXPECT_EQ(QFileInfo(*first).fileName().size(), QStringLiteral("diagnostic-20240305-140709-.json").size() + 12);

    QString error;
    // The later date would give another stamp, so the match is made on the content. A duplicate
    // returns nothing and leaves the error empty, which is how a caller tells it from a failure.
    EXPECT_FALSE(DiagnosticsCollector::save("{\"a\":1}", when.addDays(1), folder, &error)); // same bytes
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(DiagnosticsCollector::save("{\"a\":2}", when, folder)); // same second, other report
    EXPECT_EQ(DiagnosticsCollector::storedFiles(folder).size(), 2);

    // A folder that cannot be made: an error with its own reason, not
    // "already stored".
    writeFile(dir.path() + QStringLiteral("/file"), "x");
    const QString locked = dir.path() + QStringLiteral("/locked");
    QDir().mkpath(locked);
    // Without the write bit the folder can be entered, but nothing can be created in it, which
    // gives EACCES.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    struct Row {
        const char* name;
        QString folder;
        int reason;
    } rows[] = {
        {"a file in the way", dir.path() + QStringLiteral("/file/sub"), ENOTDIR},
        {"a file where the folder goes", dir.path() + QStringLiteral("/file"), ENOTDIR},
        {"a folder without write access", locked + QStringLiteral("/Diagnostics/sub"), EACCES},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The first two rows expect the same ENOTDIR text, so a leftover from one could let the
        // next pass.
        error.clear();
        EXPECT_FALSE(DiagnosticsCollector::save("{}", when, row.folder, &error));
        EXPECT_EQ(error, SystemErrorText::of(row.reason));
    }
    // Write access comes back before QTemporaryDir removes the tree.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(DiagnosticsCollector, PruneKeepsTheNewestByNameAndIgnoresOtherFiles)
{
    QTemporaryDir dir;
    // The file names sort in the order of i: 7 gives 20240100-000007 and 24 gives 20240102-000004.
    // Keeping 20 of 25 removes i = 0 to 4, so 20240100-000005 becomes the first one left.
    for (int i = 0; i < 25; ++i)
        writeFile(dir.filePath(QStringLiteral("diagnostic-2024010%1-0000%2-abcdefabcdef.json")
                                   .arg(i / 10)
                                   .arg(i % 10, 2, 10, QLatin1Char('0'))),
                  "{}");
    writeFile(dir.filePath(QStringLiteral("notes.txt")), "keep");
    writeFile(dir.filePath(QStringLiteral("diagnostic-x.txt")), "keep");
    EXPECT_EQ(DiagnosticsCollector::prune(dir.path(), 20), 5);
    const QStringList left = names(DiagnosticsCollector::storedFiles(dir.path()));
    ASSERT_EQ(left.size(), 20);
    EXPECT_EQ(left.first(), QStringLiteral("diagnostic-20240100-000005-abcdefabcdef.json"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("notes.txt"))));
    EXPECT_EQ(DiagnosticsCollector::prune(dir.path(), 20), 0);
}

TEST(DiagnosticsCollector, PendingReportsAreStoredOnceAndBadOnesNeverFollowed)
{
    QTemporaryDir dir;
    const QString pending = dir.filePath(QStringLiteral("crashes"));
    const QString stored = dir.filePath(QStringLiteral("Diagnostics"));
    // A crash loop: thirty reports, only the newest twenty are kept.
    for (int i = 0; i < 30; ++i)
        writeFile(pending + QStringLiteral("/crash-%1-%2.txt").arg(1700000000 + i).arg(100 + i),
                  crashText(1700000000 + i, 100 + i));
    DiagnosticsCollector::collect(pending, stored);
    // All thirty are gone from the pending folder, including the ten that did not stay in the
    // store.
    EXPECT_TRUE(QDir(pending).isEmpty());
    const QStringList files = DiagnosticsCollector::storedFiles(stored);
    ASSERT_EQ(files.size(), 20);
    QFile newest(files.last());
    ASSERT_TRUE(newest.open(QIODevice::ReadOnly));
    // The last report was written with i = 29, so its pid is 100 + 29 = 129.
    EXPECT_EQ(QJsonDocument::fromJson(newest.readAll()).object().value(QStringLiteral("pid")).toInt(), 129);

    // The same report again (a second start before it was removed): skipped.
    writeFile(pending + QStringLiteral("/crash-1700000029-129.txt"), crashText(1700000029, 129));
    // Garbage is kept as capped text; a link is dropped without being read.
    writeFile(pending + QStringLiteral("/crash-1700000100-1.txt"), QByteArray(200 * 1024, 'g'));
    writeFile(dir.filePath(QStringLiteral("secret")), "secret");
    QFile::link(dir.filePath(QStringLiteral("secret")), pending + QStringLiteral("/crash-1700000101-2.txt"));
    DiagnosticsCollector::collect(pending, stored);
    EXPECT_TRUE(QDir(pending).isEmpty());
    // Dropping the link must remove the link itself and leave the file it points to.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("secret"))));
    const QStringList after = DiagnosticsCollector::storedFiles(stored);
    ASSERT_EQ(after.size(), 20); // one new (the garbage), the oldest pruned
    QFile garbage(after.last());
    ASSERT_TRUE(garbage.open(QIODevice::ReadOnly));
    const QJsonObject report = QJsonDocument::fromJson(garbage.readAll()).object();
    // The 200 KiB of text is cut to exactly the limit, and it is stored under its own key because
    // no fields could be read from it.
    EXPECT_EQ(report.value(QStringLiteral("unparsed")).toString().size(), DiagnosticsCollector::kUnparsedLimit);
    for (const QString& f : after) {
        QFile file(f);
        file.open(QIODevice::ReadOnly);
        EXPECT_FALSE(file.readAll().contains("secret"));
    }
}
