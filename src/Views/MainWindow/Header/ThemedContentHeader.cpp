/*
 * Supplies what the themed browsing headers have in common, leaving the arrangement to subclasses
 * through refreshNow and relayout. A subclass calls makeFields once it is ready for the two
 * fields; takeSummary then tells it whether the cached title or statistics moved on. Popover, info
 * panel and inset calls work on the same state and environment.
 */
#include "Views/MainWindow/Header/ThemedContentHeader.h"

#include "App/Shell/ShellCommands.h"
#include "App/State/AppState.h"
#include "Views/MainWindow/Header/AddressBarView.h"
#include "Views/MainWindow/Header/SearchFieldView.h"

ThemedContentHeader::ThemedContentHeader(const DisplaySettingsPopover::Environment& environment,
                                         CommandBarModel::Panes panes, QWidget* parent)
    : ThemedBar(parent)
    , m_env(environment)
    , m_panes(panes)
    , m_state(environment.state)
    , m_summary(environment.state)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

ThemedContentHeader::~ThemedContentHeader()
{
    // The QPointer is null if the popover has already gone, and deleting null does nothing.
    delete m_popover;
}

void ThemedContentHeader::setLeadingInset(int inset)
{
    if (m_leadingInset == inset)
        return;
    m_leadingInset = inset;
    relayout();
}

QSize ThemedContentHeader::sizeHint() const
{
    // Both uses of 600 must agree, as the height is worked out for that very width.
    return {600, heightForWidth(600)};
}

void ThemedContentHeader::makeFields()
{
    m_address = new AddressBarView(m_state, m_env.settings, true, this);
    m_search = new SearchFieldView(m_state, true, this);
}

bool ThemedContentHeader::takeSummary()
{
    const QString title = m_summary.title();
    const QString stats = m_summary.statsText();
    // Both texts are compared before either is stored, so one changed text is enough to return
    // true.
    if (title == m_title && stats == m_stats)
        return false;
    m_title = title;
    m_stats = stats;
    return true;
}

void ThemedContentHeader::toggleDisplaySettings(QWidget* anchor)
{
    DisplaySettingsPopover::toggle(m_popover, m_env, this, anchor);
}

void ThemedContentHeader::toggleInfoPanel()
{
    m_state.setInfoPanelVisible(!m_state.isInfoPanelVisible());
}

QString ThemedContentHeader::infoPanelHelp() const
{
    return ShellCommands::infoPanelToggleTip(m_state);
}
