#include "App/LumvexApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(LUMVEX_VERSION));
    return LumvexApp::run(QApplication::arguments());
}
