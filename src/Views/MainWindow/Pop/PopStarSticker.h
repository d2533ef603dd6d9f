#pragma once

#include <QWidget>

// An orange starburst badge, turned 12° counter-clockwise, with white type
// in black weight at the body text's size: on one line where it fits,
// else on two broken at the space that makes them most even. The star is
// 62 × 62 unless its text needs more; it grows to hold the text (up to
// twice that) before anything is elided.
class PopStarSticker : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 62;
    static constexpr int largestSide = 2 * side;
    static constexpr int points = 11;
    static constexpr double innerRatio = 0.8;
    static constexpr double rotation = -12;
    static constexpr int textPadding = 10;
    static constexpr qreal fontPixels = 13;

    explicit PopStarSticker(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // What is drawn: the text, broken onto two lines or elided where needed.
    QString shownText() const { return m_shown; }
    // The star's side now.
    int diameter() const { return m_side; }

    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();
    QFont textFont() const;

    QString m_text;
    QString m_shown;
    int m_side = side;
};
