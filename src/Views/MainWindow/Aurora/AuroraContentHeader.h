#pragma once

#include "Views/MainWindow/Header/ThemedContentHeader.h"

class QAbstractButton;
class QMenu;
class RoundIconButton;

// The Aurora header while browsing, on the content panel: a controls row
// (back, forward, up, refresh, the plain address bar, the capsule search
// field, the view-mode well, "更多", the information panel's toggle and the
// display settings), the large title, the statistics line and the sort
// chips. Its empty parts move the window. The address bar gives up width
// first (down to 60); only then does the search field narrow (180 → 100).
class AuroraContentHeader : public ThemedContentHeader {
    Q_OBJECT
public:
    static constexpr int sidePadding = 16;
    static constexpr int controlHeight = 26;
    static constexpr int addressMinWidth = 60;
    static constexpr int searchMinWidth = 100;
    static constexpr int searchMaxWidth = 180;

    AuroraContentHeader(const DisplaySettingsPopover::Environment& environment, CommandBarModel::Panes panes,
                        QWidget* parent = nullptr);
    ~AuroraContentHeader() override;

    // back, forward, up, refresh
    RoundIconButton* navigationButton(int index) const { return m_navigation.value(index); }
    RoundIconButton* moreButton() const { return m_more; }
    RoundIconButton* infoToggle() const { return m_info; }
    RoundIconButton* settingsButton() const { return m_gear; }
    // The view-mode segments (grid, list, details) and the sort chips in order.
    QList<QAbstractButton*> modeSegments() const { return m_modes; }
    QList<QAbstractButton*> sortChips() const { return m_chips; }
    // The "更多" menu as it would open now.
    QMenu* makeMoreMenu(QWidget* parent) const;
    QWidget* openPopup() const;

    int heightForWidth(int width) const override;
    void refreshNow() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout() override;
    void showMoreMenu();
    int titleHeight() const;
    int statsHeight() const;
    int chipHeight() const;

    CommandBarModel m_commands;
    QList<RoundIconButton*> m_navigation;
    QWidget* m_modeWell = nullptr;
    QList<QAbstractButton*> m_modes;
    RoundIconButton* m_more = nullptr;
    RoundIconButton* m_info = nullptr;
    RoundIconButton* m_gear = nullptr;
    QList<QAbstractButton*> m_chips;
    QPointer<QMenu> m_menu;
};
