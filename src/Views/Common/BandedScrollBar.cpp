#include "Views/Common/BandedScrollBar.h"

#include "App/Theme/LumvexTheme.h"
#include "Views/Common/BandedPainting.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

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
    const qreal dpr = devicePixelRatioF();
    // Without the pointer over it and without a button held, no part of the
    // bar is hovered or pressed: the option is the one Qt would paint with.
    // A fractional ratio would place the bands between device rows.
    if (underMouse() || QGuiApplication::mouseButtons() != Qt::NoButton || dpr != std::round(dpr)) {
        QScrollBar::paintEvent(event);
        return;
    }
    const QStyleOptionSlider option = restingOption();
    const QSize pixels = size() * int(dpr);
    // A window resized in width only paints the same bar at every step.
    const Look look{option.rect,    option.state,         option.palette.cacheKey(),
                    LumvexTheme::activeKind(), option.direction, option.minimum,
                    option.maximum, option.sliderPosition, option.pageStep,
                    option.upsideDown, dpr, style()};
    if (look != m_pictured || m_picture.size() != pixels)
        paintPicture(option, pixels, dpr);
    m_pictured = look;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    BandedPainting::drawInBands(painter, QPoint(), m_picture);
}

void BandedScrollBar::paintPicture(const QStyleOptionSlider& option, QSize pixels, qreal dpr)
{
    if (m_picture.size() != pixels)
        m_picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_picture.fill(Qt::transparent);
    // The style sets clips of its own, so the bands are separate images over
    // the picture's rows: each paint ends at its band's edges.
    const int rows = BandedPainting::bandRows;
    for (int y = 0; y < pixels.height(); y += rows) {
        QImage band(m_picture.bits() + qsizetype(y) * m_picture.bytesPerLine(), pixels.width(),
                    std::min(rows, pixels.height() - y), m_picture.bytesPerLine(), m_picture.format());
        band.setDevicePixelRatio(dpr);
        QPainter painter(&band);
        painter.translate(0, -y / dpr);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    }
    m_picture.setDevicePixelRatio(dpr);
}
