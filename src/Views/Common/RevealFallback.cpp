#include "Views/Common/RevealFallback.h"

#include "Utilities/Localization.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

RevealFallback::RevealFallback(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("revealFallback"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_message = new QLabel(Localization::text("没有文件管理器响应，无法显示文件。"), this);
    m_message->setWordWrap(true);
    m_message->setFont(TextStyle::font(TextStyle::Style::caption, font()));
    m_copy = new QPushButton(Localization::text("拷贝路径"), this);
    m_copy->setAutoDefault(false);
    // Reached with Tab; a click leaves the focus where it was.
    m_copy->setFocusPolicy(Qt::TabFocus);
    connect(m_copy, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(m_paths.join(QLatin1Char('\n')));
        m_copy->setText(Localization::text("已拷贝路径"));
        m_copy->setAccessibleName(m_copy->text());
    });
    row->addWidget(m_message, 1);
    row->addWidget(m_copy);
    restyle();
    hide();
}

void RevealFallback::showFor(const QStringList& paths)
{
    m_paths = paths;
    m_copy->setText(Localization::text("拷贝路径"));
    m_copy->setAccessibleName(m_copy->text());
    m_copy->setToolTip(paths.join(QLatin1Char('\n')));
    show();
    // A screen reader hears it as a notice.
    m_message->setAccessibleName(m_message->text());
}

void RevealFallback::setMessage(const QString& text)
{
    m_message->setText(text);
    m_message->setAccessibleName(text);
}

void RevealFallback::setMessageColor(LumvexTheme::Token token)
{
    m_messageColor = token;
    restyle();
}

void RevealFallback::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void RevealFallback::restyle()
{
    QPalette p = m_message->palette();
    p.setColor(QPalette::WindowText, ThemeColor::color(m_messageColor, this));
    m_message->setPalette(p);
}
