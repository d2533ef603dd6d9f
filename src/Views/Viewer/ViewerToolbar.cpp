#include "Views/Viewer/ViewerToolbar.h"

#include "Utilities/Localization.h"
#include "Views/Common/FocusLanding.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Viewer/SendButton.h"
#include "Views/Viewer/ShareButton.h"
#include "Views/Viewer/ToolbarDivider.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kToolbarSpacing = 16;
constexpr int kTightSpacing = 6;
constexpr int kHorizontalPadding = 16;
constexpr int kTightPadding = 10;
constexpr int kVerticalPadding = 8;
const char* const kToolbarSymbolProperty = "lumvexSymbol";

} // namespace

ViewerToolbar::ViewerToolbar(AppState& state, ShareServices& share, QWidget* parent)
    : ViewerCapsule(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding, kVerticalPadding);
    row->setSpacing(kToolbarSpacing);

    connect(addButton(QStringLiteral("chevron.left"), {}, Localization::text("上一张（←）")), &QToolButton::clicked,
            this, &ViewerToolbar::previousRequested);
    connect(addButton(QStringLiteral("chevron.right"), {}, Localization::text("下一张（→ 或 空格）")),
            &QToolButton::clicked, this, &ViewerToolbar::nextRequested);
    addDivider();
    auto zoom = [this](QToolButton* button, ZoomAction action) {
        connect(button, &QToolButton::clicked, this, [this, action] { Q_EMIT zoomRequested(action); });
    };
    zoom(addButton(QStringLiteral("minus.magnifyingglass"), {}, Localization::text("缩小（−）")), ZoomAction::zoomOut);
    m_worded = {addButton(QStringLiteral("viewfinder.magnifyingglass"), Localization::text("适应窗口"),
                          Localization::text("适应窗口（0）")),
                addButton(QStringLiteral("1.magnifyingglass"), Localization::text("原始大小"),
                          Localization::text("原始大小（1）"))};
    zoom(m_worded[0], ZoomAction::fit);
    zoom(m_worded[1], ZoomAction::actualSize);
    zoom(addButton(QStringLiteral("plus.magnifyingglass"), {}, Localization::text("放大（+）")), ZoomAction::zoomIn);
    addDivider();
    m_crop = addButton(QStringLiteral("crop"), {}, {});
    m_rotate = addButton(QStringLiteral("rotate.right"), {}, {});
    m_adjust = addButton(QStringLiteral("slider.horizontal.3"), {}, {});
    m_markup = addButton(QStringLiteral("pencil.and.outline"), {}, {});
    connect(m_crop, &QToolButton::clicked, this, &ViewerToolbar::cropRequested);
    connect(m_rotate, &QToolButton::clicked, this, &ViewerToolbar::rotateRequested);
    connect(m_adjust, &QToolButton::clicked, this, &ViewerToolbar::adjustRequested);
    connect(m_markup, &QToolButton::clicked, this, &ViewerToolbar::markupRequested);
    addDivider();
    m_send = new SendButton(this);
    row->addWidget(m_send);
    m_share = new ShareButton(state, share, this);
    row->addWidget(m_share);
    setEditButtons(ViewerToolbarModel::editButtons({}, false, false, false));
    refreshIcons();
}

QToolButton* ViewerToolbar::addButton(const QString& symbol, const QString& text, const QString& toolTip)
{
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    // A button with words keeps its symbol for when the bar runs short.
    button->setProperty(kToolbarSymbolProperty, symbol);
    button->setText(text);
    button->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
    button->setToolTip(toolTip);
    button->setAccessibleName(text.isEmpty() ? toolTip : text);
    layout()->addWidget(button);
    return button;
}

void ViewerToolbar::addDivider()
{
    layout()->addWidget(new ToolbarDivider(this));
}

void ViewerToolbar::setEditButtons(const ViewerToolbarModel::EditButtons& buttons)
{
    m_editButtons = buttons;
    // Named by the edit; a reader's description says why it is off, and a
    // reader that stays is told when that changes (Qt sends the change).
    forEachEditButton([](QToolButton* button, const ViewerToolbarModel::EditButton& look) {
        button->setToolTip(look.toolTip);
        // The edit's name, which never changes with the file.
        if (button->accessibleName() != look.name)
            button->setAccessibleName(look.name);
    });
    // Hidden (a video is shown), the bar tells a reader nothing: its
    // buttons' enabling and words follow when it shows.
    m_readingBehind = !isVisible();
    if (!m_readingBehind)
        tellEditButtons();
}

void ViewerToolbar::tellEditButtons()
{
    // A button with the keys that goes off (the photo shown read again)
    // hands them to the part that holds the bar first, which lands them on
    // the file now shown: Qt would walk them on through each next button as
    // it goes off too, and a reader would hear every one before the file.
    QWidget* keys = QApplication::focusWidget();
    forEachEditButton([this, keys](QToolButton* button, const ViewerToolbarModel::EditButton& look) {
        if (button == keys && button->isEnabled() && !look.enabled && parentWidget())
            FocusLanding::land(parentWidget());
    });
    // Each step refreshes them: only a real change is news.
    forEachEditButton([](QToolButton* button, const ViewerToolbarModel::EditButton& look) {
        button->setEnabled(look.enabled);
        if (button->accessibleDescription() != look.toolTip)
            button->setAccessibleDescription(look.toolTip);
    });
}

void ViewerToolbar::forEachEditButton(
    const std::function<void(QToolButton*, const ViewerToolbarModel::EditButton&)>& apply) const
{
    apply(m_crop, m_editButtons.crop);
    apply(m_rotate, m_editButtons.rotate);
    apply(m_adjust, m_editButtons.adjust);
    apply(m_markup, m_editButtons.markup);
}

void ViewerToolbar::showEvent(QShowEvent* event)
{
    ViewerCapsule::showEvent(event);
    if (m_readingBehind) {
        m_readingBehind = false;
        tellEditButtons();
    }
}

void ViewerToolbar::setPath(const QString& path)
{
    m_share->setPath(path);
}

QToolButton* ViewerToolbar::button(const QString& accessibleName) const
{
    for (QToolButton* b : findChildren<QToolButton*>()) {
        if (b->accessibleName() == accessibleName)
            return b;
    }
    return nullptr;
}

void ViewerToolbar::refreshIcons()
{
    for (QToolButton* b : findChildren<QToolButton*>()) {
        const QString symbol = b->property(kToolbarSymbolProperty).toString();
        if (!symbol.isEmpty())
            b->setIcon(Symbols::icon(symbol));
    }
}

void ViewerToolbar::setAvailableWidth(int width)
{
    m_available = width;
    fit();
}

bool ViewerToolbar::showsWords() const
{
    return m_worded.first()->toolButtonStyle() == Qt::ToolButtonTextOnly;
}

void ViewerToolbar::setWordsShown(bool shown)
{
    for (QToolButton* b : m_worded)
        b->setToolButtonStyle(shown ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
}

std::pair<int, int> ViewerToolbar::content() const
{
    const QLayout* row = layout();
    int widths = 0;
    int items = 0;
    for (int i = 0; i < row->count(); ++i) {
        const QLayoutItem* item = row->itemAt(i);
        if (item->isEmpty())
            continue;
        widths += item->sizeHint().width();
        ++items;
    }
    return {widths, items};
}

// Full gaps where they fit; else gaps and padding close in step down to
// their tight values; only then do the zoom buttons drop their words.
void ViewerToolbar::fit()
{
    auto* row = static_cast<QHBoxLayout*>(layout());
    int spacing = kToolbarSpacing;
    int padding = kHorizontalPadding;
    if (m_available >= 0) {
        auto arrange = [&] {
            const auto [widths, items] = content();
            const int gaps = std::max(1, items - 1);
            const int room = m_available - widths;
            spacing = std::clamp((room - 2 * kHorizontalPadding) / gaps, kTightSpacing, kToolbarSpacing);
            padding = std::clamp((room - (items - 1) * spacing) / 2, kTightPadding, kHorizontalPadding);
            return widths + (items - 1) * spacing + 2 * padding <= m_available;
        };
        setWordsShown(true);
        if (!arrange()) {
            setWordsShown(false);
            arrange();
        }
    }
    if (row->spacing() != spacing)
        row->setSpacing(spacing);
    const QMargins margins(padding, kVerticalPadding, padding, kVerticalPadding);
    if (row->contentsMargins() != margins)
        row->setContentsMargins(margins);
}

void ViewerToolbar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        refreshIcons();
    ViewerCapsule::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fit();
}
