/*
 * Paints a warning symbol with a line of text below it, the words chosen by an error number.
 * setError renews the accessible name, the size and the drawing when the words change. sizeHint
 * and paintEvent share one arithmetic, symbol, gap of 8, text, and must change together.
 */
#include "Views/Viewer/FailurePlaceholder.h"

#include "App/Theme/LumvexTheme.h"
#include "Utilities/Localization.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"

#include <QPainter>

#include <algorithm>
#include <cerrno>

FailurePlaceholder::FailurePlaceholder(QWidget* parent) : QWidget(parent)
{
    // Mouse events go to what lies beneath, as if this were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(TextStyle::font(TextStyle::Style::body, font()));
    setError(0);
}

QString FailurePlaceholder::text(int error)
{
    if (error == EACCES)
        return Localization::text("没有权限读取该文件");
    return Localization::text("无法预览该文件");
}

void FailurePlaceholder::setError(int error)
{
    const QString said = text(error);
    // Numbers can share their words: going from 0 to EIO changes nothing.
    if (said == m_text)
        return;
    m_text = said;
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

QSize FailurePlaceholder::sizeHint() const
{
    const QFontMetrics metrics(font());
    // With text 16 high the height is 34 + 8 + 16 = 58.
    return {std::max(symbolSide, metrics.horizontalAdvance(m_text)) + 4, symbolSide + 8 + metrics.height()};
}

void FailurePlaceholder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor ink = ThemeColor::color(LumvexTheme::Token::textSecondary, this);
    const QRect symbol((width() - symbolSide) / 2, 0, symbolSide, symbolSide);
    QPixmap pixmap = Symbols::icon(QStringLiteral("exclamationmark.triangle"), LumvexTheme::Token::textSecondary)
                         .pixmap(symbol.size(), devicePixelRatioF());
    painter.drawPixmap(symbol, pixmap);
    painter.setPen(ink);
    painter.drawText(QRect(0, symbolSide + 8, width(), height() - symbolSide - 8), Qt::AlignHCenter | Qt::AlignTop,
                     m_text);
}
