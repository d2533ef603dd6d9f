#pragma once

#include "App/SettingsManager.h"

#include <QLocale>
#include <QStringList>

#include <functional>

// The language a process speaks, set once at launch. The window, Qt's own
// dialogs and the terminal (help, usage errors, the no-display message)
// follow one rule: the stored language, then the system's, then English.
namespace InterfaceLanguage {

// The system's preferred languages as gettext reads them from `variable`:
// LANGUAGE's list first, then the first of LC_ALL, LC_MESSAGES and LANG that
// is set. Empty when none is.
QStringList systemLanguages(const std::function<QString(const char*)>& variable);
// The same from this process's environment.
QStringList systemLanguages();

// Installs our catalog and Qt's own texts for `language` (for `system`, the
// first of the system's preferred languages that we have) and makes numbers,
// sizes and dates follow it. Returns the interface's locale.
QLocale apply(SettingsManager::AppLanguage language);
// The same with `system`'s preferred languages and formats.
QLocale apply(SettingsManager::AppLanguage language, const QLocale& system);

// As apply(), with the language stored in the settings file at
// `settingsFile` (read, never changed; the system's when it cannot be
// read): what the terminal speaks before any window exists.
QLocale applyStored(const QString& settingsFile);
// The same with the user's settings file.
QLocale applyStored();

// Whether the desktop, whose preferred languages are `systemLanguages`
// (systemLanguages()), speaks `interface`'s language: its own dialogs then
// say what the window says. The desktop speaks the first it lists ("C" and
// none: English); Chinese matches only in the same script.
bool desktopSpeaks(const QLocale& interface, const QStringList& systemLanguages);

// The interface's font family: Traditional Chinese takes Taiwan's glyph
// shapes, everything else the Simplified face.
QString fontFamily(const QLocale& interface);

} // namespace InterfaceLanguage
