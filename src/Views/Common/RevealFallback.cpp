#include "Views/Common/RevealFallback.h"

#include "App/AppNotifications.h"
#include "Utilities/DisplayName.h"
#include "Utilities/Localization.h"
#include "Views/Common/PathLabel.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kNameChars = 60;

bool isEscape(const QEvent* event)
{
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

QString shownName(const QString& path)
{
    return DisplayName::oneLine(DisplayName::of(path), kNameChars);
}

QPushButton* tabButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    // Reached with Tab; a click leaves the focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

RevealFallback::RevealFallback(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("revealFallback"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The file's name never breaks inside.
    m_message = new PathLabel(message({}), this);
    m_message->setFont(TextStyle::font(TextStyle::Style::caption, font()));
    m_copy = tabButton(Localization::text("拷贝路径"), this);
    connect(m_copy, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(m_paths.join(QLatin1Char('\n')));
        m_copy->setText(Localization::text("已拷贝路径"));
        m_copy->setAccessibleName(m_copy->text());
    });
    m_close = tabButton(Localization::text("关闭"), this);
    connect(m_close, &QPushButton::clicked, this, &RevealFallback::dismiss);
    row->addWidget(m_message, 1);
    row->addWidget(m_copy);
    row->addWidget(m_close);
    // Where the keys were before Tab brought them here: Escape or 关闭 gives
    // them back.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now && isAncestorOf(now) && old && !isAncestorOf(old) && old->window() == window())
            m_returnFocus = old;
    });
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, &RevealFallback::restyle);
    restyle();
    hide();
}

QString RevealFallback::message(const QStringList& paths)
{
    if (paths.isEmpty())
        return Localization::text("没有文件管理器响应，无法显示文件。");
    const QString first = shownName(paths.first());
    if (paths.size() == 1)
        return Localization::format("没有文件管理器响应，无法显示“%@”。", first);
    return Localization::format("没有文件管理器响应，无法显示“%@”和另外 %lld 项。", first,
                                qlonglong(paths.size() - 1));
}

void RevealFallback::showFor(const QStringList& paths)
{
    m_paths = paths;
    m_message->setText(message(paths));
    m_message->setWhole(paths.isEmpty() ? QStringList() : QStringList{shownName(paths.first())});
    // A screen reader hears it as a notice.
    m_message->setAccessibleName(m_message->text());
    // Beside the saved file's own 关闭, a screen reader tells which closes what.
    m_close->setAccessibleDescription(m_message->text());
    m_copy->setText(Localization::text("拷贝路径"));
    m_copy->setAccessibleName(m_copy->text());
    m_copy->setToolTip(paths.join(QLatin1Char('\n')));
    show();
}

void RevealFallback::dismiss()
{
    QWidget* focus = QApplication::focusWidget();
    const bool hadFocus = focus && isAncestorOf(focus);
    hide();
    m_paths.clear();
    if (hadFocus) {
        if (m_returnFocus && m_returnFocus->isVisible() && m_returnFocus->isEnabled())
            m_returnFocus->setFocus(Qt::OtherFocusReason);
        else if (QWidget* w = window())
            w->setFocus(Qt::OtherFocusReason);
    }
    Q_EMIT dismissed();
}

bool RevealFallback::event(QEvent* event)
{
    // Escape closes it while the keys are in it, before the sheet, the
    // viewer or a shortcut of the window takes it.
    if (event->type() == QEvent::ShortcutOverride && isEscape(event)) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && isEscape(event)) {
        // A held key does not go on to close whatever comes next.
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
            dismiss();
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void RevealFallback::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void RevealFallback::restyle()
{
    // The theme's own text colour, which reads on every ground it places
    // text on; an orange of the desktop's does not on a light one.
    QPalette p = m_message->palette();
    const QColor text = ThemeColor::color(LumvexTheme::Token::textPrimary, this);
    if (p.color(QPalette::WindowText) == text)
        return;
    p.setColor(QPalette::WindowText, text);
    m_message->setPalette(p);
}
