#include "Views/Viewer/FailurePlaceholder.h"

#include "App/Theme/LumvexTheme.h"
#include "Utilities/Localization.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cerrno>

#include <unistd.h>

FailurePlaceholder::FailurePlaceholder(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(TextStyle::font(TextStyle::Style::body, font()));
    setPath(QString());
}

QString FailurePlaceholder::text(const QString& path)
{
    if (!path.isEmpty() && ::access(QFile::encodeName(path).constData(), R_OK) != 0 && errno == EACCES)
        return Localization::text("没有权限读取该文件");
    return Localization::text("无法预览该文件");
}

void FailurePlaceholder::setPath(const QString& path)
{
    const QString said = text(path);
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
