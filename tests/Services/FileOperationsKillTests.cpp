#include "Services/FileOperationsFixture.h"

#include "Platform/AtomicFileWriter.h"
#include "Platform/PosixFile.h"
#include "Platform/StaleTemporaries.h"

#include <QDateTime>
#include <QDirIterator>
#include <QMap>
#include <QProcess>
#include <QThread>

#include <algorithm>

namespace {

// Every file of an item by its path inside it ("" for a file itself).
QMap<QString, QByteArray> contents(const QString& item)
{
    QMap<QString, QByteArray> out;
    if (!QFileInfo(item).isDir()) {
        out.insert(QString(), TestSupport::readFile(item));
        return out;
    }
    QDirIterator it(item, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        out.insert(p.mid(item.size()), QFileInfo(p).isDir() ? QByteArray("<folder>") : TestSupport::readFile(p));
    }
    return out;
}

// Bytes that differ everywhere, so a chunk out of place shows.
QByteArray pattern(qsizetype size, int seed)
{
    static QByteArray noise = [] {
        QByteArray bytes((34 << 20) + 64, Qt::Uninitialized);
        quint64 x = 88172645463325252ull;
        for (qsizetype i = 0; i + 8 <= bytes.size(); i += 8) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            memcpy(bytes.data() + i, &x, 8);
        }
        return bytes;
    }();
    return noise.mid(seed, size);
}

// Where the helper process is killed: at the first progress report with at
// least `fraction` of the bytes, while it waits there (`delayMs` < 0), or
// that long after it was let go on. A fraction above 1 lets it finish.
struct KillPoint {
    const char* what;
    double fraction;
    int delayMs;
};

const KillPoint kKillPoints[] = {
    {"at the first chunk", 0.0, -1},
    {"half-way", 0.5, -1},
    {"after the last chunk, before the flush and rename", 1.0, -1},
    {"during the flush or rename", 1.0, 0},
    {"a little later", 1.0, 3},
    {"later still", 1.0, 15},
    {"never", 2.0, -1},
};

class TransferKillTest : public FileOperationsTest {
protected:
    // Runs the helper and kills it at `point`; true when it was killed.
    bool runAndKill(const QString& mode, const QString& source, const QString& folder, qint64 total,
                    const KillPoint& point)
    {
        QProcess child;
        child.start(QStringLiteral(TRANSFER_KILL_CHILD), {mode, source, folder});
        EXPECT_TRUE(child.waitForStarted());
        bool killed = false;
        while (!killed && child.state() != QProcess::NotRunning) {
            if (!child.canReadLine() && !child.waitForReadyRead(10000))
                break;
            while (!killed && child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                if (line.startsWith("done"))
                    break;
                const qint64 bytes = line.toLongLong();
                if (bytes >= point.fraction * double(total) && point.fraction <= 1.0) {
                    if (point.delayMs < 0)
                        expectScanKeepsTheLiveCopy(folder);
                    if (point.delayMs >= 0) {
                        child.write("g");
                        child.waitForBytesWritten();
                        QThread::msleep(point.delayMs);
                    }
                    child.kill(); // SIGKILL
                    killed = true;
                } else {
                    child.write("g");
                    child.waitForBytesWritten();
                }
            }
        }
        child.waitForFinished(10000);
        if (!killed) {
            EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        }
        return killed;
    }

    // The helper waits inside its copy: its temporary is held, so a scan of
    // the folder keeps it however old it looks.
    void expectScanKeepsTheLiveCopy(const QString& folder)
    {
        const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const qsizetype temporaries = std::count_if(names.cbegin(), names.cend(), AtomicFileWriter::isOwnTemporaryName);
        EXPECT_EQ(temporaries, 1);
        const double muchLater = double(QDateTime::currentSecsSinceEpoch()) + 2 * StaleTemporaries::kMaxAgeSeconds;
        EXPECT_EQ(StaleTemporaries::remove(folder, names, muchLater), 0);
        EXPECT_EQ(StaleTemporaries::sweep({folder}, muchLater), 0);
    }

    // After any kill: under the final name nothing or the whole item; the
    // source intact (or, for a finished move, in the Trash with its copy
    // whole); besides that at most one of our own temporaries.
    void checkAfterKill(bool move, const QString& source, const QString& folder,
                        const QMap<QString, QByteArray>& original, const KillPoint& point, bool killed)
    {
        const std::string label = std::string(move ? "move " : "copy ") + PosixFile::nameOf(source).toStdString()
            + ", killed " + point.what;
        const QString name = PosixFile::nameOf(source);
        const QString final = folder + QLatin1Char('/') + name;
        int temporaries = 0;
        for (const QString& entry : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (AtomicFileWriter::isOwnTemporaryName(entry))
                ++temporaries;
            else
                EXPECT_TRUE(entry == name || entry.startsWith(QStringLiteral(".Trash-"))) << label << ": " << entry.toStdString();
        }
        EXPECT_LE(temporaries, 1) << label;
        const bool placed = exists(final);
        if (placed) {
            EXPECT_TRUE(contents(final) == original) << label << ": a partial item under the final name";
        }
        if (exists(source)) {
            EXPECT_TRUE(contents(source) == original) << label << ": source changed";
        } else {
            EXPECT_TRUE(move && placed) << label << ": source gone without a whole copy";
            const QString trashed = homeTrash() + QStringLiteral("/files/") + name;
            EXPECT_TRUE(contents(trashed) == original) << label << ": source not whole in the Trash";
        }
        if (point.fraction <= 1.0 && point.delayMs < 0) {
            // Killed while copying: the name was never taken, our temporary is all there is.
            EXPECT_TRUE(killed) << label;
            EXPECT_FALSE(placed) << label;
            EXPECT_EQ(temporaries, 1) << label;
        }
        // No live process holds what a kill left: the next scan takes it at
        // once, and only it.
        const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const double now = double(QDateTime::currentSecsSinceEpoch());
        EXPECT_EQ(StaleTemporaries::remove(folder, names, now), temporaries) << label;
        if (placed) {
            EXPECT_TRUE(contents(final) == original) << label;
        }
        if (!killed) {
            EXPECT_TRUE(placed) << label;
            EXPECT_EQ(temporaries, 0) << label;
            EXPECT_EQ(exists(source), !move) << label;
        }
    }

    void runAll(bool move, const QString& folder)
    {
        struct Item {
            QString source;
            std::function<void()> make;
            qint64 total;
        };
        // A file of three copy chunks, and a tree of many small files.
        const QString file = path(QStringLiteral("src/video.mov"));
        const QString tree = path(QStringLiteral("src/shoot"));
        const std::vector<Item> items{
            {file, [&] { TestSupport::writeFile(file, pattern(34 << 20, 1)); }, 34 << 20},
            {tree,
             [&] {
                 for (int i = 0; i < 36; ++i)
                     TestSupport::writeFile(tree + QStringLiteral("/d%1/IMG_%2.jpg").arg(i % 3).arg(i),
                                            pattern((64 << 10) + i, i));
                 mkdir(QStringLiteral("src/shoot/empty"));
             },
             36 * (64 << 10) + 35 * 36 / 2},
        };
        for (const Item& item : items) {
            for (const KillPoint& point : kKillPoints) {
                PosixFile::removeTree(item.source);
                PosixFile::removeTree(homeTrash());
                for (const QString& entry : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                    PosixFile::removeTree(folder + QLatin1Char('/') + entry);
                item.make();
                // Photos are old; their copies must not look like old temporaries.
                TestSupport::setModificationTime(item.source, 1'500'000'000);
                const auto original = contents(item.source);
                const bool killed = runAndKill(move ? QStringLiteral("move") : QStringLiteral("copy"), item.source,
                                               folder, item.total, point);
                checkAfterKill(move, item.source, folder, original, point, killed);
            }
        }
    }
};

} // namespace

TEST_F(TransferKillTest, KilledCopyLeavesNothingPartialUnderTheFinalName)
{
    runAll(false, mkdir(QStringLiteral("dst")));
}

TEST_F(TransferKillTest, KilledMoveAcrossVolumesKeepsTheSourceUntilTheCopyIsPlaced)
{
    TmpfsMount volume(path(QStringLiteral("usb")), "size=128m");
    REQUIRE_TMPFS(volume);
    runAll(true, volume.path());
}

TEST_F(TransferKillTest, KilledReplaceKeepsTheReplacedItemUntilTheCopyIsWhole)
{
    const QString folder = mkdir(QStringLiteral("dst"));
    const QString source = write(QStringLiteral("src/video.mov"), pattern(34 << 20, 7));
    const QString existing = folder + QStringLiteral("/video.mov");
    const QString trashed = homeTrash() + QStringLiteral("/files/video.mov");
    for (const KillPoint& point : kKillPoints) {
        PosixFile::removeTree(homeTrash());
        PosixFile::removeTree(folder);
        write(QStringLiteral("dst/video.mov"), "the old one");
        const bool killed = runAndKill(QStringLiteral("replace"), source, folder, 34 << 20, point);
        const std::string label = std::string("replace killed ") + point.what;
        EXPECT_EQ(read(source).size(), 34 << 20) << label;
        // Under the name: the old item; or, once the copy is whole, the old
        // one in the Trash and the new one in place (or about to be).
        if (read(existing) == "the old one") {
            EXPECT_FALSE(exists(trashed)) << label;
        } else {
            EXPECT_EQ(read(trashed), "the old one") << label;
            if (exists(existing)) {
                EXPECT_EQ(read(existing), read(source)) << label;
            }
        }
        if (point.fraction <= 1.0 && point.delayMs < 0) {
            EXPECT_EQ(read(existing), "the old one") << label;
        }
        if (!killed) {
            EXPECT_EQ(read(trashed), "the old one") << label;
        }
    }
}
