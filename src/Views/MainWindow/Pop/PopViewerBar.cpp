#include "Views/MainWindow/Pop/PopViewerBar.h"

#include "App/Header/BrowsingSummary.h"
#include "App/State/AppState.h"
#include "Utilities/Localization.h"
#include "Views/MainWindow/Pop/PopRoundButton.h"
#include "Views/MainWindow/Pop/PopStickerButton.h"

PopViewerBar::PopViewerBar(AppState& state, QWidget* parent)
    : WindowDragArea(parent)
    , m_state(state)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(barHeight);
    m_back = new PopStickerButton(QString(), QStringLiteral("chevron.left"), this);
    m_back->setToolTip(Localization::text("返回"));
    m_back->setAccessibleName(Localization::text("返回"));
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        // A comparison over the viewer closes first.
        if (m_state.compareImages())
            m_state.setCompareImages(std::nullopt);
        else
            m_state.setViewerImage(std::nullopt);
    });
    m_info = new PopRoundButton(QStringLiteral("sidebar.trailing"), toggleDiameter, true, this);
    connect(m_info, &QAbstractButton::clicked, this,
            [this] { m_state.setInfoPanelVisible(!m_state.isInfoPanelVisible()); });

    for (auto signal : {&AppState::viewerImageChanged, &AppState::compareImagesChanged,
                        &AppState::isInfoPanelVisibleChanged, &AppState::isEditingImageChanged,
                        &AppState::currentAlbumChanged, &AppState::currentFolderChanged})
        connect(&m_state, signal, this, [this] { m_refresh.schedule(); });
    refreshNow();
}

QString PopViewerBar::backTitle() const
{
    return BrowsingSummary::backTitle(m_state);
}

void PopViewerBar::setLeadingInset(int inset)
{
    if (m_leadingInset == inset)
        return;
    m_leadingInset = inset;
    relayout();
}

QSize PopViewerBar::sizeHint() const
{
    return {400, barHeight};
}

void PopViewerBar::refreshNow()
{
    const QString title = backTitle();
    if (m_back->text() != title) {
        m_back->setText(title);
        m_back->updateGeometry();
    }
    const bool viewing = m_state.viewerImage().has_value();
    const bool editing = m_state.isEditingImage();
    m_info->setHelp(editing ? Localization::text("编辑时信息面板自动收起")
                            : m_state.isInfoPanelVisible() ? Localization::text("隐藏信息面板")
                                                           : Localization::text("显示信息面板"));
    if (m_info->isEnabled() == editing)
        m_info->setEnabled(!editing);
    if (m_info->isVisibleTo(this) != viewing)
        m_info->setVisible(viewing);
    relayout();
}

void PopViewerBar::resizeEvent(QResizeEvent* event)
{
    WindowDragArea::resizeEvent(event);
    relayout();
}

void PopViewerBar::relayout()
{
    const int right = width() - sidePadding;
    m_info->setGeometry(right - toggleDiameter, topPadding, toggleDiameter, toggleDiameter);
    const int left = m_leadingInset + sidePadding;
    const int limit = (m_info->isVisibleTo(this) ? m_info->x() - 8 : right) - left;
    const QSize ideal = m_back->sizeHint();
    const int w = std::max(m_back->minimumSizeHint().width(), std::min(ideal.width(), limit));
    m_back->setGeometry(left, topPadding, w, ideal.height());
}
