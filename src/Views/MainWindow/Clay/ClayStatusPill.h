#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class AppState;
class QPropertyAnimation;

// The status message as a moulded capsule floating 14 above the bottom of
// the content column, centred in it. It never takes a click: the grid under
// it gets them. Absent while there is no message.
class ClayStatusPill : public QWidget {
    Q_OBJECT
public:
    static constexpr int bottomGap = 14;
    static constexpr int sidePadding = 14;
    static constexpr int verticalPadding = 6;
    static constexpr int columnMargin = 14; // the text wraps within the column less twice this
    static constexpr int shadowReach = 12;  // the lifted shadow around the capsule

    explicit ClayStatusPill(AppState& state, QWidget* parent = nullptr);

    // The message shown; empty while there is none.
    QString text() const { return m_present ? m_text : QString(); }
    // The capsule within the widget.
    QRect capsule() const;
    // Places itself over `column` (a rectangle of its parent).
    void place(const QRect& column);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    // Fades in or out over 0.15 s, easing out; hides at the end of a fade out.
    void fade(bool in);
    QSize capsuleSize(int columnWidth) const;

    AppState& m_state;
    QString m_text;
    bool m_present = false;
    QRect m_column;
    QPointer<QPropertyAnimation> m_fade;
};
