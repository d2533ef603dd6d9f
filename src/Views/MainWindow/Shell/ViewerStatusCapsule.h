#pragma once

#include <QPointer>
#include <QWidget>

class AppState;
class QVariantAnimation;

// The status message over the viewer or the comparison, for a look whose
// status line lies in a part the viewer covers (Aurora's dock, Pop's
// header): a capsule centred over the pane, above the bars at its bottom so
// it never hides one, fading in and out in 0.15 s. It takes no click and
// no key. A reader gets it as the status line: a status bar named by the
// message, told when the message changes while it shows.
//
// Each look draws the capsule in its own style: a subclass gives its size
// and paints it.
class ViewerStatusCapsule : public QWidget {
    Q_OBJECT
public:
    static constexpr int gap = 12;      // above the pane's bars, or its bottom
    static constexpr int sideRoom = 24; // from the pane's sides, at least
    static constexpr int fadeMs = 150;

    // Shows over `pane` (a widget of the same window) while there is a
    // message; none hides it at once.
    void follow(QWidget* pane);
    QWidget* followed() const { return m_pane; }

    // The message shown; empty while there is none.
    QString text() const { return m_present ? m_text : QString(); }
    // The capsule, in the widget's coordinates.
    QRect capsule() const;
    // 0 (gone) … 1 (shown).
    qreal opacity() const { return m_opacity; }

    // Where the bars at `pane`'s bottom begin (the pane's coordinates): the
    // viewer's toolbar, video bar and editing bars, the comparison's
    // toolbar; its height where none shows.
    static int controlsTop(const QWidget* pane);
    // Those bars (the comparison's as they lie now).
    static QList<QWidget*> bottomBars(const QWidget* pane);

protected:
    ViewerStatusCapsule(AppState& state, QWidget* parent);

    // The capsule's size for `text` in `room` pixels of width.
    virtual QSize capsuleSize(const QString& text, int room) const = 0;
    virtual void paintCapsule(QPainter& painter, const QRectF& capsule, const QString& text) = 0;
    // How far the capsule's drawing (its shadow) reaches past it.
    virtual int reach() const { return 0; }

    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void place();
    void watch(bool on);

    AppState& m_state;
    QPointer<QWidget> m_pane;
    QString m_text;
    bool m_present = false;
    qreal m_opacity = 0;
    QVariantAnimation* m_fade = nullptr;
};
