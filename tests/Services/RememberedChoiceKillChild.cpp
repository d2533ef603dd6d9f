// Test helper: makes the choices the sheets remember (a batch output folder,
// a compression codec and size) in the application's settings file, prints
// "chosen" once they are saved and waits to be killed.
//   lumvex_choice_kill_child SETTINGS_FILE FOLDER
#include "Models/VideoCompressModel.h"
#include "Services/ExportManager.h"
#include "Utilities/JsonSettingsFormat.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const std::unique_ptr<QSettings> settings = JsonSettingsFormat::open(QString::fromLocal8Bit(argv[1]));
    const QString folder = QString::fromLocal8Bit(argv[2]);
    // The application has stored settings before the user chooses anything
    // (the folder it opened at start-up), and that save has gone out.
    JsonSettingsFormat::setValue(*settings, QStringLiteral("lastFolderPath"), folder);
    QCoreApplication::processEvents();
    JsonSettingsFormat::waitForSaves();

    ExportManager::chooseOutputFolder(*settings, [&folder](const QString&) { return std::optional<QString>(folder); });
    VideoCompressModel model({}, *settings);
    VideoCompressor::Settings chosen = model.settings();
    chosen.codec = VideoCompressor::Codec::hevc;
    chosen.resolution = VideoCompressor::Resolution::p720;
    model.setSettings(chosen);
    // The saves go out on their own, without an orderly end; "chosen" once
    // they are in the file, so the parent never reads the file meanwhile.
    JsonSettingsFormat::waitForSaves();
    std::printf("chosen\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
