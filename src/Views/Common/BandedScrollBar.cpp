#include "Views/Common/BandedScrollBar.h"

#include "Views/Common/BandedScrollBarStyle.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

BandedScrollBar::BandedScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
}

QStyleOptionSlider BandedScrollBar::restingOption() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    return option;
}

void BandedScrollBar::paintEvent(QPaintEvent* event)
{
    // A style that keeps its bars keeps every state. Otherwise only the
    // resting look is kept: without the pointer over the bar and without a
    // button held, no part of it is hovered or pressed, so the resting
    // option is the one Qt would paint with.
    if (qobject_cast<const BandedScrollBarStyle*>(style()) || underMouse() ||
        QGuiApplication::mouseButtons() != Qt::NoButton) {
        QScrollBar::paintEvent(event);
        return;
    }
    const QStyleOptionSlider option = restingOption();
    QPainter painter(this);
    painter.setClipRegion(event->region());
    QStyle* own = style();
    m_picture.draw(painter, option, own,
                   [&](QPainter* p) { own->drawComplexControl(QStyle::CC_ScrollBar, &option, p, this); });
}
