/*
 * Keeps the whole text in m_full and hands QLabel a shortened copy, made anew whenever the text,
 * the size or the font changes. The width hint is measured on the whole text, not on the shown
 * one.
 */
#include "Views/Common/ElidedLabel.h"

#include <QEvent>

ElidedLabel::ElidedLabel(QWidget* parent, Qt::TextElideMode mode) : QLabel(parent), m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text)
{
    if (text == m_full && !text.isEmpty())
        return;
    m_full = text;
    setToolTip(text);
    setAccessibleName(text);
    updateGeometry();
    elide();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

QSize ElidedLabel::sizeHint() const
{
    // The spare pixel leaves room for rounding: without margin or frame, an 80 wide text asks for
    // 81 and is shown whole.
    return {fontMetrics().horizontalAdvance(m_full) + 2 * margin() + 1, QLabel::sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elide();
}

void ElidedLabel::elide()
{
    const int room = contentsRect().width() - 2 * margin();
    const QString shown = fontMetrics().elidedText(m_full, m_mode, std::max(room, 0));
    // QLabel's setter, so m_full stays whole and a wider label can show more again.
    if (shown != text())
        QLabel::setText(shown);
}
