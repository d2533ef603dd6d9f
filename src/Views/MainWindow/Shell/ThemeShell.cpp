#include "Views/MainWindow/Shell/ThemeShell.h"

void ThemeShell::setShown(QWidget* widget, bool shown)
{
    if (widget && widget->isVisibleTo(widget->parentWidget()) != shown)
        widget->setVisible(shown);
}

void ThemeShell::showContentPanes(const BuiltPanes& panes, bool comparing, bool viewing)
{
    setShown(panes.compare, comparing);
    setShown(panes.viewer, viewing && !comparing);
    setShown(panes.browser, !comparing && !viewing);
}
