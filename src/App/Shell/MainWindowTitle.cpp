#include "App/Shell/MainWindowTitle.h"

#include "App/State/AppState.h"
#include "Utilities/DisplayName.h"

namespace {
constexpr int kTitleChars = 60;
}

QString mainWindowTitle(const AppState& state)
{
    const QString prefix = QStringLiteral("Lumvex \u2014 ");
    if (const auto& album = state.currentAlbum())
        return prefix + DisplayName::oneLine(album->name, kTitleChars);
    if (const auto& folder = state.currentFolder())
        return prefix + DisplayName::oneLine(DisplayName::of(*folder), kTitleChars);
    return QStringLiteral("Lumvex");
}
