#pragma once

#include "App/Header/CommandBarModel.h"
#include "Views/Common/CoalescedCall.h"

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>

class AppState;
class GlassUnderlay;
class QGraphicsOpacityEffect;
class QVariantAnimation;
class RoundIconButton;

// The Aurora action dock at the bottom centre of the content panel while
// browsing: a capsule with the selection's count (in room kept for the
// largest count the shown items allow) and its commands (open, cut, copy,
// rename, trash, then batch and video compression), and above it
// a capsule with the state's status message. The dock slides up and fades in
// while anything is selected, the message fades in and out; both take
// 0.15 s, and a transition restarted midway goes on from where it is.
//
// The commands are CommandBarModel's: the same enabling, tooltips and
// actions as every theme's (renaming the one selected file, never the focus;
// the batch tooltips say "当前文件夹的全部" while no file is selected).
//
// The dock is a child of the panel; the status capsule and the shadows are
// painted by a mouse-transparent sibling under it, so the thumbnails around
// the capsules keep their clicks.
class ActionDock : public QWidget {
    Q_OBJECT
public:
    static constexpr int dockHeight = 42;
    static constexpr int bottomGap = 12;
    static constexpr int stackGap = 8;
    static constexpr int durationMs = 150;
    // The length of a whole transition for every dock (tests stretch it to
    // catch one midway on a busy machine); durationMs by default.
    static void setTransitionDuration(int ms);
    static int transitionDuration();

    // `panel` is the content panel it floats over (its parent).
    ActionDock(AppState& state, CommandBarModel commands, QWidget* panel);
    ~ActionDock() override;

    // Off while the viewer or a comparison is shown: nothing is drawn and
    // the transitions stop; back on, it shows the present state at once.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    // The dock's buttons by command id ("open", "cut", "copy", "rename",
    // "trash", "batch", "videoCompress").
    RoundIconButton* button(const QString& id) const { return m_buttons.value(id); }
    QString countText() const { return m_countText; }
    // The room kept for the count: the widest count of as many digits as
    // the items that can be selected, so no button moves as it grows.
    int countRoom() const { return m_countRoom; }

    // 0 (gone) … 1 (in place) for the dock and the status capsule.
    qreal dockProgress() const { return m_dockProgress; }
    qreal statusProgress() const { return m_statusProgress; }
    // The status text shown (kept while it fades out).
    QString statusText() const { return m_statusText; }
    // How often the content under the dock was rendered for its frosting.
    int underlayRenders() const;
    // Where the status capsule is drawn now (panel coordinates); empty while hidden.
    QRect statusRect() const;
    // Whether the dock is on its way in (or in) and the status capsule too.
    bool dockWanted() const { return m_dockTarget > 0.5; }
    bool statusWanted() const { return m_statusTarget > 0.5; }

    void refreshNow();
    // Places the dock and the status capsule for the panel's size now (and
    // above the panes under them).
    void reposition() { place(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void animate(QVariantAnimation* animation, qreal& progress, qreal target);
    void place();
    void layoutButtons();
    void tellWords(const QList<CommandBarItem>& items);
    QRect dockRect() const;
    int countRoom(qsizetype most) const;
    const QPixmap& capsule() const;

    AppState& m_state;
    CommandBarModel m_commands;
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_overlay;
    std::unique_ptr<GlassUnderlay> m_underlay;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    QHash<QString, RoundIconButton*> m_buttons;
    QList<RoundIconButton*> m_order;
    QString m_countText;
    int m_countRoom = 0;
    QString m_statusText;
    bool m_active = true;
    qreal m_dockProgress = 0;
    qreal m_statusProgress = 0;
    qreal m_dockTarget = 0;
    qreal m_statusTarget = 0;
    QVariantAnimation* m_dockAnimation = nullptr;
    QVariantAnimation* m_statusAnimation = nullptr;
    CoalescedCall m_refresh{this, [this] { refreshNow(); }};

    // The capsule with its divider and the batch button's glow, as last
    // drawn, and what it was drawn for.
    struct CapsuleKey {
        QSize size;
        qreal dpr = 0;
        QRgb fill = 0, stroke = 0, line = 0, accent = 0;
        int divider = -1;
        QRect glow;
        bool operator==(const CapsuleKey&) const = default;
    };
    CapsuleKey capsuleKey() const;
    mutable QPixmap m_capsule;
    mutable CapsuleKey m_capsuleKey;

    // The status text's wrapped size, as last measured, and for what: it is
    // asked for on every frame of a transition and every paint.
    struct Measured {
        QString text;
        QFont font;
        int width = -1;
        QSize size;
    };
    mutable Measured m_statusMeasured;
};
