/*
 * Turns the shown record into a blurred wash and paints it between the wall colour and the veil. A
 * new record, size or theme leads to requestWash(), which works out a key and then clears the
 * wash, takes a kept one, or loads a thumbnail and blurs it on the pool. Results come back through
 * callbacks that compare serials, so a late one cannot replace a newer choice. invalidate() then
 * drops the cached composite, which is rebuilt at the next paint that needs it.
 */
#include "Views/Viewer/ViewerBackdrop.h"

#include "App/AppNotifications.h"
#include "App/Theme/LumvexTheme.h"
#include "App/Viewer/BackdropWash.h"
#include "App/Viewer/ThumbnailIdentity.h"
#include "Services/FolderScanner.h"
#include "Utilities/Async.h"
#include "Views/Common/BandedPainting.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Viewer/ThumbnailImageView.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

ViewerBackdrop::ViewerBackdrop(ThumbnailCache& cache, QWidget* parent)
    : QWidget(parent)
    , m_cache(cache)
{
    // Qt does not clear the widget before painting, so paintEvent() has to cover every pixel of
    // its region.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pool.setMaxThreadCount(1);
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, [this] {
        invalidate();
        requestWash();
    });
}

ViewerBackdrop::~ViewerBackdrop()
{
    // Queued washes are dropped first, so only one already running has to be waited for.
    m_pool.clear();
    m_pool.waitForDone();
}

bool ViewerBackdrop::tinted() const
{
    const ThemeKind kind = LumvexTheme::activeKind();
    if (kind != ThemeKind::aurora && kind != ThemeKind::pop)
        return false;
    // An opaque veil hides whatever lies beneath it.
    return ThemeColor::color(LumvexTheme::Token::viewerVeil, this).alpha() < 255;
}

bool ViewerBackdrop::isUniform() const
{
    return !tinted() || m_wash.isNull();
}

QColor ViewerBackdrop::plainColour() const
{
    const ThemeKind kind = LumvexTheme::activeKind();
    if (kind != ThemeKind::aurora && kind != ThemeKind::pop)
        return ThemeColor::color(LumvexTheme::Token::viewerBackground, this);
    // The wall under the veil, without a wash between them.
    const QColor wall = ThemeColor::color(LumvexTheme::Token::wall, this);
    const QColor veil = ThemeColor::color(LumvexTheme::Token::viewerVeil, this);
    const double a = veil.alphaF();
    // Plain alpha blending: with a veil alpha of 0.6, a veil red of 1.0 over a wall red of 0.5
    // gives 0.6 + 0.2 = 0.8.
    return QColor::fromRgbF(float(veil.redF() * a + wall.redF() * (1 - a)),
                            float(veil.greenF() * a + wall.greenF() * (1 - a)),
                            float(veil.blueF() * a + wall.blueF() * (1 - a)));
}

void ViewerBackdrop::setRecord(const std::optional<ImageRecord>& record)
{
    m_record = record;
    requestWash();
}

void ViewerBackdrop::requestWash()
{
    const bool wanted = m_record && tinted() && FolderScanner::isImageExtension(m_record->format.toLower());
    // The radius follows the longer side and is rounded, so a resize asks for a new wash only when
    // the whole number changes.
    const double radius = std::round(BackdropWash::radiusFor(thumbnailPixelSize, std::max(width(), height())));
    const QString key = wanted ? ThumbnailIdentity::text(*m_record) + QLatin1Char('|')
                                     + QString::number(m_record->fileSize) + QLatin1Char('|') + QString::number(radius)
                               : QString();
    if (key == m_washKey)
        return;
    m_washKey = key;
    // Raised for cleared and kept washes too, so that a load still under way for an earlier key is
    // ignored when it ends.
    const quint64 serial = ++m_serial;
    if (!wanted) {
        if (!m_wash.isNull()) {
            m_wash = QImage();
            invalidate();
        }
        return;
    }
    if (const QImage* kept = m_washes.object(key)) {
        m_wash = *kept;
        invalidate();
        return;
    }
    // Until the new wash arrives the previous one stays: no flash of the
    // plain wall between two pictures.
    QPointer<ViewerBackdrop> self(this);
    // Two steps follow: the thumbnail arrives, then the blur runs on the pool. The serial is
    // checked after each, and a stale thumbnail is dropped before any blurring is spent on it.
    ThumbnailImageView::load(m_cache, *m_record, thumbnailPixelSize, this,
                             [self, serial, key, radius](const std::optional<QImage>& thumbnail) {
        if (!self || self->m_serial != serial)
            return;
        if (!thumbnail) {
            self->m_wash = QImage();
            self->invalidate();
            return;
        }
        Async::run(
            self, &self->m_pool, [image = *thumbnail, radius] { return BackdropWash::make(image, radius); },
            [self, serial, key](const QImage& wash) {
                if (!self)
                    return;
                // Kept even when the serial has moved on, since the work is done and going back to
                // that picture can use it. The cache owns this copy; m_wash holds its own, so
                // eviction does not affect what is shown.
                self->m_washes.insert(key, new QImage(wash));
                if (self->m_serial != serial)
                    return;
                self->m_wash = wash;
                self->invalidate();
            });
    });
}

void ViewerBackdrop::invalidate()
{
    m_composite = QImage();
    update();
    Q_EMIT changed();
}

const QImage& ViewerBackdrop::composite()
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // Reused until the size or pixel ratio differs or invalidate() clears it. A widget of 800 by
    // 600 at ratio 1.5 needs 1200 by 900 pixels.
    if (!m_composite.isNull() && m_composite.size() == pixels && m_composite.devicePixelRatio() == dpr)
        return m_composite;
    m_composite = QImage(pixels, QImage::Format_RGB32);
    m_composite.setDevicePixelRatio(dpr);
    QPainter painter(&m_composite);
    const QRectF area(QPointF(0, 0), QSizeF(size()));
    painter.fillRect(area, ThemeColor::color(LumvexTheme::Token::wall, this));
    if (!m_wash.isNull()) {
        // Fill: the wash covers everything, cut at the edges.
        const QSizeF fill = QSizeF(m_wash.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Centred, so the overflow is cut equally on both sides: a 128 by 96 wash in an 800 by 800
        // area grows to about 1067 by 800 and starts at x = -133.
        painter.drawImage(QRectF(QPointF((area.width() - fill.width()) / 2, (area.height() - fill.height()) / 2), fill),
                          m_wash);
    }
    painter.fillRect(area, ThemeColor::color(LumvexTheme::Token::viewerVeil, this));
    return m_composite;
}

void ViewerBackdrop::paintArea(QPainter& painter, const QRect& rect)
{
    if (isUniform()) {
        BandedPainting::fillInBands(painter, rect, plainColour(), devicePixelRatioF());
        return;
    }
    BandedPainting::drawPartInBands(painter, rect, composite());
}

void ViewerBackdrop::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    for (const QRect& r : event->region())
        paintArea(painter, r);
}

void ViewerBackdrop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_composite = QImage();
    requestWash();
}

void ViewerBackdrop::changeEvent(QEvent* event)
{
    // The composite has the theme colours baked in, so a repaint alone would show the old ones.
    // The wash is made from image and radius only and stays.
    if (event->type() == QEvent::PaletteChange)
        invalidate();
    QWidget::changeEvent(event);
}
