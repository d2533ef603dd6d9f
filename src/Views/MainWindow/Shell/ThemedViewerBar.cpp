/*
 * Keeps a back key and an information toggle in step with the application state and places them by
 * hand, without a layout. takeKeys() wires the two keys and refreshes once; after that, state
 * signals schedule refreshNow(), which updates texts, enabling and visibility and ends in
 * relayout(). Resizes and a new leading inset go to relayout() directly.
 */
#include "Views/MainWindow/Shell/ThemedViewerBar.h"

#include "App/Header/BrowsingSummary.h"
#include "App/Shell/ShellCommands.h"
#include "App/State/AppState.h"
#include "Utilities/Localization.h"
#include "Views/Common/WhenShown.h"

#include <QAbstractButton>

#include <algorithm>

ThemedViewerBar::ThemedViewerBar(AppState& state, const Metrics& metrics, QWidget* parent)
    : WindowDragArea(parent)
    , m_state(state)
    , m_metrics(metrics)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(m_metrics.barHeight);
}

// The subclass calls this before the bar is refreshed or laid out, since refreshNow() and
// relayout() need both keys.
void ThemedViewerBar::takeKeys(QAbstractButton* back, QAbstractButton* toggle)
{
    m_back = back;
    m_toggle = toggle;
    // Tab reads the bar as it is laid out, whichever button was made first.
    QWidget::setTabOrder(m_back, m_toggle);
    m_back->setToolTip(Localization::text("返回"));
    m_back->setAccessibleName(Localization::text("返回"));
    connect(m_back, &QAbstractButton::clicked, this, [this] { ShellCommands::goBack(m_state); });
    connect(m_toggle, &QAbstractButton::clicked, this,
            [this] { m_state.setInfoPanelVisible(!m_state.isInfoPanelVisible()); });

    for (auto signal : {&AppState::viewerImageChanged, &AppState::compareImagesChanged,
                        &AppState::isInfoPanelVisibleChanged, &AppState::isEditingImageChanged,
                        &AppState::currentAlbumChanged, &AppState::currentFolderChanged})
        connect(&m_state, signal, this, [this] { m_refresh.schedule(); });
    // The first refresh is direct, not scheduled, so the keys show the state as soon as this
    // returns.
    refreshNow();
}

QString ThemedViewerBar::backTitle() const
{
    return BrowsingSummary::backTitle(m_state);
}

void ThemedViewerBar::setLeadingInset(int inset)
{
    if (m_leadingInset == inset)
        return;
    m_leadingInset = inset;
    relayout();
}

QSize ThemedViewerBar::sizeHint() const
{
    return {400, m_metrics.barHeight};
}

void ThemedViewerBar::refreshNow()
{
    // Out of sight while browsing, the back button takes the title of
    // where it leads as it shows, not at every folder opened.
    WhenShown::apply(m_back, QStringLiteral("title"), [this] {
        // Read inside the callback, which may run later than this refresh; for the same reason it
        // calls relayout() itself, as a new title changes the key's size hint.
        const QString title = backTitle();
        if (m_back->text() != title) {
            m_back->setText(title);
            m_back->updateGeometry();
            relayout();
        }
    });
    const bool viewing = m_state.viewerImage().has_value();
    const bool editing = m_state.isEditingImage();
    const QString help = ShellCommands::infoPanelToggleHelp(m_state);
    // The toggle shows no text: its help is also its accessible name. Out
    // of sight (the browser shows) it takes it as it shows, unheard.
    WhenShown::apply(m_toggle, QStringLiteral("help"), [toggle = m_toggle, help] {
        if (toggle->toolTip() != help) {
            toggle->setToolTip(help);
            toggle->setAccessibleName(help);
        }
    });
    // Equal values mean the toggle is in the wrong state: enabled while editing, or disabled while
    // not.
    if (m_toggle->isEnabled() == editing)
        m_toggle->setEnabled(!editing);
    // Settled before relayout(), which gives the back key the toggle's room when the toggle is
    // hidden.
    if (m_toggle->isVisibleTo(this) != viewing)
        m_toggle->setVisible(viewing);
    relayout();
}

void ThemedViewerBar::resizeEvent(QResizeEvent* event)
{
    WindowDragArea::resizeEvent(event);
    relayout();
}

int ThemedViewerBar::keyTop(int keyHeight) const
{
    // Zero is a real position; only a negative value centres. A 28 pixel key in a 52 pixel bar
    // then starts at 12.
    return m_metrics.keysTop >= 0 ? m_metrics.keysTop : (height() - keyHeight) / 2;
}

void ThemedViewerBar::relayout()
{
    const int right = width() - m_metrics.sidePadding;
    const QSize toggle = m_metrics.toggle;
    m_toggle->setGeometry(right - toggle.width(), keyTop(toggle.height()), toggle.width(), toggle.height());
    const int left = m_leadingInset + m_metrics.sidePadding;
    // With width 400, padding 12, inset 70, spacing 8 and a toggle 30 wide, the toggle starts at
    // 358 and the back key at 82, leaving it 268 pixels, or 306 without the toggle.
    const int limit = (m_toggle->isVisibleTo(this) ? m_toggle->x() - m_metrics.spacing : right) - left;
    const QSize ideal = m_back->sizeHint();
    // The key's minimum width wins over the limit, and the 0 keeps the width from going negative
    // when the limit does.
    const int w = std::max({0, m_back->minimumSizeHint().width(), std::min(ideal.width(), limit)});
    m_back->setGeometry(left, keyTop(ideal.height()), w, ideal.height());
}
