#include "Views/Common/RevealNotice.h"

#include "Utilities/Localization.h"
#include "Views/Common/RevealFallback.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

constexpr int kNoticeMaxWidth = 520;
constexpr int kNoticeMargin = 16;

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

RevealNotice::RevealNotice(QWidget* window) : QFrame(window)
{
    setObjectName(QStringLiteral("revealNotice"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(8);
    m_fallback = new RevealFallback(this);
    auto* close = new QPushButton(Localization::text("关闭"), this);
    close->setAutoDefault(false);
    close->setFocusPolicy(Qt::TabFocus);
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    row->addWidget(m_fallback, 1);
    row->addWidget(close);
    window->installEventFilter(this);
    hide();
}

void RevealNotice::showFor(const QStringList& paths)
{
    m_fallback->showFor(paths);
    show();
    raise();
    place();
}

bool RevealNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize && isVisible())
        place();
    return QFrame::eventFilter(watched, event);
}

void RevealNotice::place()
{
    const QWidget* window = parentWidget();
    const int width = std::min(kNoticeMaxWidth, window->width() - 2 * kNoticeMargin);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - height - kNoticeMargin, width, height);
}
