#include "Views/MainWindow.h"

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Lumvex"));
    setMinimumSize(1040, 640);
}
