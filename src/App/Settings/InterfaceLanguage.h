#pragma once

#include "App/SettingsManager.h"

#include <QLocale>

// The language a process speaks, set once at launch.
namespace InterfaceLanguage {

// Installs our catalog and Qt's own texts for `language` (for `system`, the
// first of `system`'s preferred languages that we have) and makes numbers,
// sizes and dates follow it. Returns the interface's locale.
QLocale apply(SettingsManager::AppLanguage language, const QLocale& system = QLocale::system());

// The interface's font family: Traditional Chinese takes Taiwan's glyph
// shapes, everything else the Simplified face.
QString fontFamily(const QLocale& interface);

} // namespace InterfaceLanguage
