/*
 * Builds the markup controls twice, as a wide page and a compact one over the same
 * ImageCanvasState, and shows the one that fits. A control writes its choice into the state or
 * calls the controller; the state's change signals then run refresh, which copies the state back
 * into the page in use. The two halves meet through dynamic properties: build tags the controls
 * with a role, and refresh finds them by that tag. While the bar is not visible, refresh only
 * marks it as behind, and showEvent catches up.
 */
#include "Views/Viewer/MarkupToolbarView.h"

#include "App/Editor/SliderScale.h"
#include "App/Editor/ViewerEditController.h"
#include "App/Viewer/ImageCanvasState.h"
#include "Utilities/Localization.h"
#include "Views/Common/Accessibility.h"
#include "Views/Common/ChoiceGroup.h"
#include "Views/Common/SliderAccessible.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/ToolButtonAccessible.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The cap on a page's width, without the padding. setAvailableWidth and sizeHint both use it, so
// the layout chosen and the size asked for agree.
constexpr int kMaxContent = 608;
constexpr int kPadH = 16, kPadV = 10;
// Name of the dynamic property that holds a control's role. The role strings set in build must
// match those compared in refresh, or a control is silently left out of updates.
const char* const kRole = "lumvexMarkupRole";

const char* symbolOf(MarkupTool tool)
{
    // No default case, so a compiler can warn when a tool is added to the enum without a symbol.
    switch (tool) {
    case MarkupTool::arrow: return "arrow.up.right";
    case MarkupTool::rectangle: return "rectangle";
    case MarkupTool::ellipse: return "circle";
    case MarkupTool::freehand: return "scribble";
    case MarkupTool::text: return "character.cursor.ibeam";
    }
    return "";
}

// What a person calls a preset colour.
QString colourName(const QString& hex)
{
    // The table is static but keeps the untranslated names; the translation is looked up at each
    // call, so no language is frozen into it.
    static const std::pair<const char*, const char*> names[] = {
        {"#FF3B30", TEXT_NOOP("红色")}, {"#FF9500", TEXT_NOOP("橙色")}, {"#FFCC00", TEXT_NOOP("黄色")}, {"#34C759", TEXT_NOOP("绿色")},
        {"#007AFF", TEXT_NOOP("蓝色")}, {"#000000", TEXT_NOOP("黑色")}, {"#FFFFFF", TEXT_NOOP("白色")},
    };
    for (const auto& [code, name] : names) {
        // Case does not matter here: "#ff3b30" finds the same name as "#FF3B30". A colour outside
        // the table is called by its code.
        if (hex.compare(QLatin1String(code), Qt::CaseInsensitive) == 0)
            return Localization::text(name);
    }
    return hex;
}

// A round colour swatch with a ring that marks the chosen one.
class Swatch : public QToolButton {
public:
    QString hex;
    Swatch(const QString& colour, QWidget* parent) : QToolButton(parent), hex(colour)
    {
        setFixedSize(18, 18);
        setFocusPolicy(Qt::TabFocus);
        // One colour at a time, its own group: radio buttons to a reader and
        // to the arrows, as the tools are.
        setCheckable(true);
        // Makes the swatches of one parent exclusive without a QButtonGroup. Qt then refuses to
        // uncheck the checked one directly, which refresh has to work around.
        setAutoExclusive(true);
        setAccessibleName(colourName(colour));
        setToolTip(colourName(colour));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(hex));
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        const bool chosen = isChecked();
        QColor ring = ThemeColor::color(LumvexTheme::Token::textPrimary, this);
        ring.setAlphaF(chosen ? 0.6f : 0.15f);
        // The ring is inset by half its pen plus 0.5, so its outer edge stays 0.5 inside the rect
        // at either width: a pen of 2 is inset 1.5 and reaches 1 back out, a pen of 1 is inset 1
        // and reaches 0.5 back out.
        const double w = chosen ? 2 : 1;
        p.setPen(QPen(ring, w));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(w / 2 + 0.5, w / 2 + 0.5, -w / 2 - 0.5, -w / 2 - 0.5));
    }
};

// A tool in a bordered button; the chosen one's symbol and border take the
// accent colour in every look, light and dark, where the style's checked
// grey hardly differs from the others.
class ToolChoice : public QToolButton {
public:
    ToolChoice(const QString& symbol, QWidget* parent) : QToolButton(parent), m_symbol(Symbols::icon(symbol))
    {
        setFixedSize(30, 30);
        setCheckable(true);
        setAutoExclusive(true);
        setFocusPolicy(Qt::TabFocus);
        // Has Qt repaint the button as the pointer enters and leaves; paintEvent reads
        // underMouse() and would otherwise show a stale hover shade.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        using T = LumvexTheme::Token;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool chosen = isChecked();
        const QColor accent = ThemeColor::color(T::accent, this);
        QColor fill = ThemeColor::color(T::chipFill, this);
        QColor border = ThemeColor::color(T::line, this);
        if (chosen) {
            fill = accent;
            fill.setAlphaF(0.16f);
            border = accent;
            border.setAlphaF(0.55f);
        }
        // Half a pixel in, so the 1 px border lies on whole pixels instead of being smeared over
        // two.
        const QRectF bezel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(bezel, 7, 7);
        // The shade goes over the fill and under the symbol, and is stronger while pressed (0.12)
        // than under the pointer (0.06). A disabled button gets none.
        if (isEnabled() && (isDown() || underMouse())) {
            QColor shade = ThemeColor::color(T::textPrimary, this);
            shade.setAlphaF(isDown() ? 0.12f : 0.06f);
            p.setPen(Qt::NoPen);
            p.setBrush(shade);
            p.drawRoundedRect(bezel, 7, 7);
        }
        QColor tint = chosen ? accent : ThemeColor::color(T::textPrimary, this);
        if (!isEnabled())
            tint.setAlphaF(0.35f);
        // The symbol's shape, filled with the tint of this button's look.
        const qreal dpr = devicePixelRatioF();
        const QSize side(18, 18);
        // Asked for at the screen's pixel ratio, so the symbol stays sharp: at a ratio of 2, a
        // pixmap for 18 by 18 may hold 36 by 36 pixels.
        QPixmap shape = m_symbol.pixmap(side, dpr);
        {
            // The inner scope ends this painter before the pixmap is drawn below; a pixmap must
            // not be read while it is still being painted on.
            QPainter fillShape(&shape);
            // SourceIn keeps the alpha already in the pixmap and replaces its colour, so one icon
            // serves the accent, plain and dimmed tints.
            fillShape.setCompositionMode(QPainter::CompositionMode_SourceIn);
            fillShape.fillRect(QRect(QPoint(), shape.size()), tint);
        }
        const QPointF at((width() - side.width()) / 2.0, (height() - side.height()) / 2.0);
        // The target is in logical units, the source in the pixmap's own pixels, hence
        // shape.size() rather than side.
        p.drawPixmap(QRectF(at, QSizeF(side)), shape, QRectF(QPointF(), QSizeF(shape.size())));
    }

private:
    QIcon m_symbol;
};

QFrame* toolbarDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFixedHeight(28);
    return line;
}

} // namespace

MarkupToolbarView::MarkupToolbarView(ImageCanvasState& state, ViewerEditController& controller, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_controller(controller)
{
    ToolButtonAccessible::install();
    // Both pages exist for the bar's whole life; changing layout only swaps which one is hidden,
    // and no control or connection is made again.
    m_wide = build(true);
    m_compact = build(false);
    // Hiding the compact page and not the wide one makes isWide() true until setAvailableWidth
    // decides otherwise.
    m_compact->hide();
    // These signals share one type, so a single loop can connect them; qOverload<>() picks the
    // refresh without arguments from the two.
    for (auto changed : {&ImageCanvasState::markupToolChanged, &ImageCanvasState::markupColorHexChanged,
                         &ImageCanvasState::markupLineWidthChanged, &ImageCanvasState::markupFontSizeChanged,
                         &ImageCanvasState::markupAnnotationsChanged, &ImageCanvasState::markupSelectedIDChanged,
                         &ImageCanvasState::isSavingChanged})
        connect(&m_state, changed, this, qOverload<>(&MarkupToolbarView::refresh));
    // The bar is not visible yet, so this only sets m_behind; the controls get their first values
    // in showEvent.
    refresh();
}

// Makes one complete page with its own controls and connections. The controls are the same for
// both layouts; only their arrangement and the place of the hint differ. No values are set here,
// refresh does that.
QWidget* MarkupToolbarView::build(bool wide)
{
    auto* page = new QWidget(this);
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);

    // The tools on a box of their own too: Qt takes every exclusive button
    // below a button's parent as its group, and would take the swatches'
    // Tab stop whenever a tool takes the keys.
    auto* toolBox = new QWidget(page);
    auto* tools = new QHBoxLayout(toolBox);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(6);
    QList<QAbstractButton*> toolButtons;
    // One tool at a time: radio buttons to a reader and to the arrows. The
    // model follows the checked state, so a reader's toggle chooses too.
    for (MarkupTool tool : EnumCases<MarkupTool>::all) {
        auto* button = new ToolChoice(QString::fromLatin1(symbolOf(tool)), toolBox);
        button->setToolTip(title(tool));
        button->setAccessibleName(title(tool));
        button->setProperty(kRole, QStringLiteral("tool"));
        button->setProperty("tool", int(tool));
        // A change of tool toggles two buttons, the old one off and the new one on. Only the one
        // going on writes, so the state is set once and to the right tool.
        connect(button, &QToolButton::toggled, this, [this, tool](bool on) {
            if (on)
                m_state.setMarkupTool(tool);
        });
        tools->addWidget(button);
        toolButtons << button;
    }
    ChoiceGroup::join(toolButtons);
    // The swatches on a box of their own: exclusive buttons of one parent
    // are one group to Qt, which would join them to the tools.
    auto* swatchBox = new QWidget(page);
    Accessibility::setRole(swatchBox, QAccessible::Grouping);
    swatchBox->setAccessibleName(Localization::text("颜色"));
    auto* swatches = new QHBoxLayout(swatchBox);
    swatches->setContentsMargins(0, 0, 0, 0);
    swatches->setSpacing(6);
    QList<QAbstractButton*> swatchButtons;
    for (const QString& hex : presetColors) {
        auto* swatch = new Swatch(hex, swatchBox);
        swatch->setProperty(kRole, QStringLiteral("swatch"));
        // Also runs when refresh unchecks a swatch for a colour outside the presets; ignoring
        // "off" keeps that from changing the state's colour.
        connect(swatch, &QToolButton::toggled, this, [this, hex](bool on) {
            if (on)
                m_state.setMarkupColorHex(hex);
        });
        swatches->addWidget(swatch);
        swatchButtons << swatch;
    }
    ChoiceGroup::join(swatchButtons);
    auto* sizeColumn = new QVBoxLayout;
    sizeColumn->setSpacing(2);
    auto* sizeLabel = new QLabel(page);
    sizeLabel->setFont(TextStyle::font(TextStyle::Style::caption, font()));
    sizeLabel->setProperty(kRole, QStringLiteral("sizeLabel"));
    auto* size = new QSlider(Qt::Horizontal, page);
    // The slider moves in plain integer steps; SliderScale turns a position into a size and back.
    // An arrow key moves a hundredth of the range, a page key a tenth.
    size->setRange(0, SliderScale::steps);
    size->setSingleStep(SliderScale::steps / 100);
    size->setPageStep(SliderScale::steps / 10);
    size->setFixedWidth(110);
    size->setFocusPolicy(Qt::StrongFocus);
    size->setProperty(kRole, QStringLiteral("size"));
    // Nothing beside it shows a number: a reader hears the size it stands for.
    SliderAccessible::setReader(size, [size](int position) {
        // One slider serves two ranges: 14 to 72 for text, 1 to 12 for lines. The "text" property,
        // set by refresh, says which; before the first refresh it is unset and reads as false, so
        // the line range applies.
        const SliderScale scale = size->property("text").toBool() ? SliderScale{14, 72} : SliderScale{1, 12};
        // Rounded to a tenth for the reader only: 3.14 is read as 3.1, while the state receives
        // the unrounded value.
        const double value = std::round(scale.fromSlider(position) * 10) / 10;
        return SliderAccessible::Reading{value, QLocale().toString(value, 'f', 1)};
    });
    connect(size, &QSlider::valueChanged, this, [this, size](int position) {
        // Set while refresh moves the slider. Without this check the position, rounded to a whole
        // step, would be written back over the exact size in the state.
        if (size->property("refreshing").toBool())
            return;
        const bool text = size->property("text").toBool();
        const SliderScale scale = text ? SliderScale{14, 72} : SliderScale{1, 12};
        if (text)
            m_state.setMarkupFontSize(scale.fromSlider(position));
        else
            m_state.setMarkupLineWidth(scale.fromSlider(position));
    });
    sizeColumn->addWidget(sizeLabel);
    sizeColumn->addWidget(size);

    auto makeButton = [this, page](const QString& text, const char* role) {
        auto* b = new QPushButton(text, page);
        b->setFocusPolicy(Qt::TabFocus);
        // The name is fixed here and does not follow setText, so "done" keeps it while its label
        // tells of saving, and control() still finds it.
        b->setAccessibleName(text);
        b->setProperty(kRole, QString::fromLatin1(role));
        return b;
    };
    QPushButton* undo = makeButton(Localization::text("撤销"), "undo");
    QPushButton* cancel = makeButton(Localization::text("取消"), "cancel");
    QPushButton* done = makeButton(Localization::text("完成"), "done");
    done->setDefault(true);
    connect(undo, &QPushButton::clicked, &m_controller, &ViewerEditController::undoLastMarkup);
    connect(cancel, &QPushButton::clicked, &m_controller, &ViewerEditController::exitMarkupMode);
    connect(done, &QPushButton::clicked, &m_controller, &ViewerEditController::applyMarkup);
    const QString hint = Localization::text("拖动绘制；点击已有标注可选中/拖动，Delete 删除选中");

    auto* finish = new QHBoxLayout;
    finish->addWidget(undo);
    finish->addStretch();
    // Wide: tools, swatches and size share one row, and the hint stands between undo and cancel.
    // Compact: the tools take a row of their own and the hint needs no space.
    if (wide) {
        auto* top = new QHBoxLayout;
        top->setSpacing(20);
        top->addWidget(toolBox);
        top->addWidget(toolbarDivider(page));
        top->addWidget(swatchBox);
        top->addWidget(toolbarDivider(page));
        top->addLayout(sizeColumn);
        stack->addLayout(top);
        auto* hintLabel = new QLabel(hint, page);
        hintLabel->setFont(TextStyle::font(TextStyle::Style::caption, font()));
        hintLabel->setProperty(kRole, QStringLiteral("hint"));
        finish->addWidget(hintLabel);
        finish->addStretch();
    } else {
        stack->addWidget(toolBox, 0, Qt::AlignLeft);
        auto* middle = new QHBoxLayout;
        middle->setSpacing(16);
        middle->addWidget(swatchBox);
        middle->addLayout(sizeColumn);
        stack->addLayout(middle);
        // Shown over the page's bare parts and over children without a tooltip, as Qt passes the
        // request up to the parent. Tools and swatches show their own.
        page->setToolTip(hint);
    }
    finish->addWidget(cancel);
    finish->addWidget(done);
    stack->addLayout(finish);
    return page;
}

// Only the page on screen follows the state: the other tells a reader
// nothing, and catches up as it takes the bar's place. The whole bar hidden
// (a save in another mode switches every control off and on, and renames
// "Done") tells nothing either, and catches up as it shows.
void MarkupToolbarView::refresh()
{
    refresh(isWide() ? m_wide : m_compact);
}

void MarkupToolbarView::showEvent(QShowEvent* event)
{
    // By now the bar counts as visible, so the refresh below goes through instead of marking it
    // behind again.
    QWidget::showEvent(event);
    if (m_behind)
        refresh();
}

// Copies the state into one page. It runs on each connected signal, so it has to bear being
// repeated with nothing changed.
void MarkupToolbarView::refresh(QWidget* page)
{
    if (!isVisible()) {
        m_behind = true;
        return;
    }
    m_behind = false;
    const bool saving = m_state.isSaving();
    const bool empty = m_state.markupAnnotations().isEmpty();
    // The size edits what is selected, else what the tool draws.
    MarkupTool kind = m_state.markupTool();
    if (const std::optional<QUuid> selected = m_state.markupSelectedID())
        for (const MarkupAnnotation& a : m_state.markupAnnotations())
            if (a.id == *selected)
                kind = a.kind;
    // Decides the slider's label, range and value. With the rectangle tool active and a text
    // annotation selected, the slider shows the font size. A selected id that matches no
    // annotation leaves the tool's kind in force.
    const bool text = kind == MarkupTool::text;
    {
        // The search goes through all levels, as tools and swatches sit on boxes inside the page.
        // The role is what makes the casts below valid: Swatch has no Q_OBJECT, so it can't be
        // searched for by type.
        for (QWidget* w : page->findChildren<QWidget*>()) {
            const QString role = w->property(kRole).toString();
            if (role == QLatin1String("tool")) {
                // Qt ignores unchecking the checked button of an exclusive group, so the old tool
                // may stay checked until the loop reaches the new one, whose check releases it.
                static_cast<QToolButton*>(w)->setChecked(w->property("tool").toInt() == int(m_state.markupTool()));
            } else if (role == QLatin1String("swatch")) {
                auto* swatch = static_cast<Swatch*>(w);
                const bool chosen = swatch->hex == m_state.markupColorHex();
                if (swatch->isChecked() != chosen) {
                    // A colour no swatch offers leaves all unchecked, which
                    // an exclusive group refuses.
                    swatch->setAutoExclusive(chosen);
                    swatch->setChecked(chosen);
                    // Exclusive again at once, so that the next click on a swatch unchecks the
                    // others.
                    swatch->setAutoExclusive(true);
                }
            } else if (role == QLatin1String("sizeLabel")) {
                static_cast<QLabel*>(w)->setText(text ? Localization::text("字号") : Localization::text("粗细"));
            } else if (role == QLatin1String("size")) {
                auto* slider = static_cast<QSlider*>(w);
                if (const QString name = text ? Localization::text("字号") : Localization::text("粗细");
                    slider->accessibleName() != name)
                    slider->setAccessibleName(name);
                slider->setProperty("refreshing", true);
                // Must come before setValue: whoever reads the slider during the change then
                // converts the new position with the new range.
                slider->setProperty("text", text);
                slider->setValue(text ? SliderScale{14, 72}.toSlider(m_state.markupFontSize())
                                      : SliderScale{1, 12}.toSlider(m_state.markupLineWidth()));
                slider->setProperty("refreshing", false);
            } else if (role == QLatin1String("hint")) {
                // An explicit palette doesn't follow the theme, so the colour is set at each
                // refresh; changeEvent asks for one when the palette changes.
                QPalette palette = w->palette();
                palette.setColor(QPalette::WindowText, ThemeColor::color(LumvexTheme::Token::textSecondary, this));
                w->setPalette(palette);
                // Hint, undo, done and cancel skip the common rule at the loop's end. The hint is
                // never disabled, and undo and done also need at least one annotation.
                continue;
            } else if (role == QLatin1String("undo") || role == QLatin1String("done")) {
                w->setEnabled(!empty && !saving);
                if (role == QLatin1String("done"))
                    static_cast<QPushButton*>(w)->setText(saving ? Localization::text("正在保存…")
                                                                 : Localization::text("完成"));
                continue;
            } else if (role == QLatin1String("cancel")) {
                w->setEnabled(!saving);
                continue;
            }
            // Tools, swatches, the slider and its label are locked while saving. Widgets without a
            // role, such as the boxes and dividers, are left alone.
            if (!role.isEmpty())
                w->setEnabled(!saving);
        }
    }
}

void MarkupToolbarView::setAvailableWidth(int width)
{
    // An offered width of 600 leaves 544 for the content; from 664 on the cap of 608 holds.
    const int limit = std::min(kMaxContent, width - 56);
    const bool wide = m_wide->sizeHint().width() <= limit;
    // The page about to appear was not kept up to date while hidden, so it is filled before it is
    // shown and never appears with old values.
    if (wide != isWide())
        refresh(wide ? m_wide : m_compact);
    m_wide->setVisible(wide);
    m_compact->setVisible(!wide);
    // sizeHint depends on the page shown, so the parent's layout has to ask again.
    updateGeometry();
}

bool MarkupToolbarView::isWide() const
{
    // isHidden() and not isVisible(): it tells whether the page itself was hidden, and so stays
    // right while the whole bar is out of sight.
    return !m_wide->isHidden();
}

QSize MarkupToolbarView::sizeHint() const
{
    QWidget* page = isWide() ? m_wide : m_compact;
    const QSize content = page->sizeHint();
    const int width = std::min(content.width(), kMaxContent);
    // A page of 500 by 80 asks for 532 by 100. The padding matches the margins resizeEvent takes
    // off again.
    return {width + 2 * kPadH, content.height() + 2 * kPadV};
}

QWidget* MarkupToolbarView::control(const QString& accessibleName) const
{
    QWidget* page = isWide() ? m_wide : m_compact;
    // Searches only the page in use, since both pages hold controls of the same names. The first
    // match is returned, null if there is none.
    for (QWidget* w : page->findChildren<QWidget*>())
        if (w->accessibleName() == accessibleName)
            return w;
    return nullptr;
}

void MarkupToolbarView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        refresh();
    QWidget::changeEvent(event);
}

void MarkupToolbarView::resizeEvent(QResizeEvent*)
{
    // No layout manages the pages, so they are placed by hand. The hidden one is sized too, and
    // fits as soon as it is swapped in.
    for (QWidget* page : {m_wide, m_compact})
        page->setGeometry(rect().adjusted(kPadH, kPadV, -kPadH, -kPadV));
}

void MarkupToolbarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ThemeColor::color(LumvexTheme::Token::line, this), 1));
    painter.setBrush(ThemeColor::color(LumvexTheme::Token::dockFill, this));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}
