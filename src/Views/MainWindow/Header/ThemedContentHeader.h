#pragma once

#include "App/Header/BrowsingSummary.h"
#include "App/Header/CommandBarModel.h"
#include "App/Header/NavigationCommand.h"
#include "Views/Common/CoalescedCall.h"
#include "Views/Common/ThemedBar.h"
#include "Views/MainWindow/Header/DisplaySettingsPopover.h"

#include <QPointer>

class AddressBarView;
class SearchFieldView;

// What the themed headers shown while browsing share: the address bar and
// the search field, the folder's title and statistics, the navigation keys'
// enabling, the display settings and the room kept before the controls row
// for the window buttons.
class ThemedContentHeader : public ThemedBar {
    Q_OBJECT
public:
    ~ThemedContentHeader() override;

    // Extra room before the controls row only (the window buttons' 62).
    void setLeadingInset(int inset);
    int leadingInset() const { return m_leadingInset; }

    AddressBarView* addressBar() const { return m_address; }
    SearchFieldView* searchField() const { return m_search; }
    QString titleText() const { return m_title; }
    QString statsText() const { return m_stats; }

    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;
    virtual void refreshNow() = 0;

protected:
    ThemedContentHeader(const DisplaySettingsPopover::Environment& environment, CommandBarModel::Panes panes,
                        QWidget* parent);

    // The address bar and the search field, made where the subclass's
    // order of keys puts them.
    void makeFields();
    // Takes the summary's title and statistics; whether either changed.
    bool takeSummary();
    void toggleDisplaySettings(QWidget* anchor);
    void toggleInfoPanel();
    QString infoPanelHelp() const;

    template <typename Button>
    void enableNavigation(const QList<Button*>& buttons) const
    {
        const QList<NavigationCommand> commands = NavigationCommand::all();
        for (int i = 0; i < buttons.size() && i < commands.size(); ++i) {
            const bool enabled = commands[i].isEnabled(m_state);
            if (buttons[i]->isEnabled() != enabled)
                buttons[i]->setEnabled(enabled);
        }
    }

    DisplaySettingsPopover::Environment m_env;
    CommandBarModel::Panes m_panes;
    AppState& m_state;
    BrowsingSummary m_summary;
    AddressBarView* m_address = nullptr;
    SearchFieldView* m_search = nullptr;
    QString m_title;
    QString m_stats;
    QPointer<DisplaySettingsPopover> m_popover;
    CoalescedCall m_refresh{this, [this] { refreshNow(); }};

private:
    int m_leadingInset = 0;
};
