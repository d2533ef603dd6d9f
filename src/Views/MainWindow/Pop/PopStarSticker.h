#pragma once

#include <QWidget>

// An orange starburst badge, 62 × 62, turned 12° counter-clockwise, with
// one line of white 11-px black type that shrinks to 60 %, then breaks at
// a space onto two lines, before it is elided.
class PopStarSticker : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 62;
    static constexpr int points = 11;
    static constexpr double innerRatio = 0.8;
    static constexpr double rotation = -12;
    static constexpr int textPadding = 10;
    static constexpr qreal fontPixels = 11;
    static constexpr qreal minimumScale = 0.6;

    explicit PopStarSticker(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // The size the text is drawn at (a fraction of 11 px) and what is drawn.
    qreal textScale() const { return m_scale; }
    QString shownText() const { return m_shown; }

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();
    QFont textFont(qreal scale) const;

    QString m_text;
    QString m_shown;
    qreal m_scale = 1;
};
