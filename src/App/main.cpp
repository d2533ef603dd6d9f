#include "App/SettingsManager.h"
#include "Views/Appearance.h"
#include "Views/MainWindow.h"

#include <QApplication>

#include "Utilities/VipsRuntime.h"

#include <vips/vips.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumvex"));
    QApplication::setOrganizationName(QStringLiteral("Lumvex"));
    QApplication::setApplicationVersion(QStringLiteral(LUMVEX_VERSION));

    if (!VipsRuntime::ensureInitialized())
        return 1;

    Appearance::install(SettingsManager::shared());

    MainWindow window;
    window.show();
    const int status = QApplication::exec();
    vips_shutdown();
    return status;
}
