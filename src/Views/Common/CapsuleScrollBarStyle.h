#pragma once

#include "Views/Common/BandedScrollBarStyle.h"
#include "Views/Common/CapsuleThumb.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QScrollBar;

// Scroll bars of the themed shells: no track and no arrows, a thin capsule
// thumb of one ink, faint at rest and stronger under the pointer or while
// dragged, so the ground shows through around it. Each theme gives its ink,
// strengths, widths and place (Look). Kept and drawn in bands like any
// BandedScrollBarStyle.
class CapsuleScrollBarStyle : public BandedScrollBarStyle {
    Q_OBJECT
public:
    static constexpr int minimumThumb = 32;

    struct Look {
        // The thumb's colour for the bar, before its alpha (without a
        // widget: the palette's text colour).
        std::function<QColor(const QWidget*)> ink;
        qreal restAlpha = 0.28;
        qreal activeAlpha = 0.5;
        int extent = 10; // the bar's width
        qreal thickness = 6;
        qreal activeThickness = 8;
        CapsuleThumb::Across across = CapsuleThumb::Across::farEdge;
        qreal offset = 2;
    };

    explicit CapsuleScrollBarStyle(Look look);
    const Look& look() const { return m_look; }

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

private:
    Look m_look;
};

// Gives the scroll bars under some widgets a style while it lives, and gives
// them back their own when it goes (unless another has restyled them since):
// the panes outlive a theme switch.
class CapsuleScrollBars : public QObject {
    Q_OBJECT
public:
    // Takes `style`.
    CapsuleScrollBars(CapsuleScrollBarStyle* style, QObject* parent = nullptr);
    ~CapsuleScrollBars() override;

    // Every scroll bar under `root` (and `root` itself if it is one).
    void apply(QWidget* root);
    CapsuleScrollBarStyle* style() const { return m_style; }

private:
    CapsuleScrollBarStyle* m_style;
    QList<QPointer<QScrollBar>> m_bars;
};
