#include "Models/VideoCompressModel.h"
#include "Services/ExportManager.h"
#include "TestSupport.h"
#include "Utilities/JsonSettingsFormat.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A folder and a codec chosen in a process that is then killed are in the
// settings file the next process reads: they are written while it runs, not
// kept for an orderly end that never comes.
TEST(RememberedChoiceKill, AChoiceMadeJustBeforeAKillIsRemembered)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("config/settings.json"));
    const QString folder = dir.filePath(QStringLiteral("结果"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QProcess child;
    child.start(QStringLiteral(CHOICE_KILL_CHILD), {file, folder});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    while (!said.contains("chosen") && child.waitForReadyRead(60000))
        said += child.readAllStandardOutput();
    ASSERT_TRUE(said.contains("chosen")) << child.readAllStandardError().constData();
    // Read only once the child is gone: a settings object made here while
    // the child saves could write its own view of the file over the child's.
    child.kill();
    child.waitForFinished(10000);

    const std::unique_ptr<QSettings> settings = JsonSettingsFormat::open(file);
    EXPECT_EQ(ExportManager::lastOutputFolder(*settings).value_or(QString()).toStdString(), folder.toStdString());
    VideoCompressModel model({}, *settings);
    EXPECT_EQ(model.settings().codec, VideoCompressor::Codec::hevc);
    EXPECT_EQ(model.settings().resolution, VideoCompressor::Resolution::p720);
}
