#include "App/Browser/GridKeyMap.h"

#include "App/Browser/TypeSelectBuffer.h"
#include "App/Shell/KeyRouting.h"

namespace GridKeyMap {

GridKeyAction decide(const KeyInput& input, TypeSelectBuffer& buffer, bool ctrlActsAsCommand)
{
    using Kind = GridKeyAction::Kind;
    if (input.key == Qt::Key_A && (input.modifiers & Qt::ControlModifier))
        return {Kind::SelectAll};
    if (KeyRouting::belongsToMenus(input.key, input.modifiers))
        return {Kind::PassOn};
    if (std::optional<BrowserKeyCommand> command = BrowserKeyCommands::command(input, buffer, ctrlActsAsCommand))
        return {Kind::Command, false, 0, 0, std::move(command)};
    switch (input.key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Never passed on: the scroll area must not act on a trash key the
        // map refused.
        return {Kind::Consume};
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return {Kind::Activate};
    case Qt::Key_Home:
        return {Kind::Jump, false};
    case Qt::Key_End:
        return {Kind::Jump, true};
    case Qt::Key_PageUp:
        return {Kind::Page, false, 0, -1};
    case Qt::Key_PageDown:
        return {Kind::Page, false, 0, 1};
    case Qt::Key_Left:
        return {Kind::Move, false, -1, 0};
    case Qt::Key_Right:
        return {Kind::Move, false, 1, 0};
    case Qt::Key_Up:
        return {Kind::Move, false, 0, -1};
    case Qt::Key_Down:
        return {Kind::Move, false, 0, 1};
    default:
        return {Kind::PassOn};
    }
}

bool claims(const GridKeyAction& action)
{
    // The menus keep their own shortcuts (trash, select all, the clipboard,
    // undo, up a folder); the grid claims the keys only it decides.
    using Kind = GridKeyAction::Kind;
    return action.kind == Kind::Move || action.kind == Kind::Page || action.kind == Kind::Jump || action.kind == Kind::Activate
           || action.kind == Kind::Consume
           || (action.kind == Kind::Command && action.command
               && action.command->kind == BrowserKeyCommand::Kind::TypeSelect);
}

} // namespace GridKeyMap
