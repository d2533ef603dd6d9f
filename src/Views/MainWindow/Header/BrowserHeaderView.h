#pragma once

#include "App/Header/CommandBarModel.h"
#include "Views/MainWindow/Header/DisplaySettingsPopover.h"
#include "Views/Common/CoalescedCall.h"
#include "Views/MainWindow/Shell/ShellPanes.h"

#include <QWidget>

class AddressBarView;
class CommandBarView;
class HeaderIconButton;
class SearchFieldView;

// The Classic header while browsing: back, forward, up and refresh, the
// address bar and the search field on one row, the command bar below, each
// row closed by a divider.
class BrowserHeaderView : public QWidget {
    Q_OBJECT
public:
    static constexpr int searchWidth = 220;

    BrowserHeaderView(const DisplaySettingsPopover::Environment& environment, CommandBarModel::Panes panes,
                      QWidget* parent = nullptr);

    // The header pane of a main window: it reads the window's menu commands,
    // settings store and the panes and themes the window has.
    static ShellPanes::PaneFactory paneFactory();

    AddressBarView* addressBar() const { return m_address; }
    SearchFieldView* searchField() const { return m_search; }
    CommandBarView* commandBar() const { return m_commands; }
    // back, forward, up, refresh
    HeaderIconButton* navigationButton(int index) const { return m_navigation.value(index); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppState& m_state;
    AddressBarView* m_address = nullptr;
    SearchFieldView* m_search = nullptr;
    CommandBarView* m_commands = nullptr;
    QList<HeaderIconButton*> m_navigation;
    CoalescedCall m_refresh{this, [this] { refresh(); }};
};
