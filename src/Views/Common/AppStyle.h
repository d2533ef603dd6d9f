#pragma once

#include <QProxyStyle>

// The application's style: Fusion, except that on a dark palette a check box
// or radio button keeps a ring and a fill that stand out from the ground.
// Fusion fills them with Base and rings them with Window made darker, which
// on a dark window all but vanishes. Light palettes draw exactly as Fusion.
class AppStyle : public QProxyStyle {
    Q_OBJECT
public:
    AppStyle();

    // The name of the style that `style` draws with: a proxy's is its base's
    // (a proxy made by hand has no name of its own).
    static QString drawingStyleName(const QStyle* style);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};
