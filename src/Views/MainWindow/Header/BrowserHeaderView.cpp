/*
 * Lays out the browsing header and keeps its back and forward buttons in step with AppState.
 * Clicks go straight from a button to an AppState method; the answer comes back through the
 * state's change signals, which schedule m_refresh, and that ends in refresh(). The pane factory
 * turns a PaneContext into the environment and pane flags the constructor takes.
 */
#include "Views/MainWindow/Header/BrowserHeaderView.h"

#include "App/State/AppState.h"
#include "Utilities/Localization.h"
#include "Views/MainWindow/Header/AddressBarView.h"
#include "Views/MainWindow/Header/CommandBarView.h"
#include "Views/MainWindow/Header/HeaderButtons.h"
#include "Views/MainWindow/Shell/MainWindow.h"
#include "Views/MainWindow/Header/SearchFieldView.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/WhenShown.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

BrowserHeaderView::BrowserHeaderView(const DisplaySettingsPopover::Environment& environment,
                                     CommandBarModel::Panes panes, QWidget* parent)
    : QWidget(parent)
    , m_state(environment.state)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    struct Nav {
        const char* symbol;
        QString help;
        void (AppState::*action)();
    };
    // The order is a contract: m_navigation is filled in it, and both refresh() and
    // navigationButton() find a button by its position here.
    const Nav nav[] = {
        {"arrow.left", Localization::text("后退（Ctrl+[）"), &AppState::goBack},
        {"arrow.right", Localization::text("前进（Ctrl+]）"), &AppState::goForward},
        {"arrow.up", Localization::text("上一级文件夹（Ctrl+↑）"), &AppState::goUp},
        {"arrow.clockwise", Localization::text("刷新（Ctrl+R）"), &AppState::reload},
    };
    for (const Nav& n : nav) {
        auto* button = new HeaderIconButton(QString::fromLatin1(n.symbol), n.help, this);
        // Copied out because the table dies with the constructor, while the lambda lives as long
        // as the button.
        const auto action = n.action;
        connect(button, &QAbstractButton::clicked, this, [this, action] { (m_state.*action)(); });
        buttons->addWidget(button);
        // Switched by every folder opened, out of sight under the viewer too.
        WhenShown::holdEnabling(button);
        m_navigation << button;
    }
    row->addLayout(buttons);
    m_address = new AddressBarView(environment.state, environment.settings, false, this);
    row->addWidget(m_address, 1);
    m_search = new SearchFieldView(environment.state, false, this);
    m_search->setFixedWidth(searchWidth);
    row->addWidget(m_search);
    column->addLayout(row);

    column->addWidget(new HeaderDivider(this));
    m_commands = new CommandBarView(environment, panes, this);
    column->addWidget(m_commands);
    column->addWidget(new HeaderDivider(this));

    connect(&m_state, &AppState::canGoBackChanged, this, [this] { m_refresh.schedule(); });
    connect(&m_state, &AppState::canGoForwardChanged, this, [this] { m_refresh.schedule(); });
    // No signal has come yet, so the first enabling is set directly.
    refresh();
}

ShellPanes::PaneFactory BrowserHeaderView::paneFactory()
{
    return [](const PaneContext& context) -> QWidget* {
        auto* window = qobject_cast<MainWindow*>(context.window);
        // Settings and panes are dereferenced below and the menu commands come from the window, so
        // without any one of them there is no header.
        if (!window || !context.settings || !context.panes)
            return nullptr;
        const ShellPanes& shellPanes = *context.panes;
        DisplaySettingsPopover::Environment env{context.state, *context.settings, window->commands(),
                                                context.builtThemes, shellPanes.viewModes.grid, {}, &context.layout};
        CommandBarModel::Panes panes;
        panes.infoPanel = bool(shellPanes.infoPanel);
        panes.grid = shellPanes.viewModes.grid;
        panes.list = shellPanes.viewModes.list;
        panes.details = shellPanes.viewModes.details;
        return new BrowserHeaderView(env, panes);
    };
}

void BrowserHeaderView::refresh()
{
    // Matched to m_navigation by index: with nothing to go back to but a folder ahead this is
    // {false, true, true, true}. Up and refresh stay enabled. A further button in the
    // constructor's table needs a further entry here, or the loop reads past the end.
    const bool states[] = {m_state.canGoBack(), m_state.canGoForward(), true, true};
    for (int i = 0; i < m_navigation.size(); ++i) {
        if (m_navigation[i]->isEnabled() != states[i])
            m_navigation[i]->setEnabled(states[i]);
    }
}

void BrowserHeaderView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), ThemeColor::color(LumvexTheme::Token::wall, this));
}
