#pragma once

#include "Views/Common/BandedScrollBarStyle.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QScrollBar;

// Scroll bars in the glass look: no track and no arrows, a thin rounded
// thumb of the primary text colour, faint at rest and stronger under the
// pointer or while dragged, so the surface shows through around it. Light
// or dark follows the bar's palette. Kept and drawn in bands like any
// BandedScrollBarStyle.
class AuroraScrollBarStyle : public BandedScrollBarStyle {
    Q_OBJECT
public:
    static constexpr int extent = 10;      // the bar's width
    static constexpr int thumbWidth = 6;   // at rest; the full width less 2 each side
    static constexpr int minimumThumb = 32;
    static constexpr qreal restAlpha = 0.28;
    static constexpr qreal activeAlpha = 0.5;

    AuroraScrollBarStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option, const QPoint& pos,
                                     const QWidget* widget = nullptr) const override;

protected:
    void drawScrollBar(const QStyleOptionSlider& bar, QPainter* painter, const QWidget* widget) const override;
};

// Gives the scroll bars under some widgets the glass look while it lives,
// and gives them back their own style when it goes (unless another has
// restyled them since).
class AuroraScrollBars : public QObject {
    Q_OBJECT
public:
    explicit AuroraScrollBars(QObject* parent = nullptr);
    ~AuroraScrollBars() override;

    // Every scroll bar under `root` (and `root` itself if it is one).
    void apply(QWidget* root);
    AuroraScrollBarStyle* style() const { return m_style; }

private:
    AuroraScrollBarStyle* m_style;
    QList<QPointer<QScrollBar>> m_bars;
};
