#pragma once

#include <QWidget>

#include <optional>

class AppState;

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

    QString text() const { return m_text; }
    // The capsule within the widget.
    QRect capsule() const;
    // Places itself over `column` (a rectangle of its parent).
    void place(const QRect& column);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    QSize capsuleSize(int columnWidth) const;

    AppState& m_state;
    QString m_text;
    QRect m_column;
};
