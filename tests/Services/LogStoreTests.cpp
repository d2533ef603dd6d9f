/*
 * Records messages into a log store in a temporary folder and reads its files back. The tests
 * cover which categories and levels are kept and how they are renamed, writing from several
 * threads while the file rotates, and reading a file with damaged, overlong and outdated lines.
 * What the store holds in memory is compared with what reached the disk.
 */
#include "Services/LogStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <thread>
#include <vector>

namespace {

const QString kOurs = QStringLiteral("com.corvan.lumvex.Test");

QList<QByteArray> lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file ending in a newline splits into one empty piece too many; it is dropped so that the
    // size equals the number of lines. A file that cannot be opened gives an empty list.
    QList<QByteArray> out = file.readAll().split('\n');
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

} // namespace

TEST(LogStore, KeepsOnlyOurCategoriesAtKeptLevelsMappedAndCut)
{
    QTemporaryDir dir;
    LogStore store(dir.path());
    store.record(QtInfoMsg, QStringLiteral("qt.qpa.xcb"), QStringLiteral("/home/someone/photo.jpg"));
    store.record(QtInfoMsg, QStringLiteral("default"), QStringLiteral("plain qInfo"));
    store.record(QtDebugMsg, kOurs, QStringLiteral("debug"));
    store.record(QtInfoMsg, kOurs, QStringLiteral("info"));
    store.record(QtWarningMsg, kOurs, QStringLiteral("warning"));
    store.record(QtCriticalMsg, kOurs, QStringLiteral("critical"));
    store.record(QtFatalMsg, kOurs, QString(5000, QLatin1Char('x')));

    // A start at the epoch lets entries of any later date through, so only the filter in record
    // decides what is left: 4 of 7.
    const QList<LogStore::Entry> kept = LogStore::readFiles(dir.path(), QDateTime::fromSecsSinceEpoch(0));
    ASSERT_EQ(kept.size(), 4);
    QStringList levels;
    for (const LogStore::Entry& e : kept)
        levels << e.level;
    // The levels move: a Qt warning becomes "notice", critical becomes "error" and fatal becomes
    // "fault".
    EXPECT_EQ(levels, (QStringList{"info", "notice", "error", "fault"}));
    EXPECT_EQ(kept.first().category, QStringLiteral("Test"));
    EXPECT_EQ(kept.last().message.size(), LogStore::kMessageLimit);
    EXPECT_EQ(store.memoryEntries(), kept);
}

TEST(LogStore, LinesOfManyThreadsStayWholeAndTheFileRotates)
{
    QTemporaryDir dir;
    LogStore store(dir.path());
    const QString message(1500, QLatin1Char('m'));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&store, &message] {
            for (int i = 0; i < 250; ++i)
                store.record(QtInfoMsg, kOurs, message);
        });
    // All threads must end before the files are counted; they also use store and message by
    // reference.
    for (std::thread& t : threads)
        t.join();

    // 2000 lines of about 1.6 KiB pass 2 MiB once.
    const QList<QByteArray> current = lines(store.currentFile());
    const QList<QByteArray> older = lines(dir.filePath(QStringLiteral("lumvex.1.jsonl")));
    // 8 threads of 250 records give 2000. The sum holds only while a single rotation happens,
    // because just two files are counted.
    EXPECT_EQ(current.size() + older.size(), 2000);
    EXPECT_FALSE(older.isEmpty());
    EXPECT_LE(QFileInfo(store.currentFile()).size(), LogStore::kRotateBytes);
    for (const QByteArray& line : current + older)
        ASSERT_TRUE(LogStore::parseLine(line)) << line.left(80).constData();
    EXPECT_EQ(store.memoryEntries().size(), 2000);
}

TEST(LogStore, ReadingSkipsBadPartialAndOverlongLinesAndOlderEntries)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("lumvex.jsonl")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"t\":1000,\"l\":\"info\",\"pid\":1,\"c\":\"A\",\"m\":\"old\"}\n");
    file.write("not json\n");
    file.write("{\"t\":\"x\",\"l\":\"info\",\"m\":\"wrong type\"}\n");
    // Well formed and recent enough, so only its length of over 70 KiB can rule it out.
    file.write("{\"t\":5000,\"l\":\"info\",\"pid\":1,\"c\":\"A\",\"m\":\"" + QByteArray(70 * 1024, 'z') + "\"}\n");
    file.write("{\"t\":6000,\"l\":\"error\",\"pid\":2,\"c\":\"B\",\"m\":\"kept\"}\n");
    // Has no closing quote, brace or newline, like a write that was cut off.
    file.write("{\"t\":7000,\"l\":\"info\",\"pid\":2,\"c\":\"B\",\"m\":\"half");
    file.close();
    // The limit is 2000 ms, so the entry at 1000 is too old; of the six lines only the one at 6000
    // remains.
    const QList<LogStore::Entry> entries = LogStore::readFiles(dir.path(), QDateTime::fromMSecsSinceEpoch(2000));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().message, QStringLiteral("kept"));
    EXPECT_EQ(entries.first().pid, 2);
}
