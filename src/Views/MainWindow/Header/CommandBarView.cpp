/*
 * Turns the items of CommandBarModel into buttons, menus and dividers, and keeps them current. The
 * constructor builds the widgets once and files the buttons by item id; later changes of AppState
 * schedule refresh(), which reads the model again and updates those buttons in place. Menus and
 * the display-settings panel are made anew when opened, and each opening and closing is reported
 * to CommandBarAccessible.
 */
#include "Views/MainWindow/Header/CommandBarView.h"

#include "App/State/AppState.h"
#include "Views/MainWindow/Header/CommandBarAccessible.h"
#include "Views/MainWindow/Header/HeaderButtons.h"
#include "Views/Common/CheckedMenuStyle.h"
#include "Views/Common/Symbols.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QMetaMethod>
#include <QMetaProperty>

namespace {

// The view menu's modes carry their symbols.
QString symbolOf(const QString& id)
{
    if (id == QLatin1String("viewMode.grid"))
        return QStringLiteral("square.grid.2x2");
    if (id == QLatin1String("viewMode.list"))
        return QStringLiteral("list.bullet");
    if (id == QLatin1String("viewMode.details"))
        return QStringLiteral("list.bullet.rectangle");
    return {};
}

// Calls itself for submenus, each with its own exclusive flag, so a choice in one level never
// unchecks an entry of another.
void fill(QMenu* menu, const QList<MenuEntry>& entries, bool exclusive)
{
    // Owned by the menu and gone with it. A QActionGroup is exclusive by default: checking one
    // action unchecks the rest.
    QActionGroup* group = exclusive ? new QActionGroup(menu) : nullptr;
    for (const MenuEntry& e : entries) {
        if (e.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        if (e.kind == MenuEntry::Kind::Submenu) {
            QMenu* sub = menu->addMenu(e.title);
            sub->setEnabled(e.enabled);
            fill(sub, e.children, e.exclusive);
            continue;
        }
        QAction* action = menu->addAction(e.title);
        action->setEnabled(e.enabled);
        if (const QString symbol = symbolOf(e.id); !symbol.isEmpty())
            action->setIcon(Symbols::icon(symbol));
        // An entry without a checked value is a plain command and stays out of the group; one
        // holding false is checkable but unchecked.
        if (e.checked) {
            action->setCheckable(true);
            action->setChecked(*e.checked);
            if (group)
                group->addAction(action);
        }
        // A menu is made at each open; the entry's own rule was checked then.
        const std::function<void()> run = e.action;
        // Calling an empty std::function would throw, so an entry without an action is left
        // unconnected.
        if (run)
            QObject::connect(action, &QAction::triggered, menu, [run] { run(); });
    }
}

} // namespace

CommandBarView::CommandBarView(const DisplaySettingsPopover::Environment& environment, CommandBarModel::Panes panes,
                               QWidget* parent)
    : QWidget(parent)
    , m_env(environment)
    , m_model(environment.state, environment.menus, panes)
{
    CommandBarAccessible::install();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(2);
    for (const CommandBarItem& item : m_model.items()) {
        switch (item.kind) {
        case CommandBarItem::Kind::Separator:
            row->addWidget(new CommandDivider(this), 0, Qt::AlignVCenter);
            break;
        case CommandBarItem::Kind::FlexibleSpace:
            row->addStretch(1);
            break;
        case CommandBarItem::Kind::Button:
        case CommandBarItem::Kind::Menu: {
            auto* button = new CommandButton(item.title, item.symbol, item.toolTip, this);
            button->setObjectName(item.id);
            const QString id = item.id;
            if (item.kind == CommandBarItem::Kind::Menu) {
                button->setMenuIndicator(true);
                // Opens on press, not on click, as menus do; openMenu() then has to release the
                // button itself.
                connect(button, &QAbstractButton::pressed, this, [this, id] { openMenu(id); });
            } else if (id == QLatin1String("displaySettings")) {
                connect(button, &QAbstractButton::clicked, this, &CommandBarView::toggleDisplaySettings);
            } else {
                connect(button, &QAbstractButton::clicked, this, [this, id] { m_model.trigger(id); });
            }
            // Separators and spaces get no entry here, which is how refresh() comes to skip them.
            m_buttons.insert(id, button);
            row->addWidget(button, 0, Qt::AlignVCenter);
            break;
        }
        }
    }

    // Any published change may change an enabling, a tooltip or a symbol.
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("scheduleRefresh()"));
    const QMetaObject* meta = m_env.state.metaObject();
    // Starting at propertyOffset() leaves out properties inherited from QObject, such as
    // objectName. Properties that share a notify signal connect more than once, which costs little
    // since the slot only schedules.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.hasNotifySignal())
            connect(&m_env.state, property.notifySignal(), this, slot);
    }
    // The bar is not visible yet, so this call only sets m_wordsBehind; showEvent() then does the
    // first real update.
    refresh();
}

void CommandBarView::scheduleRefresh()
{
    m_refresh.schedule();
}

void CommandBarView::refresh()
{
    // Out of sight (another look's shell shows, or the viewer covers it),
    // its buttons' enabling and words would reach a reader from a bar not
    // there at every step: they catch up as it shows. With the viewer asked
    // for, the bar still on screen goes in the shell's next turn.
    m_wordsBehind = !isVisible() || m_env.state.viewerImage() || m_env.state.compareImages();
    // Nothing is lost by leaving: the model is read whole at the next refresh, whatever number of
    // changes came between.
    if (m_wordsBehind)
        return;
    for (const CommandBarItem& item : m_model.items()) {
        CommandButton* button = m_buttons.value(item.id);
        if (!button)
            continue;
        if (button->isEnabled() != item.enabled)
            button->setEnabled(item.enabled);
        // A menu button keeps the tooltip it was built with; its enabling and symbol still follow
        // the model.
        if (item.kind == CommandBarItem::Kind::Button)
            button->setHelp(item.toolTip);
        button->setSymbolName(item.symbol);
    }
}

QMenu* CommandBarView::makeMenu(const QString& id, QWidget* parent) const
{
    // An id that matches no menu item yields an empty menu, not null.
    auto* menu = new QMenu(parent);
    for (const CommandBarItem& item : m_model.items()) {
        if (item.id == id && item.kind == CommandBarItem::Kind::Menu) {
            // A screen reader names the menu by its button.
            menu->setAccessibleName(item.title);
            // The view menu's modes stand in the menu itself, one choice,
            // the current one with a clear check beside its symbol.
            const bool modes = id == QLatin1String("view");
            fill(menu, item.menu, modes);
            if (modes)
                CheckedMenuStyle::apply(menu);
            break;
        }
    }
    return menu;
}

void CommandBarView::openMenu(const QString& id)
{
    CommandButton* button = m_buttons.value(id);
    QMenu* menu = makeMenu(id, this);
    // The menu deletes itself on closing, and the destroyed signal connected below reports that to
    // a reader.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu = menu;
    // The open popup takes the mouse, so the button may never see the release and would stay drawn
    // as pressed.
    connect(menu, &QMenu::aboutToHide, button, [button] { button->setDown(false); });
    connect(menu, &QObject::destroyed, this, [this] { CommandBarAccessible::popupChanged(this); });
    // popup() returns at once, unlike exec(), so the report below goes out while the menu is open.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    CommandBarAccessible::popupChanged(this);
}

QWidget* CommandBarView::openPopup() const
{
    if (m_menu)
        return m_menu;
    return m_popover;
}

void CommandBarView::toggleDisplaySettings()
{
    // The same button closes an open panel; the report of that comes from its destroyed signal,
    // not from here.
    if (m_popover) {
        m_popover->close();
        return;
    }
    m_popover = new DisplaySettingsPopover(m_env, this);
    connect(m_popover, &QObject::destroyed, this, [this] { CommandBarAccessible::popupChanged(this); });
    m_popover->popUp(m_buttons.value(QStringLiteral("displaySettings")));
    CommandBarAccessible::popupChanged(this);
}

void CommandBarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt marks the widget visible before sending this event, so refresh() gets past its visibility
    // test. If the viewer or a comparison is still set, it stays behind and the flag remains.
    if (m_wordsBehind)
        refresh();
}
