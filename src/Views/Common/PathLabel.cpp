/*
 * Paints a plain-text label with the line breaks PathWrap chooses, and lets mouse and keyboard
 * select and copy the unbroken text. Height, painting and hit testing ask PathWrap with the same
 * font, margins and whole names, so a click lands on the character that was drawn. placed() is the
 * shared step: paintEvent() draws its lines and offsetAt() reads a point back through them. The
 * selection is two offsets into text(), anchor and caret in either order, and copySelection()
 * takes what lies between.
 */
#include "Views/Common/PathLabel.h"

#include "Utilities/Localization.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

namespace {

// One line of text laid out on its own, at (0, 0).
void layOut(QTextLayout& layout)
{
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough that Qt does not wrap again: PathWrap has already chosen the breaks.
    line.setLineWidth(1e6);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
}

} // namespace

PathLabel::PathLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    // The format before the text, which it would otherwise set twice.
    setTextFormat(Qt::PlainText);
    setText(text);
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
    // At least 1 even when the margins use up the width: 10 wide with margins of 8 and 8 asks for
    // 1, not -6.
    return PathWrap::wrapped(text(), font(), std::max(1, width - margins.left() - margins.right()), m_whole);
}

QMargins PathLabel::allMargins() const
{
    // QLabel keeps margin() apart from the contents margins, so both count on each side.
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
    // Measures the same breaks that placed() paints, so the height given here holds the painted
    // lines.
    return fontMetrics().size(0, lines(width)).height() + margins.top() + margins.bottom();
}

QList<PathLabel::Placed> PathLabel::placed() const
{
    const QRect area = rect().marginsRemoved(allMargins());
    const QString shown = text();
    const QList<PathWrap::Line> parts = PathWrap::lines(shown, font(), std::max(1, area.width()), m_whole);
    const QFontMetrics metrics = fontMetrics();
    QStringList texts;
    for (const PathWrap::Line& line : parts)
        texts << shown.mid(line.start, line.length);
    const int block = metrics.size(0, texts.join(u'\n')).height();
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    // Centred unless aligned to the top or bottom. QRect's bottom() and right() lie one short of
    // the edge, hence the + 1: in an area 40 high from 0, a block of 30 starts at 5 when centred
    // and at 39 + 1 - 30 = 10 at the bottom.
    int top = area.top() + (area.height() - block) / 2;
    if (align & Qt::AlignTop)
        top = area.top();
    else if (align & Qt::AlignBottom)
        top = area.bottom() + 1 - block;
    QList<Placed> out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const int width = metrics.horizontalAdvance(texts[i]);
        int left = area.left();
        if (align & Qt::AlignRight)
            left = area.right() + 1 - width;
        else if (align & Qt::AlignHCenter)
            left = area.left() + (area.width() - width) / 2;
        out.append({parts[i], QPointF(left, top + i * metrics.lineSpacing())});
    }
    return out;
}

void PathLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette::ColorGroup group = !isEnabled() ? QPalette::Disabled
                                       : isActiveWindow() ? QPalette::Active
                                                          : QPalette::Inactive;
    painter.setPen(palette().color(group, foregroundRole()));
    const qsizetype from = std::min(m_anchor, m_caret);
    const qsizetype to = std::max(m_anchor, m_caret);
    const QString shown = text();
    for (const Placed& p : placed()) {
        QTextLayout layout(shown.mid(p.line.start, p.line.length), font());
        layOut(layout);
        QList<QTextLayout::FormatRange> selections;
        // The selection cut to this line, then counted from the line's start: for a line of 5 from
        // offset 10, a selection of 12 to 20 becomes 12 to 15, a range from 2 of length 3. A line
        // outside the selection gets no range.
        const qsizetype start = std::max(from, p.line.start);
        const qsizetype end = std::min(to, p.line.start + p.line.length);
        if (end > start) {
            QTextLayout::FormatRange range;
            range.start = int(start - p.line.start);
            range.length = int(end - start);
            range.format.setBackground(palette().brush(group, QPalette::Highlight));
            range.format.setForeground(palette().brush(group, QPalette::HighlightedText));
            selections << range;
        }
        layout.draw(&painter, p.origin, selections);
    }
}

qsizetype PathLabel::offsetAt(const QPoint& point) const
{
    const QList<Placed> lines = placed();
    if (lines.isEmpty())
        return 0;
    const int spacing = fontMetrics().lineSpacing();
    // A point above the text takes the first line and one below it the last, so a drag beyond the
    // label still selects.
    const qsizetype index =
        std::clamp<qsizetype>(qsizetype(std::floor((point.y() - lines.first().origin.y()) / spacing)), 0,
                              lines.size() - 1);
    const Placed& p = lines[index];
    QTextLayout layout(text().mid(p.line.start, p.line.length), font());
    layOut(layout);
    // The line's start turns the cursor position back into an offset in text(): cursor 3 in a line
    // starting at 12 is 15.
    return p.line.start + layout.lineAt(0).xToCursor(point.x() - p.origin.x());
}

void PathLabel::setSelectable(bool selectable)
{
    m_selectable = selectable;
    // The key handlers need the focus; a click gives it, while Tab passes the label by.
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    if (selectable)
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
    // Otherwise the old selection would stay painted after the mouse can no longer change it.
    if (!selectable)
        selectPart(0, 0);
}

QString PathLabel::selectedPart() const
{
    // Clamped again here, since a shorter text may have been set after the offsets were taken.
    const qsizetype from = std::clamp<qsizetype>(std::min(m_anchor, m_caret), 0, text().size());
    const qsizetype to = std::clamp<qsizetype>(std::max(m_anchor, m_caret), 0, text().size());
    return text().mid(from, to - from);
}

void PathLabel::selectPart(qsizetype start, qsizetype length)
{
    m_anchor = std::clamp<qsizetype>(start, 0, text().size());
    // The caret is kept from going before the anchor, so a negative length selects nothing; start
    // 8 with length 5 in a text of 10 selects 8 to 10.
    m_caret = std::clamp<qsizetype>(start + length, m_anchor, text().size());
    update();
}

void PathLabel::copySelection(QClipboard::Mode mode) const
{
    const QString part = selectedPart();
    // An empty selection leaves the clipboard as it was, so a plain click does not wipe it.
    if (part.isEmpty())
        return;
    if (mode == QClipboard::Selection && !QApplication::clipboard()->supportsSelection())
        return;
    QApplication::clipboard()->setText(part, mode);
}

bool PathLabel::event(QEvent* event)
{
    // Ctrl+C and Ctrl+A are the label's while it has the keys and something
    // to copy, before a shortcut of the window takes them.
    if (event->type() == QEvent::ShortcutOverride && m_selectable) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Once the override is accepted, Qt sends the key on as a KeyPress, which keyPressEvent()
        // handles. Copy with nothing selected is not claimed and stays open to the window's
        // shortcut.
        if ((key->matches(QKeySequence::Copy) && !selectedPart().isEmpty()) || key->matches(QKeySequence::SelectAll)) {
            event->accept();
            return true;
        }
    }
    return QLabel::event(event);
}

void PathLabel::mousePressEvent(QMouseEvent* event)
{
    if (!m_selectable || event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    // Anchor and caret meet here, which drops the former selection; moves then shift only the
    // caret.
    m_anchor = m_caret = offsetAt(event->position().toPoint());
    m_dragging = true;
    update();
    event->accept();
}

void PathLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    m_caret = offsetAt(event->position().toPoint());
    update();
    event->accept();
}

void PathLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    m_caret = offsetAt(event->position().toPoint());
    update();
    copySelection(QClipboard::Selection);
    event->accept();
}

void PathLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_selectable || event->button() != Qt::LeftButton) {
        QLabel::mouseDoubleClickEvent(event);
        return;
    }
    // The word under the pointer; a path's part between two "/" counts as one.
    const QString shown = text();
    const qsizetype at = std::min(offsetAt(event->position().toPoint()), shown.size());
    const auto wordChar = [&](qsizetype i) {
        return i >= 0 && i < shown.size() && !shown.at(i).isSpace() && shown.at(i) != u'/';
    };
    // Grows both ways from the pointer: in "/home/ann/a.txt" offset 7 gives 6 to 9, "ann".
    // m_dragging is not set here, so the release after the double click leaves the word selected.
    qsizetype start = at;
    while (wordChar(start - 1))
        --start;
    qsizetype end = at;
    while (wordChar(end))
        ++end;
    selectPart(start, end - start);
    copySelection(QClipboard::Selection);
    event->accept();
}

void PathLabel::keyPressEvent(QKeyEvent* event)
{
    if (m_selectable && event->matches(QKeySequence::Copy) && !selectedPart().isEmpty()) {
        copySelection(QClipboard::Clipboard);
        event->accept();
        return;
    }
    if (m_selectable && event->matches(QKeySequence::SelectAll)) {
        selectPart(0, text().size());
        copySelection(QClipboard::Selection);
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void PathLabel::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_selectable) {
        QLabel::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    QAction* copy = menu.addAction(Localization::text("拷贝"), this, [this] { copySelection(QClipboard::Clipboard); });
    copy->setEnabled(!selectedPart().isEmpty());
    menu.addAction(Localization::text("全选"), this, [this] { selectPart(0, text().size()); });
    // exec() returns once the menu has closed, so the menu can live on the stack.
    menu.exec(event->globalPos());
}
