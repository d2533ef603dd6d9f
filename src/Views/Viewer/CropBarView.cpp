/*
 * Keeps one hint and two buttons in step with the crop and save state of the canvas. The canvas's
 * change signals and the showing of the bar lead to one refresh, which reads the state afresh.
 * While the bar is hidden a refresh is noted in m_behind and made up for on showing. Clicks change
 * nothing here: they go out as signals.
 */
#include "Views/Viewer/CropBarView.h"

#include "App/Viewer/ImageCanvasState.h"
#include "Utilities/Localization.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

CropBarView::CropBarView(ImageCanvasState& canvas, QWidget* parent)
    : ViewerCapsule(parent)
    , m_canvas(canvas)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(16);
    m_hint = new QLabel(this);
    m_hint->setFont(TextStyle::font(TextStyle::Style::callout, font()));
    applyColours();
    m_cancel = new QPushButton(Localization::text("取消"), this);
    m_apply = new QPushButton(Localization::text("应用裁剪"), this);
    // Reached with Tab; a click leaves the keys with the rectangle.
    for (QPushButton* button : {m_cancel, m_apply})
        button->setFocusPolicy(Qt::TabFocus);
    m_apply->setDefault(true);
    row->addWidget(m_hint);
    row->addWidget(m_cancel);
    row->addWidget(m_apply);
    connect(m_cancel, &QPushButton::clicked, this, &CropBarView::cancelRequested);
    connect(m_apply, &QPushButton::clicked, this, &CropBarView::applyRequested);
    connect(&m_canvas, &ImageCanvasState::hasCropSelectionChanged, this, &CropBarView::refresh);
    connect(&m_canvas, &ImageCanvasState::isSavingChanged, this, &CropBarView::refresh);
    // The bar is not visible while it is being built, so this just sets m_behind; the hint gets
    // its first words on showing.
    refresh();
}

void CropBarView::applyColours()
{
    // Set on the label's own palette: the bar gets no PaletteChange from it, so changeEvent is not
    // entered again.
    QPalette palette = m_hint->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::color(LumvexTheme::Token::textSecondary, this));
    m_hint->setPalette(palette);
}

void CropBarView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColours();
    ViewerCapsule::changeEvent(event);
}

void CropBarView::showEvent(QShowEvent* event)
{
    // Qt marks the widget visible before it sends this event, so refresh gets past its own check.
    ViewerCapsule::showEvent(event);
    if (m_behind)
        refresh();
}

// Hidden, it tells a reader nothing: another mode's save would switch its
// buttons off and on and rename its hint.
void CropBarView::refresh()
{
    if (!isVisible()) {
        m_behind = true;
        return;
    }
    m_behind = false;
    const bool saving = m_canvas.isSaving();
    m_hint->setText(saving                           ? Localization::text("正在保存…")
                    : m_canvas.hasCropSelection() ? Localization::text("回车应用裁剪，ESC 取消")
                                                   : Localization::text("拖动框选裁剪范围"));
    m_cancel->setEnabled(!saving);
    m_apply->setEnabled(!saving && m_canvas.hasCropSelection());
    updateGeometry();
}
