#pragma once

#include "Views/MainWindow/Header/ThemedContentHeader.h"

class PopActionRow;
class PopMenuButton;
class PopRoundButton;
class PopStarSticker;
class QMenu;

// The Pop header while browsing, on the cream ground: back, forward, up
// and refresh, the plain address bar and the ink-outlined capsule search
// field; the big black title (30 px, elided in the middle) over the
// statistics line, with the orange count star overhanging the row, and the
// sort and view menus, the information panel's toggle and the display
// settings; then the action row. The address bar gives up width first
// (down to 60), then the search field (180 → 100). Its empty parts move
// the window.
class PopContentHeader : public ThemedContentHeader {
    Q_OBJECT
public:
    static constexpr int sidePadding = 18;
    static constexpr int topPadding = 12;
    static constexpr int bottomPadding = 6;
    static constexpr int navDiameter = 26;
    static constexpr int roundDiameter = 30;
    static constexpr int addressMinWidth = 60;
    static constexpr int searchMinWidth = 100;
    static constexpr int searchIdealWidth = 180;
    static constexpr int titleRowGap = 14;
    static constexpr int actionRowGap = 12;
    static constexpr int starSlotHeight = 50;
    static constexpr qreal titlePixels = 30;
    static constexpr qreal statsPixels = 11.5;

    PopContentHeader(const DisplaySettingsPopover::Environment& environment, CommandBarModel::Panes panes,
                     QWidget* parent = nullptr);
    ~PopContentHeader() override;

    // back, forward, up, refresh
    PopRoundButton* navigationButton(int index) const { return m_navigation.value(index); }
    PopMenuButton* sortButton() const { return m_sort; }
    PopMenuButton* viewButton() const { return m_view; }
    PopRoundButton* infoToggle() const { return m_info; }
    PopRoundButton* settingsButton() const { return m_gear; }
    PopStarSticker* star() const { return m_star; }
    PopActionRow* actionRow() const { return m_actions; }
    // The title as drawn (elided in the middle) and where.
    QString shownTitle() const;
    QRect titleRect() const { return m_titleRect; }
    // Where the row-2 slot of the star lies (the star overhangs it by 6).
    QRect starSlot() const { return m_starSlot; }
    QMenu* sortMenu() const { return m_sortMenu; }
    QMenu* viewMenu() const { return m_viewMenu; }
    // Fills the menus as they would open now.
    void fillSortMenu();
    void fillViewMenu();
    QWidget* openPopup() const { return m_popover; }

    int heightForWidth(int width) const override;
    void refreshNow() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void relayout() override;
    QFont titleFont() const;
    QFont statsFont() const;
    int titleRowHeight() const;

    QList<PopRoundButton*> m_navigation;
    QWidget* m_searchOutline = nullptr;
    PopStarSticker* m_star = nullptr;
    PopMenuButton* m_sort = nullptr;
    PopMenuButton* m_view = nullptr;
    QMenu* m_sortMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    PopRoundButton* m_info = nullptr;
    PopRoundButton* m_gear = nullptr;
    PopActionRow* m_actions = nullptr;
    QRect m_titleRect;
    QRect m_statsRect;
    QRect m_starSlot;
};
