/*
 * Runs the batch helper as a separate process, kills it after a random wait and checks what is
 * left in the folder and the Trash. It does so for eight rounds with the originals kept and eight
 * with them replaced. The bytes of every source are recorded before the helper starts. The journal
 * is reconciled once the helper has ended and before the Trash is read, since that step may still
 * move files.
 */
#include "Editing/EditFixtures.h"
#include "Editing/FullSizeDecoder.h"
#include "Editing/ReplacementJournal.h"
#include "Platform/AtomicFileWriter.h"
#include "TempHome.h"
#include "TestSupport.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A batch killed at random moments never leaves a partial visible file and
// never loses a source: each is in place or, whole, in the Trash, and once
// the next start has settled what the kill left, never both.
class BatchKillTest : public ::testing::TestWithParam<const char*> {
protected:
    QTemporaryDir dir;
    TempHome home{dir.filePath(QStringLiteral("home"))};
};

TEST_P(BatchKillTest, EveryVisibleFileIsWholeAndEverySourceSurvives)
{
    const QString mode = QString::fromUtf8(GetParam());
    const QString folder = dir.filePath(QStringLiteral("photos"));
    // A fixed seed repeats the same waits on every run, though the step a kill hits still depends
    // on the machine's speed.
    QRandomGenerator random(20261213);
    for (int round = 0; round < 8; ++round) {
        QDir(folder).removeRecursively();
        // The rounds reuse the same pictures, and the Trash is searched by content. A source
        // trashed in an earlier round would otherwise be taken for one from this round.
        QDir(home.trash()).removeRecursively();
        QDir().mkpath(folder);
        QMap<QString, QByteArray> sources;
        for (int i = 0; i < 4; ++i) {
            for (const char* ext : {"png", "jpg"}) {
                // Gives png0.png, jpg0.jpg, png1.png and so on. The prefix keeps the JPEG made
                // from a PNG from clashing with a JPEG source.
                const QString p = folder + QStringLiteral("/%1%2.%3").arg(QLatin1String(ext)).arg(i).arg(QLatin1String(ext));
                EditFixtures::save(EditFixtures::markedPicture(300 + 10 * i, 200), p);
                sources.insert(p, TestSupport::readFile(p));
            }
        }
        QProcess child;
        child.start(QStringLiteral(BATCH_KILL_CHILD), {mode, folder});
        ASSERT_TRUE(child.waitForStarted());
        // Waits 40 to 399 ms.
        QThread::msleep(random.bounded(40, 400));
        // On Unix this is SIGKILL, so the helper gets no chance to clean up.
        child.kill();
        child.waitForFinished(10000);
        const std::string label = mode.toStdString() + " round " + std::to_string(round);

        ReplacementJournal::reconcile();
        // Collected by content, because a file may have another name in the Trash.
        QSet<QByteArray> trashed;
        for (const QString& name : home.trashedNames())
            trashed.insert(TestSupport::readFile(home.trashFiles() + QLatin1Char('/') + name));
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            if (name.startsWith(QLatin1Char('.'))) {
                EXPECT_TRUE(AtomicFileWriter::isOwnTemporaryName(name)) << label << ": " << name.toStdString();
                continue;
            }
            const auto decoded = FullSizeDecoder::decode(folder + QLatin1Char('/') + name);
            EXPECT_TRUE(std::holds_alternative<DecodedPicture>(decoded)) << label << ": partial " << name.toStdString();
        }
        for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
            // The bytes must match as well: a replaced JPEG leaves a new file at the same path,
            // and its source must then be in the Trash.
            const bool inPlace = QFileInfo::exists(it.key()) && TestSupport::readFile(it.key()) == it.value();
            EXPECT_TRUE(inPlace || trashed.contains(it.value())) << label << ": lost " << it.key().toStdString();
            EXPECT_FALSE(inPlace && trashed.contains(it.value()))
                << label << ": in the Trash but never replaced " << it.key().toStdString();
            if (mode == QLatin1String("keep")) {
                // When originals are kept, finding a source in the Trash isn't enough.
                EXPECT_TRUE(inPlace) << label;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, BatchKillTest, ::testing::Values("keep", "replace"));

} // namespace
