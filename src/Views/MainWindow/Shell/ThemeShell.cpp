#include "Views/MainWindow/Shell/ThemeShell.h"

#include "App/Shell/MainWindowLayout.h"
#include "App/State/AppState.h"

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

void ThemeShell::scheduleOnLayoutChanges(AppState& state, MainWindowLayout& layout,
                                         const std::function<void()>& schedule)
{
    for (auto signal : {&AppState::viewerImageChanged, &AppState::compareImagesChanged,
                        &AppState::isInfoPanelVisibleChanged, &AppState::isEditingImageChanged})
        connect(&state, signal, this, schedule);
    connect(&layout, &MainWindowLayout::isSidebarVisibleChanged, this, schedule);
    connect(&layout, &MainWindowLayout::sidebarWidthChanged, this, schedule);
}
