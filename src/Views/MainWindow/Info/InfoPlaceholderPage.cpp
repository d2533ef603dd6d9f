/*
 * Lays out an icon label over a wrapped text label and switches them between two states:
 * showContent sets the text and whether the icon shows, while restyle alone supplies the colour
 * and the pixmap, so the icon stays blank until restyle has run.
 */
#include "Views/MainWindow/Info/InfoPlaceholderPage.h"

#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Info/InfoValueField.h"

#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

InfoPlaceholderPage::InfoPlaceholderPage(const QFont& textFont, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    m_symbol = new QLabel(this);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignHCenter);
    m_text->setFont(textFont);
    layout->addStretch(1);
    layout->addWidget(m_symbol, 0, Qt::AlignHCenter);
    layout->addWidget(m_text, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

void InfoPlaceholderPage::showContent(const InfoPanelContent::Content& content)
{
    // Whatever is not Multiple, details included, falls to the no-file text.
    if (const auto* multiple = std::get_if<InfoPanelContent::Multiple>(&content)) {
        m_text->setText(multiple->text());
        m_symbol->show();
    } else {
        m_text->setText(InfoPanelContent::noFileText());
        m_symbol->hide();
    }
}

QString InfoPlaceholderPage::text() const
{
    return m_text->text();
}

bool InfoPlaceholderPage::hasSymbol() const
{
    // Asked relative to the page, so the answer holds even while the page itself is hidden.
    return m_symbol->isVisibleTo(this);
}

void InfoPlaceholderPage::restyle(const QWidget* context, const QIcon& stack)
{
    InfoValueField::setColor(m_text, QPalette::WindowText,
                             ThemeColor::color(LumvexTheme::Token::textSecondary, context));
    // At a ratio of 2 the 30-pixel symbol is asked for with 60 device pixels a side.
    m_symbol->setPixmap(stack.pixmap(QSize(30, 30), context->devicePixelRatioF()));
}
