/*
 * Paints the slideshow's current picture on black with an optional hint over it, and turns input
 * into callbacks. setPicture and setHint only store what they get and ask for a repaint;
 * paintEvent later reads both. Keys, left clicks and mouse moves go out through onKey, onClick and
 * onMouseMove, which may be unset.
 */
#include "Views/Slideshow/SlideshowWindow.h"

#include "Views/Common/Accessibility.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

SlideshowWindow::SlideshowWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    // Qt does not clear the background under this attribute, so paintEvent has to cover the whole
    // rectangle itself before drawing anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events would arrive only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    Accessibility::setRole(this, QAccessible::Window);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
}

void SlideshowWindow::setPicture(std::shared_ptr<const ViewerImage> picture)
{
    m_picture = std::move(picture);
    update();
}

void SlideshowWindow::setPlace(const QString& text)
{
    if (text == accessibleName())
        return;
    setWindowTitle(text);
    setAccessibleName(text);
}

void SlideshowWindow::setHint(const QString& text)
{
    m_hint = text;
    m_hintVisible = true;
    update();
}

void SlideshowWindow::hideHint()
{
    if (!m_hintVisible)
        return;
    m_hintVisible = false;
    update();
}

QFont SlideshowWindow::hintFont() const
{
    QFont f = font();
    f.setPixelSize(15);
    f.setWeight(QFont::Medium);
    return f;
}

QRect SlideshowWindow::hintRect() const
{
    if (!m_hintVisible || m_hint.isEmpty())
        return {};
    // Measured with the font and padding paintEvent draws with, so the text fits its box. On a
    // 1920 by 1080 window, padded text 176 wide and 18 high gives a box of 200 by 30 at (860,
    // 990).
    const QFontMetrics metrics(hintFont());
    const QString padded = QStringLiteral("  ") + m_hint + QStringLiteral("  ");
    const int w = metrics.horizontalAdvance(padded) + 24;
    const int h = metrics.height() + 12;
    return {(width() - w) / 2, height() - 60 - h, w, h};
}

void SlideshowWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_picture) {
        // Scaled down to fit, never up; one picture pixel per point at most.
        const QSizeF size = m_picture->documentSize();
        // A 4000 by 2000 picture in a 2000 by 1500 window takes min(1, 0.5, 0.75) = 0.5 and is
        // drawn 2000 by 1000, starting 250 from the top.
        const double scale = std::min({1.0, width() / size.width(), height() / size.height()});
        const QSizeF shown = size * scale;
        const QRectF target((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(),
                            shown.height());
        const int level = m_picture->levelFor(m_picture->imageScale(scale * devicePixelRatioF()));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_picture->levels()[level]);
    }
    const QRect hint = hintRect();
    if (!hint.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(hint, 8, 8);
        painter.fillPath(path, QColor(0, 0, 0, 153));
        painter.setFont(hintFont());
        painter.setPen(Qt::white);
        painter.drawText(hint, Qt::AlignCenter | Qt::TextSingleLine,
                         QStringLiteral("  ") + m_hint + QStringLiteral("  "));
    }
}

void SlideshowWindow::keyPressEvent(QKeyEvent* event)
{
    if (onKey && onKey(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SlideshowWindow::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && onClick)
        onClick();
}

void SlideshowWindow::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (onMouseMove)
        onMouseMove();
}
