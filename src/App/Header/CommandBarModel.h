#pragma once

#include "App/Shell/MenuCommands.h"
#include "App/State/AppState.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>


// One item of the Classic header's command bar.
struct CommandBarItem {
    enum class Kind { Button, Separator, Menu, FlexibleSpace };
    Kind kind = Kind::Button;
    QString id;
    QString title;              // empty: the symbol alone
    QString symbol;
    QString toolTip;            // what the user sees: its own, else the title
    bool enabled = true;
    QList<MenuEntry> menu;      // Kind::Menu: the entries it drops down
};

// The command bar as data: sixteen items with their titles, symbols,
// tooltips and enabling, read from the state object on every call. The sort
// menu is the 显示 menu's own sort entries, so the two never disagree. An
// item whose view or sheet does not exist yet is disabled, never a silent
// no-op.
class CommandBarModel {
public:
    // The panes this build has beyond the menus' features (viewer and sheets
    // come from MenuCommands::features()).
    struct Panes {
        bool infoPanel = false;
        bool grid = false;
        bool list = false;
        bool details = false;
    };

    CommandBarModel(AppState& state, const MenuCommands& menus, Panes panes);

    QList<CommandBarItem> items() const;
    // One button of items() by id ("open", "rename", "batch"...), for a
    // view that shows a few of them its own way (a floating dock).
    std::optional<CommandBarItem> item(const QString& id) const;

    // The entries of a header's "更多" menu: open a folder; paste and new
    // folder; batch and video compression (titled by whether anything is
    // selected, enabled by their targets); in the grid the icon size steps.
    // Each action checks its rule again when it runs.
    QList<MenuEntry> moreMenu() const;

    // Runs a button's command when it is enabled now (its rule is checked
    // again at the click); false otherwise. The gear ("displaySettings")
    // opens the popover, which is the view's own.
    bool trigger(const QString& id) const;

    static constexpr double iconSizeStep = 30;

    // The symbol of the "查看" button while `mode` is shown.
    static QString viewModeSymbol(AppState::ViewMode mode);
    // The trash button's tooltip, naming its key as the menu does.
    static QString trashToolTip();

private:
    QList<MenuEntry> viewMenu() const;
    bool isEnabled(const QString& id) const;

    AppState& m_state;
    const MenuCommands& m_menus;
    Panes m_panes;
};
