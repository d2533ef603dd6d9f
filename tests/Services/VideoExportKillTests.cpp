#include "Platform/AtomicFileWriter.h"
#include "Services/VideoFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QProcess>

using namespace TestSupport;

// Killed part-way through an export, the app leaves the source as it was
// and nothing under a real name: only its hidden temporary, which a later
// sweep removes.
TEST_F(VideoFixture, KilledMidExportLeavesNoPartialCopy)
{
    // Long enough that the exporting thread looks at its progress many times
    // part-way; the same clip as the cancel test's, made once.
    const QString clip = sharedClip(QStringLiteral("longer.mp4"),
                                    {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("testsrc=size=64x64:rate=25:duration=200"), QStringLiteral("-c:v"),
                                     QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast")});
    const QByteArray bytes = readFile(clip);
    QProcess child;
    child.start(QStringLiteral(VIDEO_KILL_CHILD), {clip});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForReadyRead(20000));
    ASSERT_EQ(child.readLine().trimmed(), QByteArray("held"));
    const auto entries = [&] {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const auto temporaries = [&] {
        int n = 0;
        for (const QString& name : entries())
            n += AtomicFileWriter::isOwnTemporaryName(name) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(temporaries(), 1); // the copy in progress
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(readFile(clip), bytes);
    for (const QString& name : entries())
        EXPECT_TRUE(name == QLatin1String("longer.mp4") || AtomicFileWriter::isOwnTemporaryName(name)) << name.toStdString();
    EXPECT_LE(temporaries(), 1);
}
