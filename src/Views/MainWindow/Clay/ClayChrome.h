#pragma once

#include "Views/Common/CapsuleScrollBarStyle.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractItemView;
class QStyleOptionSlider;

// The details table's chrome in Clay: headers lie flat on the `base` ground
// with `lowEdge` hairlines and secondary-text labels, and scroll bars lie on
// `base` with a capsule thumb, so the chrome does not stand out from its
// rows. Light or dark follows the widget's palette. The bars are kept and
// drawn in bands like any BandedScrollBarStyle.
class ClayChromeStyle : public BandedScrollBarStyle {
    Q_OBJECT
public:
    ClayChromeStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

protected:
    void drawScrollBar(const QStyleOptionSlider& bar, QPainter* painter, const QWidget* widget) const override;
};

// Gives widgets under Clay's shell the Clay chrome while it lives, and gives
// them back their own style when it goes (unless another has restyled them
// since): the panes outlive a theme switch.
class ClayChrome : public QObject {
    Q_OBJECT
public:
    explicit ClayChrome(QObject* parent = nullptr);
    ~ClayChrome() override;

    // The table's column headers and scroll bars in Clay's colours.
    void applyToTable(QAbstractItemView* table);
    // Every other scroll bar under `root`: a thin capsule thumb in the
    // secondary text colour over the Clay ground, no track and no arrows.
    void applyToScrollBars(QWidget* root);

    ClayChromeStyle* tableStyle() const { return m_table; }
    CapsuleScrollBarStyle* scrollBarStyle() const { return m_bars; }

private:
    void restyle(QWidget* widget, QStyle* style);

    ClayChromeStyle* m_table;
    CapsuleScrollBarStyle* m_bars;
    QList<QPointer<QWidget>> m_styled;
};
