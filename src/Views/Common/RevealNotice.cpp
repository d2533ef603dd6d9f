#include "Views/Common/RevealNotice.h"

#include "App/AppNotifications.h"
#include "Utilities/DisplayName.h"
#include "Utilities/Localization.h"
#include "Views/Common/RevealFallback.h"
#include "Views/Common/ThemeColor.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int kNoticeMaxWidth = 520;
constexpr int kNoticeMargin = 16;
constexpr qreal kNoticeRadius = 8;
constexpr int kNameChars = 60;

bool isEscape(const QEvent* event)
{
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

// `top` painted over the opaque `under`.
QColor paintedOver(const QColor& top, const QColor& under)
{
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)),
                            float(top.greenF() * a + under.greenF() * (1 - a)),
                            float(top.blueF() * a + under.blueF() * (1 - a)));
}

} // namespace

std::function<void(const QStringList& paths)> RevealNotice::forWindowOf(const QWidget* anchor)
{
    return [anchor = QPointer<const QWidget>(anchor)](const QStringList& paths) {
        if (anchor)
            of(anchor->window())->showFor(paths);
    };
}

RevealNotice* RevealNotice::of(QWidget* window)
{
    if (auto* notice = window->findChild<RevealNotice*>(QString(), Qt::FindDirectChildrenOnly))
        return notice;
    return new RevealNotice(window);
}

QString RevealNotice::message(const QStringList& paths)
{
    if (paths.isEmpty())
        return Localization::text("没有文件管理器响应，无法显示文件。");
    const QString first = DisplayName::oneLine(DisplayName::of(paths.first()), kNameChars);
    if (paths.size() == 1)
        return Localization::format("没有文件管理器响应，无法显示“%@”。", first);
    return Localization::format("没有文件管理器响应，无法显示“%@”和另外 %lld 项。", first,
                                qlonglong(paths.size() - 1));
}

RevealNotice::RevealNotice(QWidget* window) : QFrame(window)
{
    setObjectName(QStringLiteral("revealNotice"));
    setFrameShape(QFrame::NoFrame);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(8);
    m_fallback = new RevealFallback(this);
    m_fallback->setMessageColor(LumvexTheme::Token::textPrimary);
    auto* close = new QPushButton(Localization::text("关闭"), this);
    close->setAutoDefault(false);
    close->setFocusPolicy(Qt::TabFocus);
    connect(close, &QPushButton::clicked, this, &RevealNotice::dismiss);
    row->addWidget(m_fallback, 1);
    row->addWidget(close);
    window->installEventFilter(this);
    // Where the keys were before Tab brought them here: Escape or 关闭 gives
    // them back.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now && isAncestorOf(now) && old && !isAncestorOf(old) && old->window() == this->window())
            m_returnFocus = old;
    });
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, [this] {
        m_fallback->setMessageColor(LumvexTheme::Token::textPrimary);
        update();
    });
    hide();
}

void RevealNotice::showFor(const QStringList& paths)
{
    m_fallback->showFor(paths);
    m_fallback->setMessage(message(paths));
    show();
    raise();
    place();
}

void RevealNotice::dismiss()
{
    QWidget* focus = QApplication::focusWidget();
    const bool hadFocus = focus && isAncestorOf(focus);
    hide();
    if (!hadFocus)
        return;
    if (m_returnFocus && m_returnFocus->isVisible() && m_returnFocus->isEnabled())
        m_returnFocus->setFocus(Qt::OtherFocusReason);
    else if (QWidget* w = window())
        w->setFocus(Qt::OtherFocusReason);
}

bool RevealNotice::event(QEvent* event)
{
    // Escape closes the notice while the keys are in it, before any
    // shortcut of the window takes it.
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
    return QFrame::event(event);
}

bool RevealNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize && isVisible())
        place();
    return QFrame::eventFilter(watched, event);
}

void RevealNotice::paintEvent(QPaintEvent*)
{
    // A floating bar: the dock's fill with a line around it, made opaque on
    // the theme's own ground so that its text keeps its contrast.
    const QColor window = palette().color(QPalette::Window);
    const QColor ground = paintedOver(ThemeColor::color(LumvexTheme::Token::dockFill, this),
                                      paintedOver(ThemeColor::color(LumvexTheme::Token::wall, this), window));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ThemeColor::color(LumvexTheme::Token::line, this), 1));
    painter.setBrush(ground);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kNoticeRadius, kNoticeRadius);
}

void RevealNotice::place()
{
    const QWidget* window = parentWidget();
    const int width = std::min(kNoticeMaxWidth, window->width() - 2 * kNoticeMargin);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - height - kNoticeMargin, width, height);
}
