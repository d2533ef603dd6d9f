#include "App/BuildInfo.h"
#include "App/LumvexApp.h"
#include "Platform/CrashHandler.h"
#include "Services/DiagnosticsCollector.h"
#include "Services/LogStore.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Before anything can crash.
    CrashHandler::install(CrashHandler::defaultDirectory(), BuildInfo::appVersion().toStdString());
    LogStore::install();
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(BuildInfo::version());
    DiagnosticsCollector::shared().start();
    return LumvexApp::run(QApplication::arguments());
}
