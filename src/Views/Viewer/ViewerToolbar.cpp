#include "Views/Viewer/ViewerToolbar.h"

#include "Utilities/Localization.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Viewer/SendButton.h"
#include "Views/Viewer/ShareButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr int kSpacing = 16;
constexpr int kHorizontalPadding = 16;
constexpr int kVerticalPadding = 8;
constexpr int kDividerHeight = 16;
const char* const kSymbolProperty = "lumvexSymbol";

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedSize(1, kDividerHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), ThemeColor::color(LumvexTheme::Token::line, this));
    }
};

} // namespace

ViewerToolbar::ViewerToolbar(AppState& state, ShareServices& share, QWidget* parent)
    : ViewerCapsule(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding, kVerticalPadding);
    row->setSpacing(kSpacing);

    connect(addButton(QStringLiteral("chevron.left"), {}, Localization::text("上一张（←）")), &QToolButton::clicked,
            this, &ViewerToolbar::previousRequested);
    connect(addButton(QStringLiteral("chevron.right"), {}, Localization::text("下一张（→ 或 空格）")),
            &QToolButton::clicked, this, &ViewerToolbar::nextRequested);
    addDivider();
    auto zoom = [this](QToolButton* button, ZoomAction action) {
        connect(button, &QToolButton::clicked, this, [this, action] { Q_EMIT zoomRequested(action); });
    };
    zoom(addButton(QStringLiteral("minus.magnifyingglass"), {}, Localization::text("缩小（−）")), ZoomAction::zoomOut);
    zoom(addButton({}, Localization::text("适应窗口"), Localization::text("适应窗口（0）")), ZoomAction::fit);
    zoom(addButton({}, Localization::text("原始大小"), Localization::text("原始大小（1）")), ZoomAction::actualSize);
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
    if (symbol.isEmpty()) {
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else {
        button->setProperty(kSymbolProperty, symbol);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    button->setToolTip(toolTip);
    button->setAccessibleName(text.isEmpty() ? toolTip : text);
    layout()->addWidget(button);
    return button;
}

void ViewerToolbar::addDivider()
{
    layout()->addWidget(new Divider(this));
}

void ViewerToolbar::setEditButtons(const ViewerToolbarModel::EditButtons& buttons)
{
    m_editButtons = buttons;
    auto apply = [](QToolButton* button, const ViewerToolbarModel::EditButton& look) {
        button->setEnabled(look.enabled);
        button->setToolTip(look.toolTip);
        button->setAccessibleName(look.toolTip);
    };
    apply(m_crop, buttons.crop);
    apply(m_rotate, buttons.rotate);
    apply(m_adjust, buttons.adjust);
    apply(m_markup, buttons.markup);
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
        const QString symbol = b->property(kSymbolProperty).toString();
        if (!symbol.isEmpty())
            b->setIcon(Symbols::icon(symbol));
    }
}

void ViewerToolbar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        refreshIcons();
    ViewerCapsule::changeEvent(event);
}
