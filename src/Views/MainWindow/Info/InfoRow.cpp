#include "Views/MainWindow/Info/InfoRow.h"

#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Info/InfoPanelFocus.h"
#include "Views/MainWindow/Info/InfoValueField.h"

#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

using LumvexTheme::Token;

InfoRow InfoRow::make(QWidget* parent, const QFont& titleFont, const QFont& valueFont, const QWidget* context)
{
    InfoRow row;
    row.row = new QWidget(parent);
    auto* layout = new QVBoxLayout(row.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    row.title = new QLabel(row.row);
    row.title->setTextFormat(Qt::PlainText);
    row.title->setFont(titleFont);
    row.value = new InfoValueField(valueFont, row.row);
    // The caption names its value for a screen reader.
    row.title->setBuddy(row.value);
    layout->addWidget(row.title);
    layout->addWidget(row.value);
    row.restyle(context);
    return row;
}

void InfoRow::show(QList<InfoRow>& rows, const QList<InfoPanelContent::Row>& content, QVBoxLayout* layout,
                   const std::function<InfoRow()>& make)
{
    // Rows a file does not need are hidden, not dropped: stepping between a
    // video and a photo would otherwise make new labels, each telling a
    // reader its name before it shows.
    for (qsizetype i = content.size(); i < rows.size(); ++i) {
        InfoPanelFocus::release(rows[i].row);
        rows[i].row->hide();
    }
    for (qsizetype i = 0; i < content.size(); ++i) {
        if (i == rows.size()) {
            rows << make();
            layout->insertWidget(int(i), rows.last().row);
        }
        // Shown first: a hidden label's new text would be told all the same.
        rows[i].row->show();
        rows[i].show(content[i].label, content[i].value);
    }
}

void InfoRow::show(const QString& label, const QString& text) const
{
    if (title->text() != label) {
        title->setText(label);
        value->captionChanged();
    }
    value->setValue(text);
}

void InfoRow::restyle(const QWidget* context) const
{
    InfoValueField::setColor(title, QPalette::WindowText, ThemeColor::color(Token::textSecondary, context));
    InfoValueField::setColor(value, QPalette::Text, ThemeColor::color(Token::textPrimary, context));
}

QPair<QString, QString> InfoRow::text() const
{
    return qMakePair(title->text(), value->toPlainText());
}
