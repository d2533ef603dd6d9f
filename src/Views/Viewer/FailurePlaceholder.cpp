#include "Views/Viewer/FailurePlaceholder.h"

#include "App/Theme/LumvexTheme.h"
#include "Utilities/Localization.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"

#include <QPainter>

#include <algorithm>

FailurePlaceholder::FailurePlaceholder(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(TextStyle::font(TextStyle::Style::body, font()));
    setAccessibleName(text());
}

QString FailurePlaceholder::text()
{
    return Localization::text("无法预览该文件");
}

QSize FailurePlaceholder::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {std::max(symbolSide, metrics.horizontalAdvance(text())) + 4, symbolSide + 8 + metrics.height()};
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
                     text());
}
