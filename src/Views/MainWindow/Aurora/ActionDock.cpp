/*
 * Floats a capsule with a selection count and command buttons over the bottom of a panel, with a
 * status message above it. State signals schedule m_refresh, and refreshNow() turns the selection
 * and the message into two targets of 0 or 1. Two animations move m_dockProgress and
 * m_statusProgress toward them, and each step calls place(), which derives geometry, opacity and
 * visibility from those values. A separate overlay, also a child of the panel, paints the shadows
 * and the status capsule and is stacked directly below the dock.
 */
#include "Views/MainWindow/Aurora/ActionDock.h"

#include "App/AppNotifications.h"
#include "App/State/AppState.h"
#include "Utilities/Localization.h"
#include "Views/Common/BandedPainting.h"
#include "Views/Common/PaintCache.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/WhenShown.h"
#include "Views/MainWindow/Aurora/AuroraSurfaces.h"
#include "Views/MainWindow/Aurora/GlassUnderlay.h"
#include "Views/MainWindow/Aurora/RoundIconButton.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

using LumvexTheme::Token;

namespace {

constexpr int kPadX = 6;
constexpr int kPadY = 5;
constexpr int kSpacing = 5;
constexpr int kButton = 28;
constexpr int kPrimary = 32;
constexpr int kCountLeft = 6;
constexpr int kCountRight = 4;
constexpr int kDividerPad = 2;
constexpr int kStatusPadX = 12;
constexpr int kStatusPadY = 5;
constexpr int kStatusSideRoom = 48; // the capsule never comes closer to the panel's edges
constexpr qreal kStatusMaxRadius = 14;

QFont countFont(const QFont& base)
{
    return auroraFont(base, 11, QFont::Bold);
}

QFont statusFont(const QFont& base)
{
    return auroraFont(base, 11.5, QFont::Medium);
}

// The status capsule and the shadows under the dock; never takes a click.
class DockOverlay : public QWidget {
public:
    // Its parent is the panel and not the dock, because a child is clipped to its parent and the
    // shadows and the status capsule lie outside the dock's rectangle.
    DockOverlay(ActionDock* dock, QWidget* panel) : QWidget(panel), m_dock(dock), m_underlay(this)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect exposed = event->region().boundingRect();
        // The dock's and the status capsule's rectangles are in the panel's coordinates;
        // subtracting the overlay's position makes them local.
        const QPoint origin = pos();
        if (m_dock->isVisible() && m_dock->dockProgress() > 0) {
            painter.setOpacity(m_dock->dockProgress());
            const QRectF dock(m_dock->geometry().translated(-origin));
            drawShadow(painter, dock, dock.height() / 2, exposed);
        }
        const QRect status = m_dock->statusRect();
        if (status.isEmpty())
            return;
        const QRectF r(status.translated(-origin));
        // Up to 30 high the ends are fully round; a taller, wrapped message gets corners of at
        // most 14. A height of 24 gives 12, a height of 60 gives 14 and not 30.
        const qreal radius = std::min(r.height() / 2, r.height() > 30 ? kStatusMaxRadius : r.height() / 2);
        painter.setOpacity(m_dock->statusProgress());
        drawShadow(painter, r, radius, exposed);
        // The exposed area may touch only the shadow, and then the capsule itself need not be
        // painted.
        if (!exposed.intersects(r.toAlignedRect()))
            return;
        const QColor fill = ThemeColor::color(Token::dockFill, this);
        const QColor stroke = ThemeColor::color(Token::glassStroke, this);
        QPainterPath shape;
        shape.addRoundedRect(r, radius, radius);
        m_underlay.paint(painter, shape, r);
        // paintCapsule() is not given the colours, so the fill and stroke go into the key: after a
        // theme change the old picture no longer matches.
        m_pictures.draw(painter, r.topLeft(), r.size(), lookKey("capsule", r.size(), radius, {fill, stroke}),
                        [&](QPainter& p) { paintCapsule(p, QRectF(QPointF(), r.size()), this, radius); });
        painter.setFont(statusFont(font()));
        painter.setPen(ThemeColor::color(Token::textPrimary, this));
        // The padding and the flags must equal those statusRect() measures with, or the text would
        // wrap differently from the space made for it.
        painter.drawText(r.adjusted(kStatusPadX, kStatusPadY, -kStatusPadX, -kStatusPadY),
                         Qt::AlignCenter | Qt::TextWordWrap | Qt::TextWrapAnywhere, m_dock->statusText());
    }

private:
    // Joins everything that changes a picture's look: a shadow of 200 by 38 with radius 19 becomes
    // "shadow/200/38/19", and colours follow as hexadecimal.
    static QByteArray lookKey(const char* what, const QSizeF& size, qreal radius, std::initializer_list<QColor> colours)
    {
        QByteArray key(what);
        for (qreal v : {size.width(), size.height(), radius})
            key += '/' + QByteArray::number(v);
        for (const QColor& c : colours)
            key += '/' + QByteArray::number(c.rgba(), 16);
        return key;
    }

    // The shadows and the status capsule are kept as pictures: the overlay
    // repaints with every frame of a scroll under it, and each shadow is
    // nine stretched pieces and the capsule an antialiased outline.
    void drawShadow(QPainter& painter, const QRectF& shape, qreal radius, const QRect& exposed)
    {
        const QRectF bounds = capsuleShadowBounds(shape, radius, devicePixelRatioF());
        if (!exposed.intersects(bounds.toAlignedRect()))
            return;
        // The picture begins at the shadow's corner, so the shape moves by that offset: a shape at
        // (100, 90) with bounds from (90, 80) is painted at (10, 10).
        const QRectF local(shape.topLeft() - bounds.topLeft(), shape.size());
        m_pictures.draw(painter, bounds.topLeft(), bounds.size(), lookKey("shadow", shape.size(), radius, {}),
                        [&](QPainter& p) { paintCapsuleShadow(p, local, radius); });
    }

    PaintCache m_pictures{8};
    // The dock deletes the overlay in its destructor, so this pointer does not outlive its target.
    ActionDock* m_dock;
    GlassUnderlay m_underlay;
};

// Shared by all docks and read when a transition starts, so a change does not affect one already
// running.
int g_transitionMs = ActionDock::durationMs;

} // namespace

void ActionDock::setTransitionDuration(int ms)
{
    // Zero or a negative value becomes 1 ms, so a transition still goes through the animation and
    // its valueChanged handler.
    g_transitionMs = std::max(1, ms);
}

int ActionDock::transitionDuration()
{
    return g_transitionMs;
}

ActionDock::ActionDock(AppState& state, CommandBarModel commands, QWidget* panel)
    : QWidget(panel)
    , m_state(state)
    , m_commands(std::move(commands))
    , m_panel(panel)
{
    m_overlay = new DockOverlay(this, panel);
    m_underlay = std::make_unique<GlassUnderlay>(this);
    m_opacity = new QGraphicsOpacityEffect(this);
    // An enabled effect makes the dock and its buttons render through an offscreen picture, so
    // place() turns it on only while the dock is partly transparent.
    m_opacity->setEnabled(false);
    setGraphicsEffect(m_opacity);

    struct Spec {
        const char* id;
        const char* symbol;
        qreal diameter;
        bool primary;
        int symbolPixels;
    };
    // The order here is the order on screen. sizeHint(), layoutButtons() and capsuleKey() place
    // the divider by index, after the fifth entry, so "batch" has to stay sixth. The ids must
    // match those of the command items, since both trigger() and tellWords() go by them.
    const Spec specs[] = {
        {"open", "arrow.up.forward.square", kButton, false, 13},
        {"cut", "scissors", kButton, false, 13},
        {"copy", "doc.on.doc", kButton, false, 13},
        {"rename", "character.cursor.ibeam", kButton, false, 13},
        {"trash", "trash", kButton, false, 13},
        {"batch", "wand.and.stars", kPrimary, true, 15},
        {"videoCompress", "film.stack", kButton, false, 13},
    };
    for (const Spec& s : specs) {
        const QString id = QString::fromLatin1(s.id);
        auto* b = new RoundIconButton(QString::fromLatin1(s.symbol), s.diameter, s.primary, s.symbolPixels, this);
        connect(b, &QAbstractButton::clicked, this, [this, id] { m_commands.trigger(id); });
        // Switched by every selection, out of sight under the viewer too.
        WhenShown::holdEnabling(b);
        m_buttons.insert(id, b);
        m_order << b;
    }

    m_dockAnimation = new QVariantAnimation(this);
    m_statusAnimation = new QVariantAnimation(this);
    for (QVariantAnimation* a : {m_dockAnimation, m_statusAnimation})
        a->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_dockAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_dockProgress = v.toReal();
        place();
    });
    connect(m_statusAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_statusProgress = v.toReal();
        place();
    });

    for (auto signal : {&AppState::selectionChanged, &AppState::selectedFoldersChanged, &AppState::focusedIDChanged,
                        &AppState::imagesChanged, &AppState::displayedImagesChanged, &AppState::subfoldersChanged,
                        &AppState::statusMessageChanged})
        connect(&m_state, signal, this, [this] { m_refresh.schedule(); });
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, [this] {
        update();
        if (m_overlay)
            m_overlay->update();
    });
    // The dock is positioned by hand and not by a layout, so it has to learn of the panel's
    // resizes itself.
    panel->installEventFilter(this);

    refreshNow();
    // The state at creation shows at once.
    m_dockProgress = m_dockTarget;
    m_statusProgress = m_statusTarget;
    place();
}

int ActionDock::underlayRenders() const
{
    return m_underlay->renderCount();
}

ActionDock::~ActionDock()
{
    // The overlay is the panel's child; it goes with the dock when the dock
    // goes first.
    delete m_overlay.data();
}

// While inactive, place() hides the dock and, as statusRect() is then empty, the overlay too.
// refreshNow() goes on recording targets meanwhile, and activation sets the progress values to
// them.
void ActionDock::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    m_dockAnimation->stop();
    m_statusAnimation->stop();
    if (active) {
        refreshNow();
        m_dockProgress = m_dockTarget;
        m_statusProgress = m_statusTarget;
    }
    place();
}

int ActionDock::countRoom(qsizetype most) const
{
    // The widest count of as many digits as the most that can be selected:
    // the buttons after it stay put while the count grows.
    const QFontMetrics metrics(countFont(font()));
    int digits = 1;
    // Counts decimal digits: 120 goes to 12 and then 1, giving three. The loop below then measures
    // 111, 222 and so on to 999 and keeps the widest, as digits may differ in width.
    for (qsizetype n = std::max<qsizetype>(most, 0); n >= 10; n /= 10)
        ++digits;
    int room = 0;
    for (qlonglong digit = 1; digit <= 9; ++digit) {
        qlonglong number = 0;
        for (int i = 0; i < digits; ++i)
            number = number * 10 + digit;
        room = std::max(room, metrics.horizontalAdvance(Localization::format("已选 %lld 项", number)));
    }
    return room;
}

// Reads the state once and brings the count, the buttons, the status text and both targets up to
// date. It can run repeatedly without a state change: layout and transitions start only where
// something differs.
void ActionDock::refreshNow()
{
    const qsizetype count = m_state.selection().size() + m_state.selectedFolders().size();
    const QString countText = Localization::format("已选 %lld 项", count);
    // The selection can be larger than what is displayed, so the count itself is a lower limit.
    const qsizetype most = std::max(count, m_state.displayedImages().size() + m_state.subfolders().size());
    // The actual text is measured too, so the room is never too small for it, even where a zero,
    // which countRoom() does not try, is the widest digit.
    const int room = std::max(countRoom(most), QFontMetrics(countFont(font())).horizontalAdvance(countText));
    if (countText != m_countText || room != m_countRoom) {
        m_countText = countText;
        m_countRoom = room;
        layoutButtons();
        update();
    }
    tellWords(m_commands.items());
    const std::optional<QString> message = m_state.statusMessage();
    // When the message is cleared the old text stays, so the capsule still has its words while it
    // fades out.
    if (message && !message->isEmpty() && *message != m_statusText) {
        m_statusText = *message;
        if (m_overlay)
            m_overlay->update();
    }
    const qreal dockTarget = count > 0 ? 1 : 0;
    const qreal statusTarget = message && !message->isEmpty() ? 1 : 0;
    // Only the targets are recorded while inactive; no animation starts and nothing is placed.
    if (!m_active) {
        m_dockTarget = dockTarget;
        m_statusTarget = statusTarget;
        return;
    }
    // Comparing with the last target, not the progress, keeps a refresh in mid-transition from
    // restarting the animation.
    if (dockTarget != m_dockTarget) {
        m_dockTarget = dockTarget;
        animate(m_dockAnimation, m_dockProgress, dockTarget);
    }
    if (statusTarget != m_statusTarget) {
        m_statusTarget = statusTarget;
        animate(m_statusAnimation, m_statusProgress, statusTarget);
    }
    // A new message or a wider count changes the geometry even when no animation starts.
    place();
}

// The count and the buttons' enabling and words: the dock hides with
// nothing chosen, and a reader hears them once it has heard it show.
void ActionDock::tellWords(const QList<CommandBarItem>& items)
{
    WhenShown::setName(this, m_countText);
    for (const CommandBarItem& item : items) {
        // A command item without a button in this dock is skipped.
        RoundIconButton* b = m_buttons.value(item.id);
        if (!b)
            continue;
        if (b->isEnabled() != item.enabled)
            b->setEnabled(item.enabled);
        b->setHelp(item.toolTip);
    }
}

void ActionDock::animate(QVariantAnimation* animation, qreal& progress, qreal target)
{
    // From wherever the last transition got to, for the share of the way left.
    // Taken first: setting the values of a stopped animation reports its
    // value at the old time, which lands in `progress`.
    const qreal from = progress;
    animation->stop();
    // Already there, so no animation is needed; the stop above has ended any transition still
    // running.
    if (from == target)
        return;
    animation->setStartValue(from);
    animation->setEndValue(target);
    // With a full transition of 200 ms, going from 0.25 to 1 takes 150 ms, so a reversal halfway
    // keeps the same average speed.
    animation->setDuration(std::max(1, int(std::lround(g_transitionMs * std::abs(target - from)))));
    animation->start();
}

// Must add up the same steps as layoutButtons(), or the buttons would not fit the capsule. The
// divider takes 5 + 2 * 2 + 1 = 10 pixels.
QSize ActionDock::sizeHint() const
{
    int w = kPadX + kCountLeft + m_countRoom + kCountRight;
    for (RoundIconButton* b : m_order)
        w += kSpacing + b->sizeHint().width();
    w += kSpacing + kDividerPad * 2 + 1; // the divider, after the fifth button
    w += kPadX;
    return QSize(w, dockHeight);
}

void ActionDock::layoutButtons()
{
    int x = kPadX + kCountLeft + m_countRoom + kCountRight;
    for (int i = 0; i < m_order.size(); ++i) {
        // Leaves the divider's space before the sixth button; the line itself is painted by
        // capsule().
        if (i == 5)
            x += kSpacing + kDividerPad * 2 + 1;
        RoundIconButton* b = m_order[i];
        const QSize s = b->sizeHint();
        x += kSpacing;
        b->setGeometry(x, (dockHeight - s.height()) / 2, s.width(), s.height());
        x += s.width();
    }
}

QRect ActionDock::dockRect() const
{
    if (!m_panel)
        return {};
    const QSize s = sizeHint();
    // At progress 0 the top is the panel's height, just out of sight, and at 1 it is finalTop.
    // With a height of 600 and a finalTop of 550, half way gives 575.
    const int finalTop = m_panel->height() - bottomGap - dockHeight;
    // Up from below the panel's bottom edge.
    const int top = int(std::lround(m_panel->height() + (finalTop - m_panel->height()) * m_dockProgress));
    return QRect((m_panel->width() - s.width()) / 2, top, s.width(), s.height());
}

QRect ActionDock::statusRect() const
{
    // An empty rectangle means there is no status capsule; place() and the overlay's painting both
    // rely on that.
    if (!m_panel || !m_active || m_statusProgress <= 0 || m_statusText.isEmpty())
        return {};
    const QFont font = statusFont(this->font());
    // A panel 300 wide allows a capsule of 252 and text of 228. The floor of 40 keeps the text
    // width positive in a very narrow panel.
    const int maxWidth = std::max(40, m_panel->width() - kStatusSideRoom);
    const int textMax = maxWidth - 2 * kStatusPadX;
    Measured& m = m_statusMeasured;
    // Each animation step and each overlay repaint asks for this rectangle, so the text is
    // measured again only when its words, font or available width change.
    if (m.width != textMax || m.text != m_statusText || m.font != font) {
        const QRect text = QFontMetrics(font).boundingRect(
            QRect(0, 0, textMax, 100000), Qt::AlignCenter | Qt::TextWordWrap | Qt::TextWrapAnywhere, m_statusText);
        m = {m_statusText, font, textMax, text.size()};
    }
    const int w = std::min(maxWidth, m.size.width() + 2 * kStatusPadX);
    const int h = m.size.height() + 2 * kStatusPadY;
    // On the dock while it is there, else 12 above the panel's bottom edge.
    const qreal lift = m_dockProgress * (dockHeight + stackGap);
    const int bottom = int(std::lround(m_panel->height() - bottomGap - lift));
    return QRect((m_panel->width() - w) / 2, bottom - h, w, h);
}

// The single point where progress becomes geometry, opacity and visibility. It starts no
// animation, so the animation handlers, refreshes and panel resizes can all call it.
void ActionDock::place()
{
    if (!m_panel || !m_overlay)
        return;
    const bool dockShown = m_active && m_dockProgress > 0;
    if (dockShown) {
        const QRect r = dockRect();
        if (geometry() != r)
            setGeometry(r);
        layoutButtons();
        // Fully shown, the dock is drawn directly with the effect off; the opacity follows the
        // same progress as the slide.
        const bool fading = m_dockProgress < 1;
        if (m_opacity->isEnabled() != fading)
            m_opacity->setEnabled(fading);
        if (fading)
            m_opacity->setOpacity(m_dockProgress);
        raise();
    }
    // isVisibleTo() answers for the dock's own show or hide even when the panel is hidden, so the
    // comparison holds before the panel appears.
    if (isVisibleTo(m_panel) != dockShown)
        setVisible(dockShown);

    // The overlay covers the strip from the status capsule's shadow down.
    const QRect status = statusRect();
    const bool overlayShown = dockShown || !status.isEmpty();
    // The strip starts at the higher of the two parts, plus the shadow's margin. In a panel 600
    // high with the dock at 540 and the status at 500, it begins the margin above 500 and reaches
    // the bottom edge.
    int top = m_panel->height();
    if (dockShown)
        top = std::min(top, geometry().top());
    if (!status.isEmpty())
        top = std::min(top, status.top());
    const QRect strip(0, top - capsuleShadowMargin, m_panel->width(), m_panel->height() - top + capsuleShadowMargin);
    if (m_overlay->geometry() != strip)
        m_overlay->setGeometry(strip);
    if (m_overlay->isVisibleTo(m_panel) != overlayShown)
        m_overlay->setVisible(overlayShown);
    if (overlayShown) {
        // The order matters: the overlay goes above the panel's other children, then the dock
        // above the overlay, so the dock's shadow does not cover its buttons.
        m_overlay->raise();
        if (dockShown)
            raise();
        // A fade changes the opacity without moving the strip, so a repaint is requested even when
        // the geometry stays the same.
        m_overlay->update();
    }
}

bool ActionDock::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel && event->type() == QEvent::Resize)
        place();
    // The resize is only observed; the panel still receives it.
    return QWidget::eventFilter(watched, event);
}

// Collects what capsule() paints from, so any difference means the kept picture is out of date.
ActionDock::CapsuleKey ActionDock::capsuleKey() const
{
    CapsuleKey key;
    key.size = size();
    key.dpr = devicePixelRatioF();
    key.fill = ThemeColor::color(Token::dockFill, this).rgba();
    key.stroke = ThemeColor::color(Token::glassStroke, this).rgba();
    key.line = ThemeColor::color(Token::line, this).rgba();
    key.accent = ThemeColor::color(Token::accent, this).rgba();
    // QRect::right() is the last pixel inside, hence the + 1. A fifth button at 200 and 28 wide
    // ends at 228, the line stands at 235 and the sixth button starts at 243, with 7 pixels free
    // on both sides.
    if (m_order.size() > 5)
        key.divider = m_order[4]->geometry().right() + 1 + kSpacing + kDividerPad;
    // A disabled batch button leaves the rectangle empty, and capsule() then paints no glow.
    if (RoundIconButton* batch = m_buttons.value(QStringLiteral("batch")); batch && batch->isEnabled())
        key.glow = batch->geometry();
    return key;
}

const QPixmap& ActionDock::capsule() const
{
    // Kept as a picture: the dock repaints with every frame of a scroll
    // under it, and its rounded outline's many spans go to the raster
    // engine's thread pool while a blit of the picture does not.
    const CapsuleKey key = capsuleKey();
    if (!m_capsule.isNull() && key == m_capsuleKey)
        return m_capsule;
    // At least one pixel each way, since a painter cannot work on an empty pixmap and a null
    // picture would never count as kept.
    m_capsule = QPixmap((QSizeF(key.size) * key.dpr).toSize().expandedTo(QSize(1, 1)));
    m_capsule.setDevicePixelRatio(key.dpr);
    m_capsule.fill(Qt::transparent);
    QPainter painter(&m_capsule);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCapsule(painter, QRectF(QPointF(), QSizeF(key.size)), this);
    // The divider before the batch button.
    if (key.divider >= 0)
        painter.fillRect(QRect(key.divider, (key.size.height() - 18) / 2, 1, 18), QColor::fromRgba(key.line));
    // The batch button's accent glow under it.
    if (!key.glow.isEmpty()) {
        // Painted into the capsule's picture, the glow lies over the tint but under the button, as
        // child widgets are drawn after their parent.
        QColor glow = QColor::fromRgba(key.accent);
        glow.setAlphaF(0.35f);
        const QRectF circle = QRectF(key.glow);
        paintOuterShadow(painter, circle, circle.height() / 2, glow, 6, 3);
    }
    m_capsuleKey = key;
    return m_capsule;
}

void ActionDock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The frosted content under the capsule, then its tint and outline.
    QPainterPath shape;
    // A radius of half the height makes both ends semicircles, and the same shape bounds the
    // frosted content.
    shape.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    m_underlay->paint(painter, shape, QRectF(rect()));
    BandedPainting::drawInBands(painter, QPoint(), capsule());
    // The count, drawn straight on the window so it keeps the desktop's text rendering.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(countFont(font()));
    painter.setPen(ThemeColor::color(Token::textPrimary, this));
    // The text starts at 12 and can be narrower than m_countRoom; the rest of that room stays
    // blank, so the buttons do not move as the count changes.
    const int count = painter.fontMetrics().horizontalAdvance(m_countText);
    painter.drawText(QRect(kPadX + kCountLeft, 0, count + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, m_countText);
}
