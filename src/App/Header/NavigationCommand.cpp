/*
 * Pairs each key's symbol and help text with pointers to the AppState methods that run it and test
 * it, so one table serves whichever state a header passes in.
 */
#include "App/Header/NavigationCommand.h"

#include "App/State/AppState.h"
#include "Utilities/Localization.h"

QList<NavigationCommand> NavigationCommand::all()
{
    return {
        {QStringLiteral("chevron.left"), Localization::text("后退（Ctrl+[）"), &AppState::goBack, &AppState::canGoBack},
        {QStringLiteral("chevron.right"), Localization::text("前进（Ctrl+]）"), &AppState::goForward,
         &AppState::canGoForward},
        {QStringLiteral("arrow.up"), Localization::text("上一级文件夹（Ctrl+↑）"), &AppState::goUp},
        {QStringLiteral("arrow.clockwise"), Localization::text("刷新（Ctrl+R）"), &AppState::reload},
    };
}

// Up and refresh set no test, and the null check must come first because calling through a null
// member pointer is undefined.
bool NavigationCommand::isEnabled(const AppState& state) const
{
    return !available || (state.*available)();
}
