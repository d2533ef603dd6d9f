/*
 * Sizes and paints the status capsule. Measuring splits the message into lines and keeps them in
 * m_lines; painting and shownText() read those lines, so capsuleSize() has to run for the current
 * text before either shows it. Both steps use the same font and paddings.
 */
#include "Views/MainWindow/Pop/PopViewerStatus.h"

#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Pop/PopActionRow.h"
#include "Views/MainWindow/Pop/PopStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The header's status capsule's numbers.
constexpr int kPadding = 10;
constexpr int kVertical = 4;

} // namespace

PopViewerStatus::PopViewerStatus(AppState& state, QWidget* parent)
    : ViewerStatusCapsule(state, parent)
{
}

QFont PopViewerStatus::textFont() const
{
    return PopStyle::font(font(), 11, QFont::DemiBold);
}

QString PopViewerStatus::shownText() const
{
    // m_lines may still hold an earlier message, so an empty text is checked for first.
    return text().isEmpty() ? QString() : m_lines.join(QLatin1Char('\n'));
}

QStringList PopViewerStatus::linesFor(const QString& text, int room) const
{
    const int textRoom = std::max(1, room - 2 * kPadding);
    QString shown = PopActionRow::statusWithNameElided(text, textFont(), textRoom);
    // When the elision yields nothing, the full message is split instead.
    if (shown.isEmpty())
        shown = text;
    return PopActionRow::statusLinesFor(shown, textFont(), textRoom);
}

QSize PopViewerStatus::capsuleSize(const QString& text, int room) const
{
    m_lines = linesFor(text, room);
    const QFontMetrics metrics(textFont());
    int widest = 0;
    // One spare pixel per line keeps the box from being too tight for its text.
    for (const QString& line : m_lines)
        widest = std::max(widest, metrics.horizontalAdvance(line) + 1);
    // With no lines the capsule still gets one line's height.
    const int lines = std::max<int>(1, int(m_lines.size()));
    const int height = lines == 1 ? metrics.height() : lines * metrics.lineSpacing();
    return {std::min(room, widest + 2 * kPadding), height + 2 * kVertical};
}

// The text argument is ignored in favour of the measured lines.
void PopViewerStatus::paintCapsule(QPainter& painter, const QRectF& r, const QString&)
{
    const QFont font = textFont();
    if (m_lines.size() <= 1) {
        painter.fillPath(PopStyle::capsule(r), ThemeColor::color(LumvexTheme::Token::accent, this));
    } else {
        // Two lines: a capsule's ends would crowd them; the one-line radius serves.
        const qreal radius = (QFontMetrics(font).height() + 2 * kVertical) / 2.0;
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        painter.fillPath(path, ThemeColor::color(LumvexTheme::Token::accent, this));
    }
    painter.setFont(font);
    painter.setPen(ThemeColor::color(LumvexTheme::Token::onAccent, this));
    painter.drawText(r.adjusted(kPadding, kVertical, -kPadding, -kVertical), Qt::AlignCenter,
                     m_lines.join(QLatin1Char('\n')));
}
