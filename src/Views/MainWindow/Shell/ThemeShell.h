#pragma once

#include "App/Theme/ThemeKind.h"
#include "Views/MainWindow/Shell/ShellPanes.h"

#include <QWidget>

#include <QList>

#include <functional>

class AppState;
class MainWindowLayout;

// The chrome of one theme around the content panes. The content view makes
// a shell, hands it the window's panes with adopt() (the shell reparents
// them into its own layout), and on a theme switch makes the next shell,
// which adopts the same panes before the old shell is deleted.
class ThemeShell : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The look this shell draws.
    virtual ThemeKind kind() const = 0;
    virtual void adopt(const BuiltPanes& panes) = 0;
    // Tab or Shift+Tab from a control of the window outside the shell that
    // the walk takes in (the reveal notice).
    bool walkTab(bool next);

protected:
    // Shows or hides `widget` (when there is one) only where that changes it.
    static void setShown(QWidget* widget, bool shown);
    // Shows the one content pane the state asks for: the comparison covers
    // the viewer, the viewer the browser.
    static void showContentPanes(const BuiltPanes& panes, bool comparing, bool viewing);
    // Calls `schedule` whenever what every shell lays out may change: the
    // viewer, the comparison, the information panel, editing, and the
    // sidebar's visibility and width.
    void scheduleOnLayoutChanges(AppState& state, MainWindowLayout& layout, const std::function<void()>& schedule);

    // The shell's regions in reading order: the bars across the top, the
    // sidebar, the content column from its top down, the information panel,
    // a bottom row. Tab walks region after region, each one's controls in
    // the order of the window's focus chain, and wraps; Shift+Tab walks
    // back. Controls of the shell in no region come last (no regions: the
    // chain's order).
    virtual QList<QWidget*> tabRegions() const { return {}; }
    // Walks the regions. The window's chain alone cannot be put in this
    // order: setTabOrder moves neither a scroll area's viewport nor a pane
    // that hands its focus to a proxy, and either is a stop where it lies.
    bool focusNextPrevChild(bool next) override;

private:
    // What the walk takes in after the shell's own regions: the window's
    // children that float over the shell.
    QList<QWidget*> windowRegions() const;
};
