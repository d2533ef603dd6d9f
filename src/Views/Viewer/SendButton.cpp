/*
 * Runs the copy action on a click and swaps the icon for a checkmark while a success is being
 * shown. m_sending blocks further presses until the action reports back, and m_done picks the
 * icon.
 */
#include "Views/Viewer/SendButton.h"

#include "Utilities/Localization.h"
#include "Views/Common/Symbols.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

SendButton::SendButton(QWidget* parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    const QString tip = Localization::text("发送：复制图片，到聊天窗口按 Ctrl+V 粘贴");
    setToolTip(tip);
    setAccessibleName(tip);
    connect(this, &QToolButton::clicked, this, &SendButton::press);
    refreshIcon();
}

void SendButton::press()
{
    if (m_sending || !m_action)
        return;
    QPointer<SendButton> self(this);
    // Set before the action runs: it may call back at once, and setting the flag afterwards would
    // leave the button busy for good.
    m_sending = true;
    const bool started = m_action([self](bool accepted) {
        if (!self)
            return;
        self->m_sending = false;
        if (!accepted)
            return;
        self->m_done = true;
        self->refreshIcon();
        auto reset = [self] {
            if (!self)
                return;
            self->m_done = false;
            self->refreshIcon();
        };
        if (self->m_delay)
            self->m_delay(checkmarkMilliseconds, reset);
        else
            QTimer::singleShot(checkmarkMilliseconds, self, reset);
    });
    // No callback follows a failed start, so the flag is cleared here.
    if (!started)
        m_sending = false;
}

void SendButton::refreshIcon()
{
    setIcon(Symbols::icon(m_done ? QStringLiteral("checkmark") : QStringLiteral("paperplane")));
}

void SendButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        refreshIcon();
    QToolButton::changeEvent(event);
}
