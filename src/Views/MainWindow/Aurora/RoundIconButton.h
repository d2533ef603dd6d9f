#pragma once

#include "App/Theme/RoundButtonLook.h"

#include <QAbstractButton>
#include <QPixmap>

// The round icon button of the Aurora header and action dock: a symbol
// centred on a filled circle of `diameter`. A plain button shows the chip
// fill, a soft label-colour shade under the pointer and a stronger one while
// pressed; a primary one is accent-filled, darkens only while pressed and
// draws its symbol in the on-accent colour. Disabled, the whole is drawn at
// 0.4 opacity without a hover shade.
class RoundIconButton : public QAbstractButton {
    Q_OBJECT
public:
    RoundIconButton(const QString& symbol, qreal diameter, bool primary, int symbolPixels,
                    QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    // The tooltip, also the accessible name (the button shows no text).
    void setHelp(const QString& help);
    bool isPrimary() const { return m_primary; }
    qreal diameter() const { return m_diameter; }
    // The frame the circle is centred in; diameter × diameter by default.
    void setFrameSize(const QSize& size);
    // How it is drawn now, and the circle's colour.
    RoundButtonLook look() const;
    QColor currentFill() const;

    QSize sizeHint() const override { return m_frame; }
    QSize minimumSizeHint() const override { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString m_symbol;
    qreal m_diameter;
    bool m_primary;
    int m_symbolPixels;
    QSize m_frame;
};
