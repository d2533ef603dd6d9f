#include "Platform/AtomicFileWriter.h"
#include "Services/VideoFixture.h"
#include "Services/VideoProbe.h"
#include "TestSupport.h"

#include <QDir>
#include <QProcess>

using namespace TestSupport;

// Killed at any moment of a compression, the app leaves the source as it
// was and no file under a "-压缩" name unless that file is whole: at most
// its hidden temporary, which a later sweep removes.
TEST_F(VideoFixture, KilledCompressionLeavesNoPartialOutput)
{
    const QString clip = sharedClip(QStringLiteral("ten.mp4"),
                                    {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("testsrc=size=320x240:rate=25:duration=10"), QStringLiteral("-f"),
                                     QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("sine=frequency=440:duration=10"), QStringLiteral("-c:v"),
                                     QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                                     QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
                                     QStringLiteral("aac"), QStringLiteral("-f"), QStringLiteral("mp4")});
    const QByteArray bytes = readFile(clip);
    const QString output = file(QStringLiteral("ten-压缩.mp4"));
    // Before any frame, early, late, and just as the last frames go in.
    for (const double at : {0.0, 0.2, 0.7, 0.96}) {
        QProcess child;
        child.start(QStringLiteral(COMPRESS_KILL_CHILD), {clip});
        ASSERT_TRUE(child.waitForStarted());
        bool reached = at == 0.0;
        while (!reached && child.state() == QProcess::Running) {
            if (!child.canReadLine() && !child.waitForReadyRead(20000))
                break;
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                if (line.startsWith("p ") && line.mid(2).toDouble() >= at)
                    reached = true;
                if (line.startsWith("done"))
                    reached = true;
            }
        }
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_EQ(readFile(clip), bytes) << at;
        for (const QString& name :
             QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (name == QLatin1String("ten.mp4") || AtomicFileWriter::isOwnTemporaryName(name))
                continue;
            // Only a whole output carries the name.
            EXPECT_EQ(file(name), output) << name.toStdString();
            const VideoProbe probe = VideoProbe::of(file(name));
            EXPECT_EQ(probe.lumas.size(), 250) << at;
            EXPECT_NEAR(probe.duration, 10.0, 0.1) << at;
            QFile::remove(file(name));
        }
        // The temporaries a kill leaves behind.
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            if (AtomicFileWriter::isOwnTemporaryName(name))
                QFile::remove(file(name));
        }
    }
}
