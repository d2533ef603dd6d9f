/*
 * Shows the current place as a row of folder crumbs or an album title, and swaps it for a text
 * field when a path is to be typed. AddressBarView keeps CrumbRow and AddressField in a stacked
 * layout, with m_editing telling which is in front; beginEditing() and endEditing() switch between
 * them. A crumb's click and commit() only ask AppState to navigate, and the row changes when the
 * state's signals schedule refresh(). CrumbRow paints and tests the mouse against the rectangles
 * its relayout() worked out. The root's label is looked up in the background and shared by the
 * bars.
 */
#include "Views/MainWindow/Header/AddressBarView.h"

#include "App/SettingsManager.h"
#include "App/State/AppState.h"
#include "Platform/VolumeInfo.h"
#include "Utilities/Async.h"
#include "Utilities/FolderIcon.h"
#include "Utilities/Localization.h"
#include "Views/Common/FieldHint.h"
#include "Views/Common/PaintCache.h"
#include "Views/Common/PaintShapes.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/WhenShown.h"
#include "Views/MainWindow/Header/AddressBarAccessible.h"
#include "Views/MainWindow/Header/HeaderButtons.h"
#include "Views/MainWindow/Shell/ContentView.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QTimer>
#include <QToolTip>

namespace {

using Token = LumvexTheme::Token;

constexpr qreal kLead = 8;           // before the folder icon
constexpr qreal kIcon = 16;
constexpr qreal kAfterIcon = 4;
constexpr qreal kCrumbPadX = 5;
constexpr qreal kCrumbPadY = 3;
constexpr qreal kChevronGlyph = 6;   // width of the chevron drawn
constexpr qreal kChevronHeight = 9;
constexpr qreal kChevronPad = 2;
constexpr qreal kMarkerPad = 4;
constexpr int kTextPixels = 12;
// Drawn in place of the leading crumbs when they don't all fit.
const QString kMarker = QStringLiteral("\u2026");

// Unset means no answer has come yet; an empty string means the lookup came back without a name,
// so bars made later don't ask again.
std::optional<QString> g_rootLabel; // set once, on the main thread

} // namespace

// The display form of the bar: the folder icon and the crumbs, or the album
// title. Painted as one widget; each name is measured once per font, and the
// collapse is arithmetic over those widths.
class CrumbRow : public QWidget {
public:
    explicit CrumbRow(AddressBarView* bar, SettingsManager& settings)
        : QWidget(bar)
        , m_bar(bar)
        , m_settings(settings)
    {
        // Without tracking, move events come only while a button is held, and crumbs wouldn't
        // light up under the pointer.
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
    }

    std::function<void(const QString& path)> onCrumb;
    std::function<void()> onBackground;

    // Hides QWidget::show(), so a plain show() can't be called on a CrumbRow pointer. Unchanged
    // content returns early and keeps the hover and the press; new content drops both, since their
    // indexes belonged to the old list.
    void show(const QList<Breadcrumbs::Crumb>& crumbs, const std::optional<QString>& album)
    {
        if (crumbs == m_crumbs && album == m_album)
            return;
        m_crumbs = crumbs;
        m_album = album;
        m_hovered = m_pressed = -1;
        relayout();
        update();
    }

    const QList<Breadcrumbs::Crumb>& crumbs() const { return m_crumbs; }
    int first() const { return m_first; }
    QRect crumbRect(int index) const
    {
        // Collapsed crumbs have an empty rectangle in m_rects, so they give an empty result just
        // like an index out of range.
        return index >= 0 && index < m_rects.size() ? m_rects[index].toAlignedRect() : QRect();
    }

    int crumbAt(const QPointF& point) const
    {
        if (m_album)
            return -1;
        // Starts at m_first because the entries before it are empty. The chevrons, the marker and
        // the folder icon belong to no crumb and give -1, which the mouse handlers take as
        // background.
        for (int i = m_first; i < m_rects.size(); ++i) {
            if (m_rects[i].contains(point))
                return i;
        }
        return -1;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        relayout();
    }

    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange) {
            // The widths were measured in the old font and have to go before the row is laid out
            // again.
            m_measured.clear();
            relayout();
        }
        QWidget::changeEvent(event);
    }

    bool event(QEvent* event) override
    {
        // The crumb's rectangle is passed along so that the tip closes when the pointer leaves
        // that crumb. Returning true keeps QWidget from handling the event with a tip of its own.
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const int index = crumbAt(help->pos());
            if (index >= 0)
                QToolTip::showText(help->globalPos(), m_crumbs[index].name, this, m_rects[index].toAlignedRect());
            else if (m_album)
                QToolTip::showText(help->globalPos(), m_album.value(), this);
            else
                QToolTip::hideText();
            return true;
        }
        return QWidget::event(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        setHovered(crumbAt(event->position()));
        QWidget::mouseMoveEvent(event);
    }

    void leaveEvent(QEvent* event) override
    {
        setHovered(-1);
        QWidget::leaveEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        // m_pressed stays -1 for a press on the background, so m_pressing is needed to tell that
        // from no press at all.
        m_pressed = crumbAt(event->position());
        m_pressing = true;
        update();
    }

    // A click counts only if it ends where it began: on the same crumb it opens the folder, and
    // from background to background it starts editing. Sliding off a crumb, or from the background
    // onto one, does nothing.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !m_pressing)
            return QWidget::mouseReleaseEvent(event);
        m_pressing = false;
        const int pressed = std::exchange(m_pressed, -1);
        const int released = crumbAt(event->position());
        update();
        if (pressed >= 0) {
            // The index still fits m_crumbs, because show() resets m_pressed whenever the list
            // changes.
            if (released == pressed && onCrumb)
                onCrumb(m_crumbs[pressed].path);
        } else if (released < 0 && rect().contains(event->position().toPoint()) && onBackground) {
            onBackground();
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(textFont());
        const qreal mid = height() / 2.0;
        const bool dark = LumvexTheme::isDark(palette());
        const QColor primary = ThemeColor::color(Token::textPrimary, this);
        const QColor secondary = ThemeColor::color(Token::textSecondary, this);

        if (m_album) {
            const QRectF icon(kLead, mid - kIcon / 2, kIcon, kIcon);
            CommandButtonStyle::symbol(QStringLiteral("photo.on.rectangle"), Token::systemPink)
                .paint(&p, icon.adjusted(1.5, 1.5, -1.5, -1.5).toAlignedRect());
            // The icon ends at 8 + 16 = 24, so the label starts at 30. After it x moves on past
            // the label and the chevron, and the album's name is shortened to what is left.
            qreal x = icon.right() + 6;
            const QString label = Localization::text("相册");
            const QFontMetricsF metrics(p.font());
            p.setPen(secondary);
            p.drawText(QRectF(x, 0, metrics.horizontalAdvance(label) + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, label);
            x += metrics.horizontalAdvance(label) + 6;
            paintChevron(p, x, mid);
            x += kChevronGlyph + 6;
            p.setPen(primary);
            const QString name = metrics.elidedText(*m_album, Qt::ElideRight, std::max<qreal>(0, width() - x - 4));
            p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, name);
            return;
        }

        // Kept: drawing the vector icon blurs its flap's shadow each time.
        const FolderIcon::Style style = m_settings.folderColorStyle();
        // Style and theme are in the key because the drawing depends on them; whatever else comes
        // to affect the icon has to join the key too, or an old picture would be used.
        m_pictures.draw(p, QPointF(kLead, mid - kIcon / 2), QSizeF(kIcon, kIcon),
                        "folder|" + QByteArray::number(int(style)) + '|' + QByteArray::number(dark),
                        [&](QPainter& q) { FolderIcon::draw(q, QRectF(0, 0, kIcon, kIcon), style, dark); });
        p.setClipRect(QRectF(0, 0, width(), height()));
        if (m_first > 0) {
            p.setPen(secondary);
            p.drawText(m_markerRect, Qt::AlignCenter, kMarker);
        }
        for (const QRectF& chevron : m_chevrons)
            paintChevron(p, chevron.left() + kChevronPad, mid);
        for (int i = m_first; i < m_crumbs.size(); ++i) {
            const QRectF r = m_rects[i];
            // The pressed crumb has the stronger shade. While one is held no other lights up, so
            // dragging across the row doesn't suggest that another would open.
            const double shade = i == m_pressed ? 0.14 : i == m_hovered && m_pressed < 0 ? 0.08 : 0;
            if (shade > 0) {
                QPainterPath path;
                path.addRoundedRect(r, 4, 4);
                p.fillPath(path, PaintShapes::withOpacity(primary, shade));
            }
            p.setPen(primary);
            p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, m_crumbs[i].name);
        }
    }

private:
    QFont textFont() const
    {
        QFont f = font();
        f.setPixelSize(kTextPixels);
        return f;
    }

    // Measures a name once and then answers from m_measured. The key is the name alone, which is
    // enough only because the map is cleared when the font changes.
    double widthOf(const QString& name)
    {
        auto it = m_measured.constFind(name);
        if (it == m_measured.constEnd())
            it = m_measured.insert(name, QFontMetricsF(textFont()).horizontalAdvance(name));
        return *it;
    }

    void paintChevron(QPainter& p, qreal x, qreal mid)
    {
        CommandButtonStyle::symbol(QStringLiteral("chevron.right"), Token::tertiaryText)
            .paint(&p, QRectF(x - 1.5, mid - kChevronHeight / 2, kChevronGlyph + 3, kChevronHeight).toAlignedRect());
    }

    void setHovered(int index)
    {
        // Called at every mouse move, so an unchanged crumb costs no repaint.
        if (m_hovered == index)
            return;
        m_hovered = index;
        // The text cursor off the crumbs tells that a click there starts editing.
        setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::IBeamCursor);
        update();
    }

    // Works out m_first and the rectangles that painting and hit testing share, so it has to run
    // after each change of content, font or size. An album or an empty list leaves no rectangles
    // and m_first at 0.
    void relayout()
    {
        m_rects.clear();
        m_chevrons.clear();
        m_first = 0;
        if (m_album || m_crumbs.isEmpty())
            return;
        QList<double> widths;
        widths.reserve(m_crumbs.size());
        for (const Breadcrumbs::Crumb& c : m_crumbs)
            widths << widthOf(c.name) + 2 * kCrumbPadX;
        const double chevron = kChevronGlyph + 2 * kChevronPad;
        const double marker = widthOf(kMarker) + 2 * kMarkerPad;
        const double left = kLead + kIcon + kAfterIcon;
        // What the crumbs may use is the width after the icon: left is 8 + 16 + 4 = 28, so a row
        // 328 wide offers 300. The chevron's 10 and the marker's width are passed along because
        // they take room too.
        m_first = Breadcrumbs::visibleFrom(widths, chevron, marker, width() - left);

        const qreal textHeight = QFontMetricsF(textFont()).height();
        const qreal rowHeight = std::min<qreal>(height(), textHeight + 2 * kCrumbPadY);
        const qreal top = (height() - rowHeight) / 2;
        qreal x = left;
        if (m_first > 0) {
            m_markerRect = QRectF(x, top, marker, rowHeight);
            x += marker;
        }
        // Sized for the whole list so that an index means the same crumb in m_rects and m_crumbs;
        // entries before m_first stay empty.
        m_rects.resize(m_crumbs.size());
        for (int i = m_first; i < m_crumbs.size(); ++i) {
            // The first crumb has a chevron before it only when the marker stands there. With
            // nothing collapsed, crumbs 40 and 50 wide lie at 28 to 68 and 78 to 128, with one
            // chevron from 68 to 78.
            if (i > m_first || m_first > 0) {
                m_chevrons << QRectF(x, top, chevron, rowHeight);
                x += chevron;
            }
            m_rects[i] = QRectF(x, top, widths[i], rowHeight);
            x += widths[i];
        }
    }

    AddressBarView* m_bar;
    SettingsManager& m_settings;
    QList<Breadcrumbs::Crumb> m_crumbs;
    std::optional<QString> m_album;
    QHash<QString, double> m_measured;
    int m_first = 0;
    QRectF m_markerRect;
    QList<QRectF> m_rects;
    QList<QRectF> m_chevrons;
    int m_hovered = -1;
    int m_pressed = -1;
    bool m_pressing = false;
    PaintCache m_pictures{8};
};

// The editing form: Return opens, Esc leaves, and losing the focus leaves
// too, except to the field's own context menu or another window.
class AddressField : public QLineEdit {
public:
    explicit AddressField(AddressBarView* bar)
        : QLineEdit(bar)
        , m_bar(bar)
    {
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Esc stops here and isn't passed on to the parent widgets. Repeats of a held key are
        // swallowed too, without ending the edit, so leaving takes a fresh press.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            if (!event->isAutoRepeat())
                m_bar->endEditing();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        // The line edit finishes its own handling first, since the call after it may hide the
        // field.
        QLineEdit::focusOutEvent(event);
        m_bar->fieldLostFocus(event->reason());
    }

private:
    AddressBarView* m_bar;
};

AddressBarView::AddressBarView(AppState& state, SettingsManager& settings, bool plain, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_settings(settings)
    , m_plain(plain)
{
    AddressBarAccessible::install();
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(60);
    m_stack = new QStackedLayout(this);
    // Leaves a pixel all round for the outline, which the bar paints itself under its children.
    m_stack->setContentsMargins(1, 1, 1, 1);

    m_row = new CrumbRow(this, settings);
    m_row->setCursor(Qt::IBeamCursor);
    m_row->onCrumb = [this](const QString& path) { m_state.navigateTo(path); };
    m_row->onBackground = [this] { beginEditing(); };
    m_stack->addWidget(m_row);

    m_field = new AddressField(this);
    m_field->setFrame(false);
    QFont font = m_field->font();
    font.setPixelSize(kTextPixels);
    m_field->setFont(font);
    m_field->setTextMargins(6, 0, 6, 0);
    m_field->setPlaceholderText(Localization::text("输入路径后按回车"));
    // A field is named for a reader; the hint stays its description.
    m_field->setAccessibleName(Localization::text("路径"));
    // The box is the bar's own; the field draws none.
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setBrush(QPalette::Base, Qt::NoBrush);
    m_field->setPalette(fieldPalette);
    m_stack->addWidget(m_field);
    // The stack reports switches in both directions, so neither beginEditing() nor endEditing()
    // has to tell the reader itself.
    connect(m_stack, &QStackedLayout::currentChanged, this, [this] { AddressBarAccessible::changed(this); });
    connect(m_field, &QLineEdit::returnPressed, this, &AddressBarView::commit);
    // textEdited comes from the user's typing and not from setText(), so an error stays until the
    // user changes the path or editing starts or ends.
    connect(m_field, &QLineEdit::textEdited, this, &AddressBarView::hideError);

    m_editAction = new QAction(this);
    m_editAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    m_editAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_editAction, &QAction::triggered, this, &AddressBarView::beginEditing);
    // The shortcut works only once the action is added to a widget; with the window context it
    // then answers wherever the focus is in this window.
    addAction(m_editAction);

    connect(&m_state, &AppState::currentFolderChanged, this, [this] { m_refresh.schedule(); });
    connect(&m_state, &AppState::currentAlbumChanged, this, [this] { m_refresh.schedule(); });
    connect(&m_settings, &SettingsManager::folderColorStyleChanged, m_row, qOverload<>(&QWidget::update));

    if (!g_rootLabel) {
        // The name is read in the background, and until it arrives the crumbs are built without a
        // root label. The refresh scheduled afterwards puts it in.
        Async::run(this, [] { return VolumeInfo::displayName(QStringLiteral("/")); },
                   [this](const std::optional<QString>& label) {
                       // Another bar may have asked at the same time and been answered first; its
                       // label then stays.
                       if (!g_rootLabel)
                           g_rootLabel = label.value_or(QString());
                       m_refresh.schedule();
                   });
    }
    refresh();
}

AddressBarView::~AddressBarView() = default;

// Gives nothing while the lookup is running, when it found no name, or when the name is just "/",
// so crumbs get a label only when there is a real one to show.
std::optional<QString> AddressBarView::rootLabel()
{
    if (g_rootLabel && !g_rootLabel->isEmpty() && *g_rootLabel != QLatin1String("/"))
        return g_rootLabel;
    return std::nullopt;
}

QLineEdit* AddressBarView::field() const
{
    return m_field;
}

const QList<Breadcrumbs::Crumb>& AddressBarView::crumbs() const
{
    return m_row->crumbs();
}

int AddressBarView::firstVisibleCrumb() const
{
    return m_row->first();
}

int AddressBarView::crumbAt(const QPoint& point) const
{
    return m_row->crumbAt(m_row->mapFrom(this, point));
}

QRect AddressBarView::crumbRect(int index) const
{
    const QRect r = m_row->crumbRect(index);
    // Moves the rectangle from the row's coordinates to the bar's. The empty one of a crumb not on
    // screen is returned unmoved.
    return r.isNull() ? r : r.translated(m_row->pos());
}

void AddressBarView::openCrumb(int index)
{
    if (index >= 0 && index < crumbs().size())
        m_state.navigateTo(crumbs()[index].path);
}

std::optional<QString> AddressBarView::albumTitle() const
{
    if (const std::optional<Album>& album = m_state.currentAlbum())
        return album->name;
    return std::nullopt;
}

void AddressBarView::refresh()
{
    // An album goes before the folder and comes with an empty crumb list, which is also how
    // AddressBarAccessible tells that it has to read the album's title.
    if (const std::optional<Album>& album = m_state.currentAlbum())
        m_row->show({}, album->name);
    else
        m_row->show(Breadcrumbs::crumbs(m_state.currentFolder(), rootLabel()), std::nullopt);
    AddressBarAccessible::changed(this);
}

// May be called again while editing, as by a second Ctrl+L: the text goes back to the current
// folder, but the stack and m_focusBefore are left alone. With no current folder the field starts
// empty and shows its placeholder.
void AddressBarView::beginEditing()
{
    hideError();
    {
        // Set while the field is still out of sight: a reader hears the
        // field show with its text, not the text change before it.
        WhenShown::Quiet quiet(m_field);
        m_field->setText(m_state.currentFolder().value_or(QString()));
    }
    if (!m_editing) {
        QWidget* focused = QApplication::focusWidget();
        // Taken only on the way in, before the field gets the focus, so it can't become the field
        // itself. A widget in another window is not remembered.
        m_focusBefore = focused && focused->window() == window() ? focused : nullptr;
        m_editing = true;
        m_stack->setCurrentWidget(m_field);
        update();
    }
    // Focused at once when the field shows, so keys typed right after Ctrl+L
    // (queued together by a quick typist, a paste or a busy moment) land in
    // it; else on the next turn, once it is shown. A field that has the keys
    // by then keeps what was typed into it.
    if (m_field->isVisible()) {
        m_field->setFocus(Qt::ShortcutFocusReason);
        m_field->selectAll();
    }
    QTimer::singleShot(0, this, [this] {
        // Editing may have ended before this turn. The window's focus widget is asked for, not
        // hasFocus(), which is false in an inactive window; selecting again there would let the
        // next key replace what was typed.
        if (!m_editing || m_field->window()->focusWidget() == m_field)
            return;
        m_field->setFocus(Qt::ShortcutFocusReason);
        m_field->selectAll();
    });
}

void AddressBarView::commit()
{
    if (!m_editing)
        return;
    // There are three outcomes: the path opened and editing ends, an error is shown with the text
    // selected for retyping, or neither, and the field stays as it is.
    const AppState::TypedPathResult result = m_state.navigateToTypedPath(m_field->text());
    if (result.opened) {
        // The keys go on in the folder that opened, straight from the field:
        // never back first to the control that had them before Ctrl+L.
        if (m_field->hasFocus()) {
            m_focusBefore = nullptr;
            ContentView::focusBrowser(this);
        }
        // Moving the focus above may already have ended the edit through fieldLostFocus(); this
        // call then returns at once.
        endEditing();
        return;
    }
    if (!result.error.isEmpty()) {
        showError(result.error);
        m_field->selectAll();
    }
}

void AddressBarView::endEditing()
{
    if (!m_editing)
        return;
    // Cleared before the focus moves, because that makes the field call fieldLostFocus() and so
    // this method again, which then has to find nothing left to do.
    m_editing = false;
    hideError();
    // Focus goes back where it was before the field took it, never to
    // whatever widget happens to follow the field.
    if (m_field->hasFocus()) {
        // The earlier widget may have been hidden or disabled meanwhile and couldn't take the
        // focus; the field then simply gives it up.
        if (m_focusBefore && m_focusBefore->isVisible() && m_focusBefore->isEnabled())
            m_focusBefore->setFocus(Qt::OtherFocusReason);
        else
            m_field->clearFocus();
    }
    m_focusBefore = nullptr;
    // The field is hidden only after it has given up the focus, or Qt would choose the next
    // holder.
    m_stack->setCurrentWidget(m_row);
    update();
}

// Any other loss, such as a click elsewhere or Tab, ends editing as Esc does: the typed path is
// dropped, not opened.
void AddressBarView::fieldLostFocus(Qt::FocusReason reason)
{
    // The field's own context menu (paste a path) and a switch to another
    // window take the focus for a moment; editing goes on.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return;
    endEditing();
}

void AddressBarView::showError(const QString& message)
{
    m_error = message;
    // Set as the field's own tip as well, so the message can be read again by hovering after the
    // popup has closed.
    m_field->setToolTip(message);
    QToolTip::showText(m_field->mapToGlobal(QPoint(0, m_field->height() + 2)), message, m_field);
}

void AddressBarView::hideError()
{
    // Without an error there is nothing of the bar's to hide, and a tip shown by something else
    // stays up.
    if (m_error.isEmpty())
        return;
    m_error.clear();
    m_field->setToolTip(QString());
    QToolTip::hideText();
}

bool AddressBarView::event(QEvent* event)
{
    // The box's colours are looked up while painting, so a repaint is enough to follow a new
    // palette.
    if (event->type() == QEvent::PaletteChange)
        update();
    return QWidget::event(event);
}

void AddressBarView::paintEvent(QPaintEvent*)
{
    FieldHint::follow(m_field, this, Token::pill);
    // A plain bar draws no box around its crumbs, as it sits in a container with a look of its
    // own; while editing it still gets one, with the accent outline.
    if (m_plain && !m_editing)
        return;
    QPainter p(this);
    const QColor fill = ThemeColor::color(Token::pill, this);
    const QColor line = ThemeColor::color(m_editing ? Token::accent : Token::line, this);
    // Painted once per size and colours: rasterizing the antialiased outline
    // at every paint cost more than the rest of the bar.
    m_box.draw(p, QPointF(), QSizeF(size()),
               "box|" + QByteArray::number(fill.rgba()) + '|' + QByteArray::number(line.rgba()),
               [&](QPainter& q) {
                   const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
                   QPainterPath path;
                   path.addRoundedRect(box, 5, 5);
                   q.fillPath(path, fill);
                   q.setPen(QPen(line, 1));
                   q.drawPath(path);
               });
}
