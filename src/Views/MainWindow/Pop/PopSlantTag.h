#pragma once

#include <QColor>
#include <QWidget>

// A small label on a block of colour drawn sheared so it leans right: white
// type in black weight at the body text's size, standing upright so it stays
// crisp, 8 px of colour on each side and 2 above and below. It keeps its
// upright size for layout and clicks; the widget is 3 px wider so the
// sheared top edge stays inside it.
class PopSlantTag : public QWidget {
    Q_OBJECT
public:
    static constexpr int horizontalPadding = 8;
    static constexpr int verticalPadding = 2;
    static constexpr int slantRoom = 3;
    static constexpr qreal fontPixels = 13;

    PopSlantTag(const QString& title, const QColor& color, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    // The upright block.
    QSize blockSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QColor m_color;
};
