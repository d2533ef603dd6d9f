#pragma once

#include "App/AppearanceMode.h"

#include <QPalette>

class SettingsManager;

// The application's look: the Fusion style with a light or a dark palette.
namespace Appearance {

QPalette lightPalette();
QPalette darkPalette();

// Whether `mode` shows dark, given the desktop's preference for "system".
inline bool isDark(AppearanceMode mode, bool desktopPrefersDark)
{
    return mode == AppearanceMode::dark || (mode == AppearanceMode::system && desktopPrefersDark);
}

// Sets Fusion and the palette of `mode` on the running QApplication; for
// "system" it asks the desktop (light when it cannot tell) and keeps
// following the desktop's changes until another mode is applied.
void apply(AppearanceMode mode);

// Applies the store's mode now and after each of its assignments.
void install(SettingsManager& settings);

} // namespace Appearance
