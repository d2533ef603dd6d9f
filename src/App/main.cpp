#include "App/ExternalOpenRouter.h"
#include "App/SettingsManager.h"
#include "Platform/SingleInstance.h"
#include "Views/Appearance.h"
#include "Views/MainWindow.h"

#include <QApplication>
#include <QDir>

#include "Utilities/VipsRuntime.h"

#include <vips/vips.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumvex"));
    QApplication::setOrganizationName(QStringLiteral("Lumvex"));
    QApplication::setApplicationVersion(QStringLiteral(LUMVEX_VERSION));

    // Files and folders given on the command line (a desktop entry's %F).
    const QStringList paths =
        ExternalOpenRouter::pathsFromArguments(QApplication::arguments().mid(1), QDir::currentPath());
    SingleInstance instance(SingleInstance::defaultServerName());
    if (!instance.listen() && SingleInstance::sendToRunning(instance.serverName(), paths))
        return 0;

    if (!VipsRuntime::ensureInitialized())
        return 1;

    Appearance::install(SettingsManager::shared());

    MainWindow window;
    QObject::connect(&instance, &SingleInstance::pathsReceived, &window, [&window](const QStringList& received) {
        window.raise();
        window.activateWindow();
        if (!received.isEmpty())
            ExternalOpenRouter::shared().open(received);
    });
    if (!paths.isEmpty())
        ExternalOpenRouter::shared().open(paths);
    window.show();
    const int status = QApplication::exec();
    vips_shutdown();
    return status;
}
