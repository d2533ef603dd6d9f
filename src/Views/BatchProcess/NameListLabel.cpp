#include "Views/BatchProcess/NameListLabel.h"

#include "App/Texts/NameListLine.h"

#include <QEvent>
#include <QFontMetricsF>

#include <algorithm>

NameListLabel::NameListLabel(QStringList names, std::function<QString(const QString& list)> sentence, QWidget* parent)
    : QLabel(parent)
    , m_names(std::move(names))
    , m_sentence(std::move(sentence))
    , m_whole(m_sentence(NameListLine::joined(m_names)))
{
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setToolTip(m_whole);
    setAccessibleName(m_whole);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setText(m_whole);
}

QSize NameListLabel::sizeHint() const
{
    // The sheet's width decides, not the list's.
    return {0, QLabel::sizeHint().height()};
}

QSize NameListLabel::minimumSizeHint() const
{
    return sizeHint();
}

void NameListLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refit();
}

void NameListLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        refit();
}

void NameListLabel::refit()
{
    const QFontMetricsF metrics(font());
    const qreal room = std::max<qreal>(contentsRect().width() - 2 * margin(), 1);
    // The lines a text takes at this width, wrapped as the label wraps it;
    // `never` for one with a word wider than the room.
    constexpr int never = 1 << 20;
    const auto lines = [&](const QString& line) {
        const QRectF box = metrics.boundingRect(QRectF(0, 0, room, 1e6), Qt::TextWordWrap, line);
        return box.width() > room + 0.5 ? never : std::max(1, qRound(box.height() / metrics.lineSpacing()));
    };
    // One line, unless the sentence needs more to name its first file whole
    // (a long English sentence beside a narrow sheet): a line that names
    // files shows at least one.
    const QString first = m_names.size() <= 1
                              ? m_whole
                              : m_sentence(NameListLine::joined({m_names.first(), QStringLiteral("…")}));
    const int allowed = lines(first) == never ? 1 : lines(first);
    const QString shown =
        NameListLine::fittedTo(m_names, m_sentence, [&](const QString& line) { return lines(line) <= allowed; });
    if (wordWrap() != (allowed > 1))
        setWordWrap(allowed > 1);
    if (shown != text())
        setText(shown);
}
