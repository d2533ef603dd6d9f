#include "App/LumvexApp.h"
#include "Platform/CrashHandler.h"
#include "Services/DiagnosticsCollector.h"
#include "Services/LogStore.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Before anything can crash.
    CrashHandler::install(CrashHandler::defaultDirectory(), LUMVEX_VERSION);
    LogStore::install();
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(LUMVEX_VERSION));
    DiagnosticsCollector::shared().start();
    return LumvexApp::run(QApplication::arguments());
}
