/*
 * Sends scroll bar painting through the kept pictures and leaves every other control to the
 * proxied base style. drawComplexControl decides whether a bar may be kept; drawScrollBar does the
 * painting, either directly or when the pictures ask for it.
 */
#include "Views/Common/BandedScrollBarStyle.h"

#include "Views/Common/AppStyle.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

// QProxyStyle takes ownership of its base, so it gets a freshly created style and not the
// application's own instance.
BandedScrollBarStyle::BandedScrollBarStyle()
    : QProxyStyle(QStyleFactory::create(AppStyle::drawingStyleName(QApplication::style())))
{
}

void BandedScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                              QPainter* painter, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Themes take their colours from the widget: without one the same
    // option may look otherwise, so it is not kept.
    if (!widget) {
        drawScrollBar(*bar, painter, widget);
        return;
    }
    m_pictures.draw(*painter, *bar, this, [&](QPainter* p) { drawScrollBar(*bar, p, widget); });
}

void BandedScrollBarStyle::drawScrollBar(const QStyleOptionSlider& bar, QPainter* painter, const QWidget* widget) const
{
    // The qualified call matters: an unqualified one would re-enter the override above and recurse
    // without end.
    QProxyStyle::drawComplexControl(CC_ScrollBar, &bar, painter, widget);
}

QList<QScrollBar*> BandedScrollBarStyle::barsUnder(QWidget* root)
{
    if (!root)
        return {};
    // findChildren returns descendants only, so a root that is itself a bar is added afterwards.
    QList<QScrollBar*> bars = root->findChildren<QScrollBar*>();
    if (auto* self = qobject_cast<QScrollBar*>(root))
        bars << self;
    return bars;
}
