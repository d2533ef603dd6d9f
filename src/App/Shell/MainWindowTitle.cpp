/*
 * Builds the window title from the state, with an open album taking precedence over the current
 * folder.
 */
#include "App/Shell/MainWindowTitle.h"

#include "App/Sidebar/SidebarSources.h"
#include "App/State/AppState.h"
#include "Utilities/DisplayName.h"

namespace {
// Limit passed for the name alone; the prefix comes on top of it.
constexpr int kTitleChars = 60;
}

QString mainWindowTitle(const AppState& state)
{
    const QString prefix = QStringLiteral("Lumvex \u2014 ");
    if (const auto& album = state.currentAlbum())
        return prefix + DisplayName::oneLine(album->name, kTitleChars);
    if (const auto& folder = state.currentFolder())
        return prefix + DisplayName::oneLine(SidebarSources::displayName(*folder), kTitleChars);
    return QStringLiteral("Lumvex");
}
