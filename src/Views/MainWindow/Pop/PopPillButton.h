#pragma once

#include "Views/Common/PaintCache.h"

#include <QAbstractButton>

// A Pop action pill, 26 high: its symbol with its title, or the symbol
// alone, in 11-px bold type, outlined in ink (1.5, inside). A plain pill is
// card-filled, takes the chip fill under the pointer and fades to 0.7 while
// pressed; a primary one is yellow over a hard ink shadow 2 down and right,
// and drops onto it while pressed. Disabled: 40 %, no shadow, no movement.
// The widget keeps 2 px right and below for the shadow.
class PopPillButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int pillHeight = 26;
    static constexpr int padding = 10;
    static constexpr int symbolPixels = 12;
    static constexpr int symbolGap = 4;
    static constexpr qreal outlineWidth = 1.5;

    PopPillButton(const QString& title, const QString& symbol, bool isPrimary, QWidget* parent = nullptr);

    bool isPrimary() const { return m_primary; }
    QString symbol() const { return m_symbol; }
    bool showsTitle() const { return m_showsTitle; }
    void setShowsTitle(bool shows);
    void setHelp(const QString& help);

    // Where the capsule is drawn now (it moves while a primary pill is pressed).
    QRectF pillRect() const;
    // Whether the hard shadow is drawn now.
    bool drawsShadow() const { return m_primary && isEnabled(); }
    // The opacity the whole pill is drawn at now.
    qreal opacity() const;
    bool isHovered() const;

    // Its size with or without its title, whatever it shows now.
    QSize sizeFor(bool showsTitle) const;
    QSize sizeHint() const override { return sizeFor(m_showsTitle); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void changeEvent(QEvent* event) override;

private:
    QString m_symbol;
    bool m_primary;
    bool m_showsTitle = true;
    PaintCache m_chrome{6};
};
