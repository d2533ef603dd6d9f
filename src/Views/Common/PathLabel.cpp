#include "Views/Common/PathLabel.h"

#include "Views/Common/PathWrap.h"

#include <QPainter>
#include <QStyle>

PathLabel::PathLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PathLabel::setWhole(const QStringList& whole)
{
    m_whole = whole;
    updateGeometry();
    update();
}

QString PathLabel::lines(int width) const
{
    const QMargins margins = allMargins();
    return PathWrap::wrapped(text(), font(), std::max(1, width - margins.left() - margins.right()), m_whole);
}

QMargins PathLabel::allMargins() const
{
    return contentsMargins() + QMargins(margin(), margin(), margin(), margin());
}

QSize PathLabel::sizeHint() const
{
    // On one line.
    const QString line = QString(text()).replace(u'\n', u' ');
    return QSize(fontMetrics().horizontalAdvance(line), fontMetrics().height()).grownBy(allMargins());
}

QSize PathLabel::minimumSizeHint() const
{
    // As small as a wrapping label: a layout that cannot give the whole
    // parts their width still fits it; wholeWidth() says what they need.
    const QSize hint = sizeHint();
    return QSize(std::min(hint.width(), fontMetrics().averageCharWidth() * 8), hint.height());
}

int PathLabel::wholeWidth() const
{
    const QMargins margins = allMargins();
    return PathWrap::widestPart(text(), font(), m_whole) + margins.left() + margins.right();
}

int PathLabel::heightForWidth(int width) const
{
    const QMargins margins = allMargins();
    return fontMetrics().size(0, lines(width)).height() + margins.top() + margins.bottom();
}

void PathLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect().marginsRemoved(allMargins());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), lines(width()), foregroundRole());
}
