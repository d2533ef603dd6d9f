/*
 * Gives a radio button the style's push button look. Both the size hint and the painting start
 * from initOption(), so the button is measured for the state it is drawn in.
 */
#include "Views/Common/SegmentButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

SegmentButton::SegmentButton(const QString& text, QWidget* parent) : QRadioButton(text, parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void SegmentButton::initOption(QStyleOptionButton* option) const
{
    option->initFrom(this);
    option->text = text();
    option->features = QStyleOptionButton::None;
    // A segment being pressed already looks chosen, before the release checks it.
    option->state |= isChecked() || isDown() ? QStyle::State_Sunken | QStyle::State_On : QStyle::State_Raised;
}

QSize SegmentButton::sizeHint() const
{
    QStyleOptionButton option;
    initOption(&option);
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, option.text);
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, text, this).expandedTo(QSize(48, 0));
}

void SegmentButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initOption(&option);
    painter.drawControl(QStyle::CE_PushButton, option);
}
