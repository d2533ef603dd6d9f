/*
 * Shows the state's pair of pictures on two canvases and keeps decoder lanes, names and colours in
 * step with it. A change of the pair runs follow(), which loads both sides or empties them; a
 * decoded picture comes back through a callback that first checks it is still the wanted one. The
 * exit button and Escape only clear the state, and the view empties itself on the signal that
 * follows. One eventFilter serves two watches: the application for Escape while the view is shown,
 * and the parent for palette changes.
 */
#include "Views/Compare/CompareView.h"

#include "App/AppNotifications.h"
#include "App/Theme/LumvexTheme.h"
#include "Services/ViewerImageLoader.h"
#include "Utilities/DisplayName.h"
#include "Utilities/Localization.h"
#include "Views/Common/Appearance.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Compare/CompareCanvasView.h"
#include "Views/Viewer/ViewerKeyFilter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// A file name on one line, shortened in the middle to the width it gets.
class ElidedName : public QWidget {
public:
    ElidedName(Qt::Alignment alignment, QWidget* parent,
               LumvexTheme::Token ink = LumvexTheme::Token::textPrimary)
        : QWidget(parent)
        , m_alignment(alignment)
        , m_ink(ink)
    {
        // The ignored width lets the layout make the name narrower than its text; the shortening
        // is worked out at each paint, so a resize needs no extra step.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    void setText(const QString& text)
    {
        if (text == m_text)
            return;
        m_text = text;
        setToolTip(text);
        setAccessibleName(text);
        update();
    }
    const QString& text() const { return m_text; }
    QString shownText() const { return fontMetrics().elidedText(m_text, Qt::ElideMiddle, width()); }

    QSize sizeHint() const override { return {0, fontMetrics().height()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(ThemeColor::color(m_ink, this));
        painter.drawText(rect(), int(m_alignment | Qt::AlignVCenter) | Qt::TextSingleLine, shownText());
    }

private:
    Qt::Alignment m_alignment;
    LumvexTheme::Token m_ink;
    QString m_text;
};

// A one-pixel divider in the theme's line colour.
class Divider : public QWidget {
public:
    Divider(Qt::Orientation orientation, QWidget* parent) : QWidget(parent)
    {
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), ThemeColor::color(LumvexTheme::Token::line, this));
    }
};

QToolButton* toolButton(QWidget* parent, const QString& text, const QString& symbol, const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    // Reached by Tab only, so a click on a button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    button->setAutoRaise(true);
    if (!symbol.isEmpty() && Symbols::exists(symbol)) {
        button->setIcon(Symbols::icon(symbol));
        // tintSymbols reads this name back to draw the icon again in other colours.
        button->setProperty("symbol", symbol);
    } else {
        button->setText(text);
    }
    button->setToolTip(toolTip);
    button->setAccessibleName(text.isEmpty() ? toolTip : text);
    return button;
}

} // namespace

// One side's request on its lane of the viewer's decoder.
struct CompareView::Lane {
    ViewerImageLoader::Lane lane;
    // The picture this side wants now. load() skips a request for the same key, and the decoder's
    // callback drops an answer for another one.
    std::optional<ViewerImageKey> key;
    // Set by a kept picture, a decoded one or a failure alike, so isLoaded() also turns true when
    // a side could not be decoded.
    bool answered = false;
};

CompareView::CompareView(AppState& state, ViewerImageLoader* sharedImages, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_shared(sharedImages)
{
    // Makes the view fill itself with the palette's Window colour, the role applyGround() sets.
    setAutoFillBackground(true);
    // Without the application's decoder (a pane made on its own), one of its own.
    if (!m_shared) {
        m_ownImages = std::make_unique<ViewerImageLoader>();
        m_shared = m_ownImages.get();
    }
    m_lanes[0] = std::make_unique<Lane>(Lane{ViewerImageLoader::Lane::compareLeft, std::nullopt, false});
    m_lanes[1] = std::make_unique<Lane>(Lane{ViewerImageLoader::Lane::compareRight, std::nullopt, false});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 16, 8);
    header->setSpacing(8);
    auto* leftName = new ElidedName(Qt::AlignLeft, this);
    auto* rightName = new ElidedName(Qt::AlignRight, this);
    auto* title = new ElidedName(Qt::AlignCenter, this, LumvexTheme::Token::textSecondary);
    title->setFont(TextStyle::font(TextStyle::Style::headline, title->font()));
    title->setText(Localization::text("图片对比"));
    // setText also set a tool tip, which would only repeat a title that is shown in full.
    title->setToolTip(QString());
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The title keeps its own width and the names share the rest equally. In a 500 px header with
    // a 62 px title, 32 px of margins and 16 px of spacing leave 390 px, so 195 px for each name.
    title->setFixedWidth(title->fontMetrics().horizontalAdvance(title->text()) + 2);
    header->addWidget(leftName, 1);
    header->addWidget(title);
    header->addWidget(rightName, 1);
    m_names = {leftName, rightName};
    column->addLayout(header);
    column->addWidget(new Divider(Qt::Horizontal, this));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < 2; ++i) {
        auto* canvas = new CompareCanvasView(this);
        m_canvases[i] = canvas;
        if (i == 1)
            row->addWidget(new Divider(Qt::Vertical, this));
        row->addWidget(canvas, 1);
        connect(canvas, &CompareCanvasView::transformedByUser, this, [this, i] { mirror(Side(i)); });
    }
    column->addLayout(row, 1);
    column->addWidget(new Divider(Qt::Horizontal, this));

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(16, 8, 16, 8);
    toolbar->setSpacing(16);
    toolbar->addStretch(1);
    auto* zoomOut = toolButton(this, QString(), QStringLiteral("minus.magnifyingglass"),
                               Localization::text("缩小（\u2212）"));
    auto* fit = toolButton(this, Localization::text("适应窗口"), QString(),
                           Localization::text("两侧各自适应窗口，并以此为基准同步缩放"));
    auto* actual = toolButton(this, Localization::text("原始大小"), QString(), Localization::text("原始大小（1）"));
    auto* zoomIn = toolButton(this, QString(), QStringLiteral("plus.magnifyingglass"), Localization::text("放大（+）"));
    auto* exit = toolButton(this, Localization::text("退出对比（ESC）"), QString(), QString());
    exit->setAutoRaise(false);
    m_symbolButtons = {zoomOut, zoomIn};
    for (QToolButton* b : {zoomOut, fit, actual, zoomIn})
        toolbar->addWidget(b);
    toolbar->addStretch(1);
    toolbar->addWidget(exit);
    column->addLayout(toolbar);

    connect(zoomOut, &QToolButton::clicked, this, [this] { applyZoom(ZoomAction::zoomOut); });
    connect(fit, &QToolButton::clicked, this, [this] { applyZoom(ZoomAction::fit); });
    connect(actual, &QToolButton::clicked, this, [this] { applyZoom(ZoomAction::actualSize); });
    connect(zoomIn, &QToolButton::clicked, this, [this] { applyZoom(ZoomAction::zoomIn); });
    connect(exit, &QToolButton::clicked, this, [this] { m_state.setCompareImages(std::nullopt); });

    connect(&m_state, &AppState::compareImagesChanged, this, &CompareView::follow);
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, &CompareView::applyGround);
    m_groundParent = parentWidget();
    if (m_groundParent)
        m_groundParent->installEventFilter(this);
    // A pair set before this view was made sends no further signal, so the state is read once
    // here.
    follow();
}

CompareView::~CompareView()
{
    // A view destroyed while shown no longer gets its own hideEvent, as QWidget's destructor can't
    // reach this class's override.
    if (m_filterInstalled)
        qApp->removeEventFilter(this);
}

ShellPanes::PaneFactory CompareView::paneFactory()
{
    return [](const PaneContext& c) -> QWidget* { return new CompareView(c.state, c.viewerImages); };
}

CompareCanvasView* CompareView::canvas(Side side) const
{
    return m_canvases[int(side)];
}

bool CompareView::isLoaded() const
{
    return m_lanes[0]->answered && m_lanes[1]->answered;
}

void CompareView::applyZoom(ZoomAction action)
{
    // Each side on its own, relative to its own state.
    for (CompareCanvasView* canvas : m_canvases)
        canvas->applyZoom(action);
}

void CompareView::follow()
{
    const std::optional<AppState::ComparePair>& pair = m_state.compareImages();
    if (!pair) {
        for (int i = 0; i < 2; ++i) {
            // The pointer becomes null if the application's decoder is destroyed before this view.
            if (m_shared)
                m_shared->closeLane(m_lanes[i]->lane);
            // An empty key matches no answer, so a late callback is dropped, and the same picture
            // is loaded afresh when it is chosen again.
            m_lanes[i]->key.reset();
            m_lanes[i]->answered = false;
            m_canvases[i]->clear();
            static_cast<ElidedName*>(m_names[i])->setText(QString());
            // Qt tells every rename, even to the same name: the hidden
            // comparison would be heard at each folder opened.
            if (!m_canvases[i]->accessibleName().isEmpty())
                m_canvases[i]->setAccessibleName(QString());
        }
        return;
    }
    load(Side::left, pair->left);
    load(Side::right, pair->right);
}

void CompareView::load(Side side, const ImageRecord& record)
{
    const int i = int(side);
    Lane& lane = *m_lanes[i];
    CompareCanvasView* canvas = m_canvases[i];
    // The names are set before the key is compared, so they stay current even when the picture
    // itself needs no new request.
    static_cast<ElidedName*>(m_names[i])->setText(record.filename);
    // Each side holds the focus in turn, so a reader names its file from it.
    canvas->setAccessibleName(DisplayName::oneLine(record.filename));
    const ViewerImageKey key = ViewerImageKey::of(record);
    // The same picture keeps its canvas as it is, zoom included. When only one file of the pair
    // changes, the other side is left alone.
    if (lane.key == key)
        return;
    lane.key = key;
    lane.answered = false;
    if (!m_shared)
        return;
    // A picture the decoder kept (the viewer's, say) shows in this turn; a
    // reduced one until the full one arrives.
    if (ViewerImageLoader::Image kept = m_shared->cached(key)) {
        lane.answered = true;
        canvas->showPicture(kept);
    } else {
        canvas->clear();
    }
    // Asked for even after a kept picture was shown, since that one may be the reduced version.
    // The side and key are captured by value, because the callback can run after load() has
    // returned.
    m_shared->show(lane.lane, key, this, [this, i, key](const ViewerImageLoader::Image& image) {
        Lane& current = *m_lanes[i];
        // If this side went from picture A to picture B, A's answer finds B's key here and is
        // dropped; the side then still counts as unanswered until B's arrives.
        if (current.key != key)
            return;
        current.answered = true;
        // An empty image means the decode failed. Error 0 stands in when the decoder is gone and
        // can't be asked for the reason.
        if (image)
            m_canvases[i]->showPicture(image);
        else
            m_canvases[i]->showFailure(m_shared ? m_shared->failureError(key) : 0);
    });
}

void CompareView::setThemeGround(ThemeKind kind, Ground ground)
{
    // The kind is kept with the function because applyGround() compares it with the active theme
    // at each theme change. An empty function leaves the view on the window's ground.
    m_groundKind = kind;
    m_ground = std::move(ground);
    applyGround();
}

void CompareView::applyGround()
{
    // Setting a palette sends events of its own; a call that comes back here meanwhile returns at
    // once instead of recursing.
    if (m_applyingGround)
        return;
    m_applyingGround = true;
    if (!m_ground || LumvexTheme::activeKind() != m_groundKind) {
        // A default palette clears WA_SetPalette, so the view inherits its parent's colours again
        // and tintSymbols() goes back to the plain icons.
        if (testAttribute(Qt::WA_SetPalette))
            setPalette(QPalette());
    } else {
        // Light or dark as the window around it, not as the ground it paints.
        const QPalette outer = parentWidget() ? parentWidget()->palette() : QApplication::palette();
        const QColor ground = m_ground(LumvexTheme::isDark(outer));
        // QColor's lightness runs from 0 to 255: a ground of 127 gets the dark palette with light
        // text, one of 128 the light palette.
        QPalette own = Appearance::paletteFor(ground.lightness() < 128, outer);
        own.setColor(QPalette::Window, ground);
        // An unchanged palette isn't set again, which spares the child widgets another palette
        // change.
        if (!testAttribute(Qt::WA_SetPalette) || own != palette())
            setPalette(own);
    }
    // Runs last, because it reads both the palette and the WA_SetPalette flag settled above.
    tintSymbols();
    m_applyingGround = false;
}

void CompareView::tintSymbols()
{
    const bool own = testAttribute(Qt::WA_SetPalette);
    for (QToolButton* button : m_symbolButtons) {
        if (!button)
            continue;
        const QString name = button->property("symbol").toString();
        if (!own || !Symbols::exists(name)) {
            if (Symbols::exists(name))
                button->setIcon(Symbols::icon(name));
            continue;
        }
        // The symbols take the application's colours; on a ground of its
        // own they take this view's, drawn here for the common ratios.
        const QIcon drawing = Symbols::icon(name);
        QIcon icon;
        // One pixmap for each pairing of ratio and mode, so the icon has a sharp drawing on common
        // screens and a disabled look of its own.
        for (const qreal dpr : {1.0, 2.0, devicePixelRatioF()}) {
            for (const auto& [mode, group] : {std::pair{QIcon::Normal, QPalette::Active},
                                               std::pair{QIcon::Disabled, QPalette::Disabled}}) {
                QPixmap pixmap = drawing.pixmap(button->iconSize(), dpr);
                QPainter painter(&pixmap);
                // SourceIn keeps the drawing's transparency and replaces its colour, so the fill
                // recolours the symbol and not the square around it. The fill is measured in
                // device-independent pixels: a 48 px pixmap at ratio 2 is covered by a 24 x 24
                // rectangle.
                painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
                painter.fillRect(QRect(QPoint(), pixmap.deviceIndependentSize().toSize()),
                                 palette().color(group, QPalette::ButtonText));
                // Painting has to end before the pixmap is handed to the icon.
                painter.end();
                icon.addPixmap(pixmap, mode);
            }
        }
        button->setIcon(icon);
    }
}

void CompareView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The view's own palette changes are passed over here, since applyGround() causes them itself.
    if (event->type() != QEvent::ParentChange)
        return;
    // A palette of its own no longer follows the window's, so the view
    // watches the palette of what holds it.
    if (m_groundParent)
        m_groundParent->removeEventFilter(this);
    // The filter moves from the old parent to the new one, so just one widget's palette is watched
    // at a time.
    m_groundParent = parentWidget();
    if (m_groundParent)
        m_groundParent->installEventFilter(this);
    applyGround();
}

void CompareView::mirror(Side from)
{
    CompareCanvasView* source = m_canvases[int(from)];
    // The untouched side takes over the place and scale of the side the user moved.
    CompareCanvasView* other = m_canvases[from == Side::left ? 1 : 0];
    other->mirrorFrom(*source);
}

void CompareView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events can repeat, for instance when a minimised window comes back. The flag pairs each
    // installation with one removal.
    if (!m_filterInstalled) {
        qApp->installEventFilter(this);
        m_filterInstalled = true;
    }
}

void CompareView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // While the view is hidden the application's events no longer pass through it, so it can't
    // take an Escape meant for another pane.
    if (m_filterInstalled) {
        qApp->removeEventFilter(this);
        m_filterInstalled = false;
    }
}

bool CompareView::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Only noted, not consumed: the event falls through to the return below and still reaches the
    // parent.
    if (type == QEvent::PaletteChange && watched == m_groundParent)
        applyGround();
    // Qt delivers a key to the QWindow as well as to a widget. Taking only widgets avoids handling
    // it twice and makes the cast to QWidget below valid.
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Repeats of a held key are left out, so an Escape still down from closing something else
    // doesn't close the comparison too.
    if (key->key() != Qt::Key_Escape || key->isAutoRepeat() || !m_state.compareImages()
        || !ViewerKeyFilter::paneTakesKey(this, static_cast<QWidget*>(watched), event))
        return false;
    // Accepting the ShortcutOverride makes Qt send the key on as a KeyPress instead of running a
    // shortcut bound to Escape. The comparison closes on that KeyPress, not before.
    key->accept();
    if (type == QEvent::KeyPress)
        m_state.setCompareImages(std::nullopt);
    return true;
}
