#include "Views/BatchProcess/NameListLabel.h"

#include "App/Texts/NameListLine.h"

#include <QEvent>
#include <QFontMetricsF>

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
    const qreal room = contentsRect().width() - 2 * margin();
    const QString shown = NameListLine::fitted(
        m_names, m_sentence, [&metrics](const QString& line) { return metrics.horizontalAdvance(line); }, room);
    if (shown != text())
        setText(shown);
}
