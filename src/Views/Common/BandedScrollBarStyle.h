#pragma once

#include "Views/Common/ScrollBarPictures.h"

#include <QProxyStyle>

class QScrollBar;
class QStyleOptionSlider;

// The application's style with its scroll bars drawn from kept pictures in
// bands (ScrollBarPictures), in every state. A theme that draws its bars
// its own way paints them in drawScrollBar.
class BandedScrollBarStyle : public QProxyStyle {
    Q_OBJECT
public:
    BandedScrollBarStyle();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    int keptBars() const { return m_pictures.kept(); }

    // Every scroll bar under `root`, and `root` itself if it is one: what a
    // theme restyles.
    static QList<QScrollBar*> barsUnder(QWidget* root);

protected:
    // Paints a bar; the look must follow from the option, the theme and the
    // widget's palette only, since it is kept. The base style's by default.
    virtual void drawScrollBar(const QStyleOptionSlider& bar, QPainter* painter, const QWidget* widget) const;

private:
    // The few bars that share the style, at rest and under the pointer.
    mutable ScrollBarPictures m_pictures{8};
};
