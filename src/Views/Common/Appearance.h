#pragma once

#include "App/Theme/AppearanceMode.h"

#include <QPalette>

#include <optional>

class SettingsManager;

// The application's look: Fusion (as AppStyle) with a light or a dark palette.
namespace Appearance {

QPalette lightPalette();
QPalette darkPalette();

// Whether `mode` shows dark, given the desktop's preference for "system".
inline bool isDark(AppearanceMode mode, bool desktopPrefersDark)
{
    return mode == AppearanceMode::dark || (mode == AppearanceMode::system && desktopPrefersDark);
}

// Whether "system" shows dark: what the desktop states when it states a
// look, else how dark the platform's own palette is.
bool systemIsDark(std::optional<bool> desktopStated, const QPalette& platformPalette);

// `palette` with its selection (Highlight, active and inactive) deep enough
// for its HighlightedText to read at 4.5:1, hue kept: rows and items show
// small text on it.
QPalette withReadableSelection(QPalette palette);
// `palette` with its placeholder text (active and inactive) reading at
// 4.5:1 on Base, as dim as that allows: empty fields show their hint in it.
QPalette withReadablePlaceholder(QPalette palette);

// The palette to show: the platform's when it is as dark as wanted (it
// carries the desktop's colours), else ours with the platform's accent.
QPalette paletteFor(bool dark, const QPalette& platformPalette);

// Sets AppStyle and the palette of `mode` on the running QApplication; for
// "system" it asks the desktop and keeps following the desktop's changes
// until another mode is applied. The platform palette is captured at the
// first call, before Lumvex sets one.
void apply(AppearanceMode mode);

// Applies the store's mode now and after each of its assignments.
void install(SettingsManager& settings);

} // namespace Appearance
