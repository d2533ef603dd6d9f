#pragma once

#include "App/Header/CommandBarModel.h"
#include "Views/Common/CoalescedCall.h"
#include "Views/MainWindow/Header/DisplaySettingsPopover.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class CommandButton;
class QMenu;

// The command row of the Classic header: file commands, batch entries, the
// sort and view menus, the information toggle and the gear. Items, enabling
// and tooltips come from CommandBarModel; the row refreshes once per turn
// after any change of the state and sets only what differs.
class CommandBarView : public QWidget {
    Q_OBJECT
public:
    CommandBarView(const DisplaySettingsPopover::Environment& environment, CommandBarModel::Panes panes,
                   QWidget* parent = nullptr);

    CommandButton* button(const QString& id) const { return m_buttons.value(id); }
    DisplaySettingsPopover* popover() const { return m_popover; }
    // The sort or view menu or the panel the bar has open, if any.
    QWidget* openPopup() const;
    // Builds the drop-down of the sort or view menu as it is now.
    QMenu* makeMenu(const QString& id, QWidget* parent) const;
    void toggleDisplaySettings();
    // Recomputes enabling, tooltips and symbols now.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private Q_SLOTS:
    void scheduleRefresh();

private:
    void openMenu(const QString& id);

    DisplaySettingsPopover::Environment m_env;
    CommandBarModel m_model;
    QHash<QString, CommandButton*> m_buttons;
    QPointer<DisplaySettingsPopover> m_popover;
    QPointer<QMenu> m_menu;
    CoalescedCall m_refresh{this, [this] { refresh(); }};
    bool m_wordsBehind = false;
};
