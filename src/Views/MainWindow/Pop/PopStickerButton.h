#pragma once

#include <QAbstractButton>

// The Pop back sticker: a white capsule 28 high with a 2-px outline and a
// symbol and title in 12-px heavy type, both in a fixed near-black, over a
// black hard shadow 2 down and right onto which it drops while pressed. Its
// colours do not follow the appearance; it has no hover or disabled look.
// The widget keeps 2 px right and below for the shadow; a narrower widget
// elides the title. Focused, the application's ring lies over its outline.
class PopStickerButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int capsuleHeight = 28;
    static constexpr int padding = 12;
    static constexpr int symbolPixels = 12;
    static constexpr int symbolGap = 4;
    static constexpr qreal outlineWidth = 2;

    PopStickerButton(const QString& title, const QString& symbol, QWidget* parent = nullptr);

    static QColor ink() { return QColor(0x1A, 0x1A, 0x2E); }
    QRectF capsuleRect() const;
    QString shownTitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString m_symbol;
};
