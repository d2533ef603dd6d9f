#pragma once

#include "App/Header/CommandBarModel.h"
#include "Views/Common/CoalescedCall.h"
#include "Views/Common/ThemedBar.h"
#include "Views/MainWindow/Header/DisplaySettingsPopover.h"

#include <QPointer>

class AddressBarView;
class AppState;
class ClayKey;
class ClayPrimaryKey;
class QAbstractButton;
class QMenu;
class QToolButton;
class SearchFieldView;

// The full-width bar across the top of the Clay window, 46 high, always
// keeping 62 free at its leading end for the window buttons. While browsing
// it carries the navigation keys, the address bar and the search field in
// sunken capsules, the view-mode well, "更多", the information-panel and
// display-settings keys and the violet 批处理 key; while viewing or comparing
// the "返回" key and, while viewing, the information-panel key. Its empty
// parts move the window.
class ClayTopBar : public ThemedBar {
    Q_OBJECT
public:
    static constexpr int barHeight = 46;
    static constexpr int buttonsRoom = 62;
    static constexpr int spacing = 7;
    static constexpr int trailingPadding = 12;
    static constexpr int keyHeight = 28;
    static constexpr int addressMinWidth = 60;
    static constexpr int searchMinWidth = 100;
    static constexpr int searchIdealWidth = 160;
    static constexpr int searchMaxWidth = 170;

    ClayTopBar(const DisplaySettingsPopover::Environment& environment, CommandBarModel::Panes panes,
               const CommandBarModel& commands, QWidget* parent = nullptr);
    ~ClayTopBar() override;

    void setBrowsing(bool browsing);
    bool isBrowsing() const { return m_browsing; }

    const QList<ClayKey*>& navigationKeys() const { return m_navigation; }
    AddressBarView* addressBar() const { return m_address; }
    SearchFieldView* searchField() const { return m_search; }
    const QList<QAbstractButton*>& modeSegments() const { return m_modes; }
    QToolButton* moreButton() const { return m_more; }
    // The "更多" menu as it would open now.
    QMenu* moreMenu();
    ClayKey* infoKey() const { return m_info; }
    ClayKey* gearKey() const { return m_gear; }
    ClayPrimaryKey* primaryKey() const { return m_primary; }
    ClayKey* backKey() const { return m_back; }
    ClayKey* viewerInfoKey() const { return m_viewerInfo; }
    QWidget* openPopover() const { return m_popover; }

    void refreshNow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void relayout() override;
    void fillMoreMenu();
    QString backTitle() const;

    DisplaySettingsPopover::Environment m_env;
    CommandBarModel::Panes m_panes;
    CommandBarModel m_commands;
    AppState& m_state;
    bool m_browsing = true;
    bool m_keysBehind = false;
    CoalescedCall m_refresh{this, [this] { refreshNow(); }};

    QList<ClayKey*> m_navigation;
    QWidget* m_addressWell = nullptr;
    AddressBarView* m_address = nullptr;
    QWidget* m_searchWell = nullptr;
    SearchFieldView* m_search = nullptr;
    QWidget* m_modeWell = nullptr;
    QList<QAbstractButton*> m_modes;
    QToolButton* m_more = nullptr;
    QMenu* m_moreMenu = nullptr;
    ClayKey* m_info = nullptr;
    ClayKey* m_gear = nullptr;
    ClayPrimaryKey* m_primary = nullptr;
    ClayKey* m_back = nullptr;
    ClayKey* m_viewerInfo = nullptr;
    QPointer<DisplaySettingsPopover> m_popover;
};
