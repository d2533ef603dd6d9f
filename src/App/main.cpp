#include "App/Settings/BuildInfo.h"
#include "App/LumvexApp.h"
#include "App/Settings/RelaunchArguments.h"
#include "Platform/CrashHandler.h"
#include "Services/DiagnosticsCollector.h"
#include "Services/LogStore.h"

#include <QApplication>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    // Before anything can crash.
    CrashHandler::install(CrashHandler::defaultDirectory(), BuildInfo::appVersion().toStdString());
    LogStore::install();
    // A relaunch starts the executable this process started from, with the
    // toolkit options it was given.
    const std::string executable = RelaunchArguments::executablePath();
    QStringList original;
    for (int i = 0; i < argc; ++i)
        original << QString::fromLocal8Bit(argv[i]);

    int status = 0;
    QStringList relaunchArguments;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationVersion(BuildInfo::version());
        // The installed desktop entry: the launcher's name and icon.
        QApplication::setDesktopFileName(QStringLiteral("lumvex"));
        // The collector starts after the window's first paint (LumvexApp::run).
        status = LumvexApp::run(QApplication::arguments());
        DiagnosticsCollector::shared().waitForDone();
        if (LumvexApp::relaunchRequested())
            relaunchArguments = RelaunchArguments::forRelaunch(original, QApplication::arguments());
    }
    if (relaunchArguments.isEmpty())
        return status;
    // Everything is torn down and the single-instance socket is closed: the
    // new image finds no old Lumvex to hand over to.
    const int error = RelaunchArguments::exec(executable, relaunchArguments);
    std::fprintf(stderr, "lumvex: relaunch failed (%d)\n", error);
    return 1;
}
