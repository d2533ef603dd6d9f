/*
 * Builds the adjust bar and keeps its controls and the canvas state's adjustments in step, both
 * ways. A control's handler writes a changed copy of the adjustments to the state or asks the
 * controller; the state's change signals then lead to refresh(), which sets the controls from the
 * stored values. m_refreshing stops that second half from being taken for user input. The angle
 * field is the exception: its text is a draft that reaches the state only through submitAngle() or
 * apply(). While the panel is hidden, updates are only noted and are made up for in showEvent().
 */
#include "Views/Viewer/AdjustPanelView.h"

#include "App/Editor/AngleText.h"
#include "App/Editor/SliderScale.h"
#include "App/Editor/ViewerEditController.h"
#include "App/Viewer/ImageCanvasState.h"
#include "Services/BatchPlanner.h"
#include "Utilities/Localization.h"
#include "Views/Common/FormWheelGuard.h"
#include "Views/Common/SliderAccessible.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Shared by each slider and its caption, so the value text ends above the slider's right end.
constexpr int kSliderWidth = 110;

QFrame* panelDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFixedHeight(28);
    return line;
}

// The caption over a slider: a double-click puts the value back.
class Caption : public QWidget {
public:
    std::function<void()> onDoubleClick;
    QLabel* label = nullptr;
    QLabel* value = nullptr;

    Caption(const QString& text, QWidget* parent) : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        label = new QLabel(text, this);
        value = new QLabel(this);
        const QFont font = TextStyle::font(TextStyle::Style::caption, this->font());
        label->setFont(font);
        value->setFont(font);
        row->addWidget(label);
        row->addStretch();
        row->addWidget(value);
        setFixedWidth(kSliderWidth);
        setToolTip(Localization::text("双击恢复默认值"));
    }

protected:
    // The two labels leave plain mouse events unhandled, so a double-click on the text arrives
    // here as well as one on the gap between them.
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        if (onDoubleClick)
            onDoubleClick();
    }
};

} // namespace

// Ties one slider to one number of ImageAdjustments. The pointer to member lets the same handlers
// and the same loop in refresh() serve every row. makeRow fills the first five members by
// position, so their order here must match its initializer.
struct AdjustPanelView::SliderRow {
    QString label;
    double ImageAdjustments::*field;
    SliderScale scale;
    double defaultValue;
    QString unit;
    QSlider* slider = nullptr;
    Caption* caption = nullptr;

    // What the caption shows for `value`.
    BatchPlanner::ValueText shown(double value) const { return BatchPlanner::adjustmentValueText(value, defaultValue, unit); }
};

AdjustPanelView::AdjustPanelView(ImageCanvasState& canvas, ViewerEditController& controller, QWidget* parent)
    : ViewerCapsule(parent)
    , m_canvas(canvas)
    , m_controller(controller)
{
    // Replaceable from outside, and may be set empty: submitAngle() and apply() test it before
    // calling.
    beep = [] { QApplication::beep(); };
    // Sliders and the pop-up take the wheel only once clicked; the viewer
    // keeps Return and Escape whichever of them has the focus.
    FormWheelGuard::setForm(this);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 10, 16, 10);
    stack->setSpacing(10);

    // Row 1: the angle and the canvas mode.
    auto* angleRow = new QHBoxLayout;
    angleRow->setSpacing(10);
    const QString angleName = Localization::text("旋转角度");
    auto* angleLabel = new QLabel(angleName, this);
    angleLabel->setFont(TextStyle::font(TextStyle::Style::caption, font()));
    m_angleSlider = new QSlider(Qt::Horizontal, this);
    // The slider moves in whole degrees; fractions can be entered only in the field.
    m_angleSlider->setRange(-180, 180);
    m_angleSlider->setFixedWidth(180);
    m_angleSlider->setAccessibleName(angleName);
    m_angleField = new QLineEdit(QStringLiteral("0"), this);
    m_angleField->setAccessibleName(angleName);
    m_angleField->setAlignment(Qt::AlignRight);
    m_angleField->setFixedWidth(68);
    auto* degree = new QLabel(QStringLiteral("°"), this);
    m_canvasMode = new QComboBox(this);
    // The order matters: index 0 is the full canvas and index 1 the crop, both in the activated
    // handler and in refresh().
    m_canvasMode->addItem(title(RotationCanvasMode::fullCanvas));
    m_canvasMode->addItem(title(RotationCanvasMode::cropToFill));
    m_canvasMode->setAccessibleName(Localization::text("旋转画布"));
    angleRow->addWidget(angleLabel);
    angleRow->addWidget(m_angleSlider);
    angleRow->addWidget(m_angleField);
    angleRow->addWidget(degree);
    angleRow->addWidget(m_canvasMode, 1);
    const QString angleHelp = Localization::text("正角度顺时针，范围 −180° 至 +180°，可输入小数。回车仅确认角度。");
    for (QWidget* w : {static_cast<QWidget*>(angleLabel), static_cast<QWidget*>(m_angleSlider),
                       static_cast<QWidget*>(m_angleField)})
        w->setToolTip(angleHelp);
    // The drop-down says what its two choices do, not how to type an angle.
    m_canvasMode->setToolTip(Localization::text(
        "保留完整画面会扩大画布，PNG / TIFF 的空白角落透明，其他格式使用白底。自动裁掉空白会居中裁剪边缘，保留尽可能大的画面。"));
    stack->addLayout(angleRow);

    auto makeRow = [this](QHBoxLayout* into, const QString& label, double ImageAdjustments::*field, double lo,
                          double hi, double def, const QString& unit) {
        auto* row = new SliderRow{label, field, {lo, hi}, def, unit};
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        row->caption = new Caption(label, this);
        row->slider = new QSlider(Qt::Horizontal, this);
        row->slider->setRange(0, SliderScale::steps);
        // An arrow moves a hundredth of the range, Page Up or Down a tenth.
        row->slider->setSingleStep(SliderScale::steps / 100);
        row->slider->setPageStep(SliderScale::steps / 10);
        row->slider->setFixedWidth(kSliderWidth);
        row->slider->setAccessibleName(label);
        // A reader reads what the caption shows: the value the position
        // stands for (the stored one where the slider sits on it).
        SliderAccessible::setReader(row->slider, [this, row](int position) {
            // A stored value can lie between two slider positions. While the slider sits at the
            // position nearest to it, the stored number is read out, as the caption shows it; for
            // another position the number is computed from that position.
            const double stored = m_canvas.adjustments().*(row->field);
            const double value = row->scale.toSlider(stored) == position ? stored : row->scale.fromSlider(position);
            const BatchPlanner::ValueText shown = row->shown(value);
            return SliderAccessible::Reading{shown.number, shown.text};
        });
        column->addWidget(row->caption);
        column->addWidget(row->slider);
        into->addLayout(column);
        connect(row->slider, &QSlider::valueChanged, this, [this, row](int position) {
            // When refresh() moves the slider, this must not write back: the value computed from a
            // position can differ from the stored one, so merely showing a photo's adjustments
            // could change them.
            if (m_refreshing || m_canvas.isSaving())
                return;
            // The whole set is copied, one member replaced and the set handed back, so the other
            // adjustments keep their values.
            ImageAdjustments a = m_canvas.adjustments();
            a.*(row->field) = row->scale.fromSlider(position);
            m_canvas.setAdjustments(a);
        });
        // Writes the exact default to the state instead of moving the slider, so no rounding to a
        // slider position comes in.
        row->caption->onDoubleClick = [this, row] {
            if (m_canvas.isSaving())
                return;
            ImageAdjustments a = m_canvas.adjustments();
            a.*(row->field) = row->defaultValue;
            m_canvas.setAdjustments(a);
        };
        m_rows << row;
    };

    // Row 2: turns and flips, three colour sliders, enhance.
    auto* second = new QHBoxLayout;
    second->setSpacing(20);
    auto* tools = new QHBoxLayout;
    tools->setSpacing(8);
    auto tool = [this, tools](const QString& symbol, const QString& help) {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        // A click on a tool leaves the focus alone, so it does not by itself make the angle field
        // submit its draft through FocusOut.
        button->setFocusPolicy(Qt::TabFocus);
        button->setIcon(Symbols::icon(symbol));
        button->setToolTip(help);
        button->setAccessibleName(help);
        tools->addWidget(button);
        return button;
    };
    QToolButton* left = tool(QStringLiteral("rotate.left"), Localization::text("向左旋转 90°"));
    QToolButton* right = tool(QStringLiteral("rotate.right"), Localization::text("向右旋转 90°"));
    m_turns = {left, right};
    m_flipH = tool(QStringLiteral("arrow.left.and.right.righttriangle.left.righttriangle.right"),
                   Localization::text("水平翻转（左右镜像）"));
    m_flipV = tool(QStringLiteral("arrow.up.and.down.righttriangle.up.righttriangle.down"),
                   Localization::text("垂直翻转（上下镜像）"));
    // The flips stay pressed to show the stored state; the quarter turns are one-time actions and
    // have none to show.
    m_flipH->setCheckable(true);
    m_flipV->setCheckable(true);
    second->addLayout(tools);
    second->addWidget(panelDivider(this));
    // The three numbers are the lowest value, the highest and the default. The default is what a
    // double-click restores and what the caption compares with, while reset() uses a freshly made
    // ImageAdjustments, so for both to land on the same value these defaults must agree with that
    // type's own.
    makeRow(second, Localization::text("亮度"), &ImageAdjustments::brightness, -0.5, 0.5, 0, {});
    makeRow(second, Localization::text("对比度"), &ImageAdjustments::contrast, 0.5, 1.5, 1, {});
    makeRow(second, Localization::text("饱和度"), &ImageAdjustments::saturation, 0, 2, 1, {});
    second->addWidget(panelDivider(this));
    m_enhance = new QPushButton(Localization::text("一键增强"), this);
    m_enhance->setFocusPolicy(Qt::TabFocus);
    m_enhance->setToolTip(Localization::text("根据画面整体亮度自动估算一组参数，仍可继续手动微调"));
    second->addWidget(m_enhance);
    second->addStretch();
    stack->addLayout(second);

    auto* third = new QHBoxLayout;
    third->setSpacing(20);
    makeRow(third, Localization::text("色相"), &ImageAdjustments::hueDegrees, -180, 180, 0, QStringLiteral("°"));
    makeRow(third, Localization::text("红"), &ImageAdjustments::redBalance, -0.5, 0.5, 0, {});
    makeRow(third, Localization::text("绿"), &ImageAdjustments::greenBalance, -0.5, 0.5, 0, {});
    makeRow(third, Localization::text("蓝"), &ImageAdjustments::blueBalance, -0.5, 0.5, 0, {});
    makeRow(third, Localization::text("伽马"), &ImageAdjustments::gamma, 0.4, 2.5, 1, {});
    third->addStretch();
    stack->addLayout(third);

    auto* fourth = new QHBoxLayout;
    fourth->setSpacing(20);
    makeRow(fourth, Localization::text("锐化"), &ImageAdjustments::sharpen, 0, 2, 0, {});
    makeRow(fourth, Localization::text("模糊"), &ImageAdjustments::blur, 0, 1, 0, {});
    fourth->addStretch();
    stack->addLayout(fourth);

    auto* last = new QHBoxLayout;
    m_reset = new QPushButton(Localization::text("重置"), this);
    m_cancel = new QPushButton(Localization::text("取消"), this);
    m_apply = new QPushButton(Localization::text("应用"), this);
    // Reached with Tab; a click leaves the focus where it was.
    for (QPushButton* b : {m_reset, m_cancel, m_apply})
        b->setFocusPolicy(Qt::TabFocus);
    m_apply->setDefault(true);
    last->addWidget(m_reset);
    last->addStretch();
    last->addWidget(m_cancel);
    last->addWidget(m_apply);
    stack->addLayout(last);

    // Questions never open inside the click or drag that asked.
    auto later = [this](std::function<void()> call) { QTimer::singleShot(0, this, std::move(call)); };
    connect(left, &QToolButton::clicked, this, [this, later] { later([this] { m_controller.rotateBy(-1); }); });
    connect(right, &QToolButton::clicked, this, [this, later] { later([this] { m_controller.rotateBy(1); }); });
    // Toggled, so a reader's or a switch's toggle flips as a click does;
    // refresh() setting the stored state writes nothing.
    connect(m_flipH, &QToolButton::toggled, this, [this](bool on) {
        ImageAdjustments a = m_canvas.adjustments();
        if (a.flipHorizontal == on)
            return;
        a.flipHorizontal = on;
        m_canvas.setAdjustments(a);
    });
    connect(m_flipV, &QToolButton::toggled, this, [this](bool on) {
        ImageAdjustments a = m_canvas.adjustments();
        if (a.flipVertical == on)
            return;
        a.flipVertical = on;
        m_canvas.setAdjustments(a);
    });
    // activated comes only from the user's choice, so setCurrentIndex() in refresh() does not
    // reach the controller.
    connect(m_canvasMode, &QComboBox::activated, this, [this](int index) {
        m_controller.chooseCanvasMode(index == 1 ? RotationCanvasMode::cropToFill : RotationCanvasMode::fullCanvas);
    });
    connect(m_enhance, &QPushButton::clicked, this, [this] { m_controller.applyEnhancementSuggestion(); });
    connect(m_reset, &QPushButton::clicked, this, &AdjustPanelView::reset);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_controller.exitAdjustMode(); });
    connect(m_apply, &QPushButton::clicked, this, &AdjustPanelView::apply);
    connect(m_angleField, &QLineEdit::returnPressed, this, &AdjustPanelView::submitAngle);
    // textEdited is not emitted for setText(), so refresh() cannot trigger itself here. With the
    // stored angle unchanged, this refresh leaves the typed text alone and only brings the buttons
    // up to date with it.
    connect(m_angleField, &QLineEdit::textEdited, this, &AdjustPanelView::refresh);
    m_angleField->installEventFilter(this);
    // Each photo's mode starts from its own values, never a previous draft.
    connect(&m_canvas, &ImageCanvasState::isAdjustingChanged, this, [this] {
        // NaN is unequal to every number, itself included, so the next refresh() is certain to
        // rewrite the field even if the new photo has the same angle as the last.
        m_shownTotal = std::nan("");
        syncAngleText();
    });
    // Cleared at both ends of a drag, so a refused angle in one drag does not block the next.
    connect(m_angleSlider, &QSlider::sliderPressed, this, [this] { m_cancelledDrag = false; });
    connect(m_angleSlider, &QSlider::sliderReleased, this, [this] { m_cancelledDrag = false; });
    connect(m_angleSlider, &QSlider::valueChanged, this, &AdjustPanelView::angleSliderMoved);
    connect(&m_canvas, &ImageCanvasState::adjustmentsChanged, this, &AdjustPanelView::refresh);
    connect(&m_canvas, &ImageCanvasState::isSavingChanged, this, &AdjustPanelView::refresh);
    // The panel is not visible during construction, so these calls only mark it as behind; the
    // first showEvent() fills in the controls.
    syncAngleText();
    refresh();
}

QSize AdjustPanelView::sizeHint() const
{
    // The width is fixed and the height follows the rows of the layout through the base class.
    return {panelWidth, ViewerCapsule::sizeHint().height()};
}

bool AdjustPanelView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_angleField) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Escape leaves the mode from here as from any of its controls:
            // what was typed is dropped, never applied on the way out.
            syncAngleText();
            // A held key leaves the mode once at most; its repeats are still swallowed by the
            // return below.
            if (!static_cast<QKeyEvent*>(event)->isAutoRepeat() && m_canvas.isAdjusting() && !m_canvas.isSaving())
                m_controller.exitAdjustMode();
            return true;
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the field with Tab or a click keeps what it says, on
            // the next turn: the rotation question never opens inside it.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Opening a context menu or switching to another window does not count as leaving the
            // field, so a half-typed angle stays a draft.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                QTimer::singleShot(0, this, [this] {
                    // Things may have changed by the time this runs: the mode left, a save begun,
                    // the focus returned, or the angle already submitted with Return, in which
                    // case the text equals the stored angle and is not submitted twice.
                    if (m_canvas.isAdjusting() && !m_canvas.isSaving() && !m_angleField->hasFocus()
                        && m_angleField->text() != AngleText::formatted(m_canvas.adjustments().totalRotation()))
                        submitAngle();
                });
        }
    }
    return ViewerCapsule::eventFilter(watched, event);
}

void AdjustPanelView::paintEvent(QPaintEvent*)
{
    // A card with corners of 16, not a capsule: the panel is tall.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ThemeColor::color(LumvexTheme::Token::line, this), 1));
    painter.setBrush(ThemeColor::color(LumvexTheme::Token::dockFill, this));
    // The half-pixel inset centres the one-wide outline on the edge pixels: at a width of 720 it
    // runs from 0.5 to 719.5 and is neither clipped nor blurred on the straight sides.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// Looks a row up by its label as displayed, that is after localization; null when no row has it.
QSlider* AdjustPanelView::slider(const QString& label) const
{
    for (SliderRow* row : m_rows)
        if (row->label == label)
            return row->slider;
    return nullptr;
}

// Reads the caption itself, so on a hidden panel it gives the text of the last refresh. An unknown
// label gives an empty string.
QString AdjustPanelView::valueText(const QString& label) const
{
    for (SliderRow* row : m_rows)
        if (row->label == label)
            return row->caption->value->text();
    return {};
}

void AdjustPanelView::syncAngleText()
{
    if (!isVisible()) {
        // The field takes the stored angle as the panel shows.
        m_shownTotal = std::nan("");
        m_behind = true;
        return;
    }
    m_angleField->setText(AngleText::formatted(m_canvas.adjustments().totalRotation()));
    refresh();
}

bool AdjustPanelView::hasTypedAngle() const
{
    // Text that does not yield an angle counts as none, and so does zero, since neither would turn
    // an untouched photo.
    const std::optional<double> typed = AngleText::draft(m_angleField->text());
    return typed && *typed != 0;
}

void AdjustPanelView::showEvent(QShowEvent* event)
{
    ViewerCapsule::showEvent(event);
    // Qt marks a widget visible before it sends the show event, so refresh() passes its own
    // visibility test here.
    if (m_behind)
        refresh();
}

void AdjustPanelView::refresh()
{
    // The setters below emit signals whose handlers can lead back here; the flag makes such a
    // nested call return at once.
    if (m_refreshing)
        return;
    if (!isVisible()) {
        m_behind = true;
        return;
    }
    m_behind = false;
    m_refreshing = true;
    const ImageAdjustments& a = m_canvas.adjustments();
    const double total = a.totalRotation();
    // Rewriting only on a change is what lets the user type: each keystroke comes through here,
    // and an unconditional setText() would wipe the draft.
    if (total != m_shownTotal) {
        // Whatever moved the angle, the field follows, even while typing.
        m_shownTotal = total;
        m_angleField->setText(AngleText::formatted(total));
    }
    // Rounded for the slider alone: a signed angle of 12.6 puts it at 13, and angleSliderMoved()
    // returns during a refresh, so the stored 12.6 stays.
    m_angleSlider->setValue(int(std::lround(AngleText::signedAngle(total))));
    m_canvasMode->setCurrentIndex(a.rotationCanvasMode == RotationCanvasMode::cropToFill ? 1 : 0);
    m_flipH->setChecked(a.flipHorizontal);
    m_flipV->setChecked(a.flipVertical);
    const QColor primary = ThemeColor::color(LumvexTheme::Token::textPrimary, this);
    QColor tertiary = ThemeColor::color(LumvexTheme::Token::textSecondary, this);
    // Values at their default are drawn fainter, so the changed ones stand out: an opaque colour
    // ends up with an alpha of 0.55.
    tertiary.setAlphaF(tertiary.alphaF() * 0.55f);
    for (SliderRow* row : m_rows) {
        const double value = a.*(row->field);
        row->slider->setValue(row->scale.toSlider(value));
        const BatchPlanner::ValueText shown = row->shown(value);
        const bool changed = !shown.atDefault;
        row->caption->value->setText(shown.text);
        QPalette palette = row->caption->value->palette();
        palette.setColor(QPalette::WindowText, changed ? primary : tertiary);
        row->caption->value->setPalette(palette);
    }
    const bool saving = m_canvas.isSaving();
    const bool identity = a.isIdentity();
    // With nothing adjusted, reset stays available while the field holds a draft: a typed 5 over a
    // stored 0 can still be cleared.
    m_reset->setEnabled(!saving && !(identity && m_angleField->text() == AngleText::formatted(total)));
    // An untouched photo can be applied only when a non-zero angle is typed, because apply() takes
    // up the draft first.
    m_apply->setEnabled(!saving && !(identity && !hasTypedAngle()));
    m_apply->setText(saving ? Localization::text("正在保存…") : Localization::text("应用"));
    // Everything else directly on the panel is locked during a save. Apply and reset are left out
    // because the loop would overwrite the stricter states just set for them.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != m_apply && w != m_reset)
            w->setEnabled(!saving);
    m_refreshing = false;
}

void AdjustPanelView::angleSliderMoved(int value)
{
    if (m_refreshing || m_cancelledDrag || m_canvas.isSaving())
        return;
    // Only a mouse drag needs this detour; a step by key or wheel has no grab and goes straight to
    // the controller below.
    if (!m_canvas.hasChosenRotationMode() && m_angleSlider->isSliderDown()) {
        // The question would run a modal loop under the slider's grab: end
        // the drag, ask on the next turn, ignore the rest of this drag.
        m_cancelledDrag = true;
        m_angleSlider->setSliderDown(false);
        QTimer::singleShot(0, this, [this, value] {
            m_controller.changeRotationAngle(value);
            m_shownTotal = std::nan("");
            refresh();
        });
        return;
    }
    if (!m_controller.changeRotationAngle(value))
        m_cancelledDrag = true;
    // Whether the angle was taken or refused, the slider and field end up on what the state now
    // holds.
    refresh();
}

void AdjustPanelView::submitAngle()
{
    const std::optional<double> typed = AngleText::draft(m_angleField->text());
    if (!typed) {
        syncAngleText();
        if (beep)
            beep();
        return;
    }
    m_controller.changeRotationAngle(*typed);
    // Shows the angle that holds now: the typed one in its usual format, or the earlier one if the
    // change was refused.
    syncAngleText();
}

void AdjustPanelView::apply()
{
    const std::optional<double> typed = AngleText::draft(m_angleField->text());
    if (!typed) {
        syncAngleText();
        if (beep)
            beep();
        return;
    }
    // The draft is committed before saving, so an angle typed without Return is not lost: with 0
    // stored and 12.5 in the field, 12.5 is set first. If the controller refuses the angle,
    // nothing is applied.
    const bool ok = m_controller.changeRotationAngle(*typed);
    syncAngleText();
    if (ok)
        m_controller.applyAdjustments();
}

void AdjustPanelView::reset()
{
    ImageAdjustments identity;
    // The canvas mode is carried over, so reset clears the adjustments but keeps the user's choice
    // of how corners are treated.
    identity.rotationCanvasMode = m_canvas.adjustments().rotationCanvasMode;
    m_canvas.setAdjustments(identity);
    // Also drops a typed draft, which the refresh alone would leave in place when the stored angle
    // was already zero.
    syncAngleText();
}
