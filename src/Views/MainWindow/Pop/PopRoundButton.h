#pragma once

#include <QAbstractButton>

class QPainter;

// A round Pop button: a symbol on a card-filled circle with a 2-px ink
// outline stroked inside; on a dark ground a faint card circle with a white
// outline and a white symbol. Hovered or pressed (and enabled) it shows a
// highlight circle; it never moves. Disabled, everything is drawn at 40 %.
class PopRoundButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int symbolPixels = 12;
    static constexpr qreal outlineWidth = 2;

    PopRoundButton(const QString& symbol, int diameter, bool onDark, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    // The tooltip, also the accessible name (the button shows no text).
    void setHelp(const QString& help);
    int diameter() const { return m_diameter; }
    bool isOnDark() const { return m_onDark; }
    // Whether the highlight circle shows now.
    bool isHighlighted() const;

    // The chrome every round control shares, in the circle `rect`.
    static void paintChrome(QPainter& painter, const QRectF& rect, bool onDark, bool highlighted, bool enabled,
                            const QWidget* widget);
    static void paintRoundSymbol(QPainter& painter, const QRectF& rect, const QString& symbol, bool onDark,
                                 const QWidget* widget);

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString m_symbol;
    int m_diameter;
    bool m_onDark;
};
