#pragma once

#include "App/Theme/LumvexTheme.h"

#include <QIcon>
#include <QString>

#include <optional>

// The interface symbols: our own monochrome SVGs (resources/symbols, named
// as the views name them: "sidebar.left", "chevron.left"...), tinted when
// painted. Without a tint token they take the palette's button text colour
// (greyed when disabled), so they follow light, dark and theme switches.
namespace Symbols {

// An icon for `name`; a name without a drawing gives a null icon.
QIcon icon(const QString& name, std::optional<LumvexTheme::Token> tint = std::nullopt);

bool exists(const QString& name);

// The application's own icon (resources/lumvex.svg): the windows' icon and
// the brand mark of the themed sidebars.
QIcon appIcon();

} // namespace Symbols
