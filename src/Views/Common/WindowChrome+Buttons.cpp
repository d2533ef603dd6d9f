/*
 * Draws the round close, minimize and maximize buttons of a window and carries out their clicks on
 * whichever top-level window holds them. The group owns the state the buttons share, hover and
 * dark-ground colours, and each button reads it back while painting, so a change to either must be
 * followed by an update of all three. Hover begins in the event filter set on the buttons and ends
 * in the group's own event handler. A second use of that filter follows the host window, whose
 * maximized and active states decide the texts, the glyph and the dimming.
 */
#include "Views/Common/WindowChrome.h"

#include "Utilities/Localization.h"
#include "Views/Common/PaintCache.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/ThemeColor.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>

namespace {

// One round window button: a filled circle, its glyph while the group is
// hovered, dimmed while the window is inactive.
class WindowButton : public QAbstractButton {
public:
    WindowButton(WindowButtons::Role role, WindowButtons* group)
        : QAbstractButton(group)
        , m_role(role)
        , m_group(group)
    {
        setFixedSize(WindowButtons::diameter, WindowButtons::diameter);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::ArrowCursor);
    }

    QSize sizeHint() const override { return {WindowButtons::diameter, WindowButtons::diameter}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Hovering the group counts as active, so the colours come back under the pointer even in
        // an inactive window.
        const bool active = !window() || window()->isActiveWindow() || m_group->isGroupHovered();
        const LumvexTheme::Token fillToken = m_role == WindowButtons::Role::close      ? LumvexTheme::Token::systemRed
                                             : m_role == WindowButtons::Role::minimize ? LumvexTheme::Token::systemOrange
                                                                                       : LumvexTheme::Token::systemGreen;
        const std::optional<WindowButtons::DarkGround> dark = m_group->darkGround();
        QColor fill = ThemeColor::color(active ? fillToken : LumvexTheme::Token::textSecondary, this);
        if (!active)
            fill.setAlphaF(fill.alphaF() * 0.35);
        // Darkened before the ink and the cache key are derived from it, so a pressed button gets
        // its own glyph shade and its own cached picture.
        if (isDown())
            fill = fill.darker(125);
        // On a dark ground the fill is fixed, so feedback is a white veil instead: alpha 60 while
        // pressed, 30 while the group is hovered, 0 otherwise. Without a dark ground it stays 0
        // and the darker fill shows the press.
        const int overlay = dark && (isDown() || m_group->isGroupHovered()) ? (isDown() ? 60 : 30) : 0;

        QString glyph;
        // Focused, the button shows what it does, as under the pointer.
        if ((dark || m_group->isGroupHovered() || hasFocus()) && isEnabled()) {
            // The maximize glyph follows the window's state at paint time, which is why a state
            // change has to repaint the buttons.
            switch (m_role) {
            case WindowButtons::Role::close: glyph = QStringLiteral("window.close"); break;
            case WindowButtons::Role::minimize: glyph = QStringLiteral("window.minimize"); break;
            case WindowButtons::Role::maximize:
                glyph = window() && window()->isMaximized() ? QStringLiteral("window.restore")
                                                            : QStringLiteral("window.maximize");
                break;
            }
        }
        // The glyph in a deep shade of its own circle, readable on every fill.
        const QColor ink = dark ? dark->glyph : fill.darker(300);
        // Whatever the drawing lambda takes from outside must show in this key, or an old look
        // would be painted again. The flag for a dark ground keeps a fully transparent outline,
        // also 0, apart from no dark ground at all.
        const QByteArray key = QByteArray::number(dark ? dark->fill.rgba() : fill.rgba()) + '|'
                               + QByteArray::number(dark ? dark->outline.rgba() : 0) + '|' + QByteArray::number(bool(dark))
                               + '|' + QByteArray::number(overlay) + '|' + glyph.toLatin1() + '|'
                               + QByteArray::number(ink.rgba());
        // Kept per look: a circle's antialiased edge is enough for Qt to
        // hand its fill to the fill threads on every paint.
        m_pictures.draw(p, QPointF(), QSizeF(size()), key, [&](QPainter& q) {
            // Inset by half a pixel so that the outline, one pixel wide and centred on this edge,
            // falls within the widget instead of being clipped.
            const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            q.setPen(Qt::NoPen);
            if (dark) {
                q.setBrush(dark->fill);
                q.drawEllipse(circle);
                if (overlay > 0) {
                    q.setBrush(QColor(255, 255, 255, overlay));
                    q.drawEllipse(circle);
                }
                q.setPen(QPen(dark->outline, 1));
                q.setBrush(Qt::NoBrush);
                q.drawEllipse(circle);
            } else {
                q.setBrush(fill);
                q.drawEllipse(circle);
            }
            if (glyph.isEmpty())
                return;
            const QRect box = rect().adjusted(2, 2, -2, -2);
            QPixmap mark = Symbols::icon(glyph).pixmap(box.size(), devicePixelRatioF());
            {
                // SourceIn keeps the icon's alpha and replaces its colour with the ink. The inner
                // block ends this painter before the pixmap is drawn.
                QPainter tint(&mark);
                tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
                tint.fillRect(mark.rect(), ink);
            }
            q.drawPixmap(box, mark);
        });
        if (hasFocus()) {
            // The accent ring alone hardly shows on a red, orange or green
            // circle: an ink band outside a ground band, one of which stands
            // out from every fill, light or dark.
            const QRectF outer = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
            // Painted outside the cached picture, so focus needs no place in the key. With pens of
            // 1.5, the insets of 0.75 and 2.25 make the bands cover 0 to 1.5 and 1.5 to 3 pixels
            // from the edge, touching without overlap.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(ThemeColor::color(LumvexTheme::Token::textPrimary, this), 1.5));
            p.drawEllipse(outer);
            p.setPen(QPen(palette().color(QPalette::Window), 1.5));
            p.drawEllipse(outer.adjusted(1.5, 1.5, -1.5, -1.5));
        }
    }

private:
    WindowButtons::Role m_role;
    WindowButtons* m_group;
    PaintCache m_pictures{8};
};

} // namespace

WindowButtons::WindowButtons(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    // Kept in the order of the Role values, since button() uses a role as its index, and
    // refreshTexts() and place() count on the same order.
    const Role roles[] = {Role::close, Role::minimize, Role::maximize};
    for (int i = 0; i < 3; ++i) {
        const Role role = roles[i];
        auto* button = new WindowButton(role, this);
        button->installEventFilter(this);
        connect(button, &QAbstractButton::clicked, this, [this, role] { act(role); });
        m_buttons[i] = button;
    }
    // These calls use the button array, so they come after the loop that fills it.
    refreshTexts();
    place();
    watchWindow();
}

QAbstractButton* WindowButtons::button(Role role) const
{
    return m_buttons[int(role)];
}

void WindowButtons::setDarkGround(const std::optional<DarkGround>& colors)
{
    if (m_darkGround == colors)
        return;
    m_darkGround = colors;
    for (QAbstractButton* button : m_buttons)
        button->update();
}

// The hint's height is twice the centre (a centre of 20 asks for 40), so the layout is told as
// well. The buttons are also moved here because the new hint need not lead to a resize.
void WindowButtons::setVerticalCentre(int y)
{
    if (y == m_centre)
        return;
    m_centre = y;
    updateGeometry();
    place();
}

QSize WindowButtons::sizeHint() const
{
    return {roomWidth, 2 * m_centre};
}

void WindowButtons::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void WindowButtons::place()
{
    for (int i = 0; i < 3; ++i)
        m_buttons[i]->move(buttonX[i], m_centre - diameter / 2);
}

bool WindowButtons::event(QEvent* event)
{
    switch (event->type()) {
    // The host window can change with the parent. Show also covers an ancestor moved to another
    // window, for which this widget gets no ParentChange of its own.
    case QEvent::ParentChange:
    case QEvent::Show:
        watchWindow();
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        if (m_hovered) {
            m_hovered = false;
            for (QAbstractButton* b : m_buttons)
                b->update();
        }
        break;
    case QEvent::PaletteChange:
        for (QAbstractButton* b : m_buttons)
            b->update();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// Serves two kinds of watched object, the host window and the buttons. It returns false
// throughout, so both still handle their events themselves.
bool WindowButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched) {
        if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange) {
            refreshTexts();
            for (QAbstractButton* b : m_buttons)
                b->update();
        }
        return false;
    }
    if (event->type() == QEvent::Enter || event->type() == QEvent::HoverEnter) {
        // The glyphs show from the first button touched until the pointer
        // leaves the whole room, so they never blink between buttons.
        if (!m_hovered) {
            m_hovered = true;
            for (QAbstractButton* b : m_buttons)
                b->update();
        }
    }
    return false;
}

// Can be called repeatedly: nothing happens while the window is the same, or while the group has
// no parent and is its own window. The old window's filter is removed first, so its changes no
// longer reach these buttons.
void WindowButtons::watchWindow()
{
    QWidget* w = window();
    if (w == this || w == m_watched)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = w;
    m_watched->installEventFilter(this);
    refreshTexts();
}

void WindowButtons::refreshTexts()
{
    const bool maximized = window() && window()->isMaximized();
    const QString texts[] = {Localization::text("关闭"), Localization::text("最小化"),
                             maximized ? Localization::text("还原") : Localization::text("最大化")};
    for (int i = 0; i < 3; ++i) {
        // The tool tip stands for both texts, as they are set together; an unchanged one skips
        // both setters on the frequent calls from activation changes.
        if (m_buttons[i]->toolTip() != texts[i]) {
            m_buttons[i]->setToolTip(texts[i]);
            m_buttons[i]->setAccessibleName(texts[i]);
        }
    }
}

void WindowButtons::act(Role role)
{
    QWidget* w = window();
    // Without a host window the group is its own window, and a click must not close or resize the
    // group itself.
    if (!w || w == this)
        return;
    switch (role) {
    case Role::close:
        // Goes through the window's close event, so the window can still refuse to close.
        w->close();
        break;
    case Role::minimize:
        w->showMinimized();
        break;
    case Role::maximize:
        if (w->isMaximized())
            w->showNormal();
        else
            w->showMaximized();
        break;
    }
}
