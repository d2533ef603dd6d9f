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
    // Without the pointer over it and without a button held, no part of the
    // bar is hovered or pressed: the resting option is the one Qt would
    // paint with.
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
