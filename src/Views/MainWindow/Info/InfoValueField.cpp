#include "Views/MainWindow/Info/InfoValueField.h"

#include "Utilities/InfoFormatters.h"
#include "Views/Common/FocusRing.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QTextDocumentFragment>
#include <QPainter>

#include <algorithm>
#include <cmath>

InfoValueField::InfoValueField(const QFont& font, QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    setFont(font);
    setFixedHeight(fontMetrics().lineSpacing());
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF& size) {
                const QMargins margins = contentsMargins();
                const int height = std::max(1, int(std::ceil(size.height()))) + margins.top() + margins.bottom();
                if (this->height() != height || minimumHeight() != height)
                    setFixedHeight(height);
            });
}

void InfoValueField::setColor(QWidget* widget, QPalette::ColorRole role, const QColor& color)
{
    QPalette p = widget->palette();
    if (p.color(role) == color)
        return;
    p.setColor(role, color);
    widget->setPalette(p);
}

QMimeData* InfoValueField::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    data->setText(InfoFormatters::withoutJoiners(textCursor().selection().toPlainText()));
    return data;
}

void InfoValueField::paintEvent(QPaintEvent* event)
{
    QTextEdit::paintEvent(event);
    QPainter p(viewport());
    FocusRing::paint(p, this, QRectF(viewport()->rect()), 4);
}

void InfoValueField::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    viewport()->update();
}

void InfoValueField::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    viewport()->update();
}
