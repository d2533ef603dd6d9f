/*
 * Shows a file name as at most two laid-out lines while keeping the full name for copying. A new
 * text, a resize or a font change leads to relayout, which asks InfoPanelView for the lines and
 * writes them only when they differ. Copying goes the other way: document positions become
 * positions in the joined lines, and original turns those into a range of m_text.
 */
#include "Views/MainWindow/Info/InfoNameView.h"

#include "App/AppNotifications.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Info/InfoPanelView.h"

#include <QEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

InfoNameView::InfoNameView(QWidget* parent, int narrowest) : InfoValueField(parent->font(), parent), m_narrowest(narrowest)
{
    // The lines are laid out here; the document only shows them.
    setLineWrapMode(QTextEdit::NoWrap);
    setBreaksAreLayout(true);
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, [this] { restyle(); });
    restyle();
}

void InfoNameView::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    setAccessibleName(text);
    relayout();
}

QString InfoNameView::original(const QString& name, const QString& shown, qsizetype from, qsizetype to)
{
    // Clamping `to` against the clamped `from` keeps the range within `shown` and its length from
    // going negative.
    from = std::clamp<qsizetype>(from, 0, shown.size());
    to = std::clamp<qsizetype>(to, from, shown.size());
    if (shown == name)
        return name.mid(from, to - from);
    // shown = name.left(head) + "…" + name.right(tail)
    for (qsizetype head = shown.indexOf(QChar(0x2026)); head >= 0; head = shown.indexOf(QChar(0x2026), head + 1)) {
        // A name may hold a "…" of its own, so each one is tried until the text on both sides
        // matches the name's start and end. The length test keeps head and tail from overlapping
        // in the name.
        const qsizetype tail = shown.size() - head - 1;
        if (tail > name.size() - head || !name.startsWith(QStringView(shown).left(head))
            || !name.endsWith(QStringView(shown).right(tail)))
            continue;
        const qsizetype tailStart = name.size() - tail;
        // For "holiday.jpeg" shown as "hol…peg", head is 3 and tailStart 9. Selecting "l…" is 2 to
        // 4, which maps to 2 and 9 and gives "liday.j".
        auto map = [&](qsizetype i) { return i <= head ? i : i - head - 1 + tailStart; };
        return name.mid(map(from), map(to) - map(from));
    }
    return shown.mid(from, to - from);
}

QMimeData* InfoNameView::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    // Document positions count one separator between lines; the shown text
    // runs the lines together.
    auto shownIndex = [this](int position) { return position - document()->findBlock(position).blockNumber(); };
    auto* data = new QMimeData;
    // With lines "abc" and "def", position 5 lies in block 1 and becomes index 4, the "e" of
    // "abcdef".
    data->setText(original(m_text, m_lines.join(QString()), shownIndex(cursor.selectionStart()),
                           shownIndex(cursor.selectionEnd())));
    return data;
}

void InfoNameView::resizeEvent(QResizeEvent* event)
{
    InfoValueField::resizeEvent(event);
    relayout();
}

void InfoNameView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        relayout();
    if (event->type() == QEvent::PaletteChange)
        restyle();
    InfoValueField::changeEvent(event);
}

void InfoNameView::restyle()
{
    setColor(this, QPalette::Text, ThemeColor::color(LumvexTheme::Token::textPrimary, this));
}

void InfoNameView::relayout()
{
    const int width = viewport()->width();
    const QStringList lines = InfoPanelView::elidedLines(m_text, font(), std::max(m_narrowest, width), 2);
    // Two names can elide to the same lines. m_text is already the new one by then, so copying
    // still gives the right name.
    if (lines == m_lines)
        return;
    m_lines = lines;
    setValue(lines.join(QLatin1Char('\n')));
}
