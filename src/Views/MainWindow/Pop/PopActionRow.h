#pragma once

#include "App/Header/CommandBarModel.h"
#include "Views/Common/CoalescedCall.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class AppState;
class PopMenuButton;
class PopPillButton;
class QLabel;
class QMenu;
class QVariantAnimation;

// The Pop header's bottom row: six pills (open, copy, cut, rename, trash,
// batch), the "更多" menu and after them the selection's count, so a count
// that appears or grows moves no button; then, at the trailing end, the
// status message in an accent capsule: on one line where it fits, else on
// two of about equal width (reaching up into the headroom above the pills).
// The pills show their titles while they fit the row's width and leave the
// message room to show whole, else their symbols alone; the count gives way
// first where the message needs its room.
// Where even that is too small, the name in the message (its quoted part)
// is elided in the middle, never the rest with its key; a message without
// such a name is elided in its middle, its end kept.
//
// The commands are CommandBarModel's: the same enabling, tooltips and
// actions as every theme's (renaming the one selected file, never the
// focus, which may lie on another).
class PopActionRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 6;
    static constexpr int moreDiameter = 26;
    static constexpr int rowHeight = 28;
    // Above the pills, empty but for a two-line message.
    static constexpr int statusHeadroom = 12;
    static constexpr int fadeMs = 150;

    PopActionRow(AppState& state, CommandBarModel commands, QWidget* parent = nullptr);
    ~PopActionRow() override;

    // "open", "copy", "cut", "rename", "trash", "batch".
    PopPillButton* pill(const QString& id) const { return m_pills.value(id); }
    QList<PopPillButton*> pills() const { return m_order; }
    PopMenuButton* moreButton() const { return m_more; }
    QLabel* countLabel() const { return m_count; }
    bool showsTitles() const { return m_showsTitles; }
    // The "更多" entries as the menu would show them now.
    QList<MenuEntry> moreEntries() const;
    QMenu* makeMoreMenu(QWidget* parent) const;

    // The status capsule: its full and its shown text, where it is drawn and
    // how far it has faded in (0 … 1).
    QString statusText() const { return m_statusText; }
    QString shownStatus() const;
    QRect statusRect() const { return m_statusRect; }
    int statusLines() const { return m_statusLines; }
    qreal statusOpacity() const { return m_statusOpacity; }

    // The titled pills' and "更多"'s width, the count left out; the row
    // shows titles when it has this much and the message still shows whole
    // beside them, or would not show whole beside the symbols either.
    int titledWidth() const;

    // `text` in at most two lines of `room` pixels, the second about as wide
    // as the first; where it needs more, the second is elided in the middle.
    static QStringList statusLinesFor(const QString& text, const QFont& font, int room);
    // Whether `text` shows whole in two lines of `room` pixels.
    static bool statusFits(const QString& text, const QFont& font, int room);
    // `text` as it fits two lines of `room` pixels with only its name (the
    // longest quoted part) elided in the middle; `text` itself where it fits
    // whole, empty where even the shortened name leaves it too long.
    static QString statusWithNameElided(const QString& text, const QFont& font, int room);
    // The font the message is drawn in.
    QFont statusFont() const;

    void refreshNow();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void restyle();
    void relayout();
    int groupWidth(bool titles, bool count) const;

    AppState& m_state;
    CommandBarModel m_commands;
    QLabel* m_count = nullptr;
    // Whether something is selected to count; the count gives way to a
    // message that needs its room.
    bool m_hasCount = false;
    QHash<QString, PopPillButton*> m_pills;
    QList<PopPillButton*> m_order;
    PopMenuButton* m_more = nullptr;
    QPointer<QMenu> m_menu;
    bool m_showsTitles = true;
    QString m_statusText;
    QString m_shownStatus;
    QRect m_statusRect;
    int m_statusLines = 1;
    qreal m_statusOpacity = 0;
    QVariantAnimation* m_fade = nullptr;
    CoalescedCall m_refresh{this, [this] { refreshNow(); }};
    bool m_pillsBehind = false;
};
