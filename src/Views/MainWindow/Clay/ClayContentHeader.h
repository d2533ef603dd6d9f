#pragma once

#include "App/Header/BrowsingSummary.h"
#include "App/Header/CommandBarModel.h"
#include "Views/Common/CoalescedCall.h"
#include "Views/Common/ThemedBar.h"

class AppState;
class ClayKey;
class MenuCommands;
class QMenu;
class QToolButton;

// The band at the top of the Clay content column while browsing: the title
// in large type over the statistics line, the selection count with five keys
// while something is selected, and the sort menu. Its empty parts move the
// window.
class ClayContentHeader : public ThemedBar {
    Q_OBJECT
public:
    static constexpr int sidePadding = 18;
    static constexpr int topPadding = 14;
    static constexpr int bottomPadding = 10;
    static constexpr int keyHeight = 26;

    ClayContentHeader(AppState& state, const MenuCommands& menus, const CommandBarModel& commands,
                      QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString statsText() const { return m_stats; }
    // The title as drawn (one line, elided in the middle).
    QString shownTitle() const;
    QString countText() const { return m_count; }
    const QList<ClayKey*>& selectionKeys() const { return m_keys; }
    QToolButton* sortButton() const { return m_sort; }
    // The sort menu as it would open now.
    QMenu* sortMenu();

    int preferredHeight() const;
    QSize sizeHint() const override;
    void refreshNow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout() override;
    void fillSortMenu();
    QRect titleRect() const;

    AppState& m_state;
    const MenuCommands& m_menus;
    CommandBarModel m_commands;
    BrowsingSummary m_summary;
    CoalescedCall m_refresh{this, [this] { refreshNow(); }};
    QString m_title;
    QString m_stats;
    QString m_count;
    QList<ClayKey*> m_keys;
    QList<QString> m_keyIds;
    QToolButton* m_sort = nullptr;
    QMenu* m_sortMenu = nullptr;
    int m_keysLeft = 0; // where the keys (or the sort menu) begin
};
