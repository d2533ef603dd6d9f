/*
 * Keeps two versions of one text: the document as painted, and the reading a screen reader gets,
 * without the invisible characters. Reading maps offsets between the two, and the accessible
 * interface converts through it whenever a reader asks for or moves the caret or selection. A new
 * value goes into the document with the document's signals blocked, then one update event carries
 * the old and new readings. The height follows the layout's size signal, so wrapping decides how
 * tall the field is.
 */
#include "Views/MainWindow/Info/InfoValueField.h"

#include "Utilities/InfoFormatters.h"
#include "Views/Common/Accessibility.h"
#include "Views/Common/FocusRing.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessibleWidget>
#include <QSignalBlocker>
#include <QMimeData>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The field's text and its reading without the invisible characters, with
// the offsets of one in the other.
struct Reading {
    QString text;           // as read
    QList<int> documentAt;  // per read character (and one past the end): its document position

    Reading(const QString& document, bool breaksAreLayout)
    {
        for (int i = 0; i < document.size(); ++i) {
            const QString c = Accessibility::readable(QString(document.at(i)));
            // With breaksAreLayout, "ab\nc" reads as "abc" and documentAt becomes {0, 1, 3, 4}:
            // the break at 2 has no read character, and 4 is the end.
            if (c.isEmpty() || (breaksAreLayout && c == QLatin1String("\n")))
                continue;
            text += c;
            documentAt << i;
        }
        // The end entry lets a caret or selection sit behind the last character, and gives an
        // empty reading one valid position.
        documentAt << int(document.size());
    }

    // Offsets outside the reading are clamped: with {0, 1, 3, 4}, offset 9 becomes 3 and gives
    // position 4.
    int documentPosition(int offset) const { return documentAt.value(std::clamp(offset, 0, int(text.size()))); }
    int offset(int documentPosition) const
    {
        // The search relies on documentAt ascending. A position on a dropped character goes to the
        // next one read: with {0, 1, 3, 4}, position 2 gives offset 2, the "c" at 3.
        return int(std::lower_bound(documentAt.begin(), documentAt.end(), documentPosition) - documentAt.begin());
    }
};

// Offsets passed in or out count characters of the reading, while the field's cursor uses document
// positions; mixing the two shifts the caret after a dropped character. Readings are built per
// call, so none outlives a change of text.
class InfoValueAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit InfoValueAccessible(InfoValueField* field)
        : QAccessibleWidget(field, QAccessible::EditableText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast moves the pointer to the second base class; a plain this returned as void*
        // would point at the wrong one.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return Accessibility::labelOf(field());
        case QAccessible::Value:
            return field()->readableText();
        default:
            return Accessibility::readable(QAccessibleWidget::text(t));
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // The role is EditableText, so the state has to say that the text cannot be typed into.
        s.readOnly = true;
        s.selectableText = true;
        s.multiLine = true;
        return s;
    }

    // A leaf: its viewport and hidden scroll bars are no parts of its reading.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        // The zeros set above stand for "no selection" on the early return. The field has one
        // selection at most, so only index 0 has an answer.
        const QTextCursor cursor = field()->textCursor();
        if (index != 0 || !cursor.hasSelection())
            return;
        const Reading r = reading();
        *start = r.offset(cursor.selectionStart());
        *end = r.offset(cursor.selectionEnd());
    }
    int selectionCount() const override { return field()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override
    {
        QTextCursor cursor = field()->textCursor();
        cursor.clearSelection();
        field()->setTextCursor(cursor);
    }
    void setSelection(int, int start, int end) override
    {
        // The start becomes the anchor and the end the caret. The index is ignored, and
        // addSelection comes here too, replacing whatever was selected.
        const Reading r = reading();
        QTextCursor cursor = field()->textCursor();
        cursor.setPosition(r.documentPosition(start));
        cursor.setPosition(r.documentPosition(end), QTextCursor::KeepAnchor);
        field()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return reading().offset(field()->textCursor().position()); }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor = field()->textCursor();
        cursor.setPosition(reading().documentPosition(position));
        field()->setTextCursor(cursor);
    }
    QString text(int start, int end) const override
    {
        const QString text = field()->readableText();
        start = std::clamp(start, 0, int(text.size()));
        // A negative end means the end of the text: for five characters, (3, -1) gives the last
        // two. An end before the start is raised to it, so (4, 2) gives an empty string.
        end = end < 0 ? int(text.size()) : std::clamp(end, start, int(text.size()));
        return text.mid(start, end - start);
    }
    int characterCount() const override { return int(field()->readableText().size()); }
    QRect characterRect(int offset) const override
    {
        QTextCursor cursor(field()->document());
        cursor.setPosition(reading().documentPosition(offset));
        const QRect at = field()->cursorRect(cursor);
        const QString c = text(offset, offset + 1);
        // The cursor's rectangle is only the caret, so the width comes from the character's
        // advance; past the last character it is zero.
        const QRect local(at.topLeft(), QSize(field()->fontMetrics().horizontalAdvance(c), at.height()));
        return QRect(field()->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = field()->viewport()->mapFromGlobal(point);
        // Checked first, since cursorForPosition would give the nearest position even for a point
        // outside.
        if (!field()->viewport()->rect().contains(local))
            return -1;
        return reading().offset(field()->cursorForPosition(local).position());
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        // The whole text is one run without attributes.
        return {};
    }

private:
    InfoValueField* field() const { return static_cast<InfoValueField*>(widget()); }
    Reading reading() const { return Reading(field()->document()->toPlainText(), field()->breaksAreLayout()); }
};

QAccessibleInterface* infoValueFactory(const QString& className, QObject* object)
{
    // The field has no meta-object of its own; Qt asks by QTextEdit.
    if (className != QLatin1String("QTextEdit"))
        return nullptr;
    // A plain QTextEdit arrives under the same class name; the dynamic_cast tells it apart, and
    // null leaves it to Qt's other factories.
    auto* field = dynamic_cast<InfoValueField*>(object);
    return field ? new InfoValueAccessible(field) : nullptr;
}

} // namespace

InfoValueField::InfoValueField(const QFont& font, QWidget* parent) : QTextEdit(parent)
{
    Accessibility::installFactory(infoValueFactory);
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The ignored width lets a layout make the field narrower than its text, which then wraps; the
    // height is left to the handler below.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Comes after setReadOnly, which resets these flags and would drop selection by keyboard.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    setFont(font);
    // One line tall until the layout reports a size.
    setFixedHeight(fontMetrics().lineSpacing());
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF& size) {
                const QMargins margins = contentsMargins();
                // Rounded up so the last line is not cut: a document 33.2 high with no margins
                // gives 34.
                const int height = std::max(1, int(std::ceil(size.height()))) + margins.top() + margins.bottom();
                if (this->height() != height || minimumHeight() != height)
                    setFixedHeight(height);
            });
}

void InfoValueField::setValue(const QString& text)
{
    // The raw text: the plain one turns a date's no-break spaces into spaces.
    if (document()->toRawText() == text)
        return;
    // Must be read before the document changes, as the event below needs the old words.
    const QString before = readableText();
    {
        // Qt's text control would tell a reader the new text itself, joiners and all.
        const QSignalBlocker quiet(document());
        // Only the document's signals are blocked; its layout is another object and still reports
        // the size that sets the height.
        setPlainText(text);
    }
    if (!Accessibility::isActive())
        return;
    // The bridge makes a text change of it; a value change it refuses for a text.
    QAccessibleTextUpdateEvent event(this, 0, before, readableText());
    Accessibility::send(event);
}

void InfoValueField::setAlignment(Qt::Alignment alignment)
{
    // Qt's text control reports a new alignment as a new text, joiners and all.
    const QSignalBlocker quiet(document());
    QTextEdit::setAlignment(alignment);
}

void InfoValueField::captionChanged()
{
    Accessibility::notify(this, QAccessible::NameChanged);
}

QString InfoValueField::readableText() const
{
    return Reading(document()->toPlainText(), m_breaksAreLayout).text;
}

void InfoValueField::setColor(QWidget* widget, QPalette::ColorRole role, const QColor& color)
{
    // A copy of the whole palette, so the other roles keep their colours.
    QPalette p = widget->palette();
    if (p.color(role) == color)
        return;
    p.setColor(role, color);
    widget->setPalette(p);
}

QMimeData* InfoValueField::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    // Only plain text is offered, so a paste brings no font or colour along. Whoever asked for the
    // data owns it.
    data->setText(InfoFormatters::withoutJoiners(textCursor().selection().toPlainText()));
    return data;
}

void InfoValueField::paintEvent(QPaintEvent* event)
{
    QTextEdit::paintEvent(event);
    QPainter p(viewport());
    // Painted after the base class so that the ring lies over the text.
    FocusRing::paint(p, this, QRectF(viewport()->rect()), 4);
}

void InfoValueField::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    // The ring runs along the viewport's edge, so all of it is repainted, not just the caret or
    // selection.
    viewport()->update();
}

void InfoValueField::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    // Without this the ring could stay painted after the focus has gone.
    viewport()->update();
}
