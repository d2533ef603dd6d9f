#include "Views/MainWindow/Shell/ThemeShell.h"

void ThemeShell::setShown(QWidget* widget, bool shown)
{
    if (widget && widget->isVisibleTo(widget->parentWidget()) != shown)
        widget->setVisible(shown);
}
