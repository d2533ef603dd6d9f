#pragma once

#include <QFont>
#include <QString>

// Fonts named by their PostScript name in stored settings and labels.
namespace FontResolver {

// The installed font with that PostScript name; any name not installed
// (the other platform's defaults among them) gives Noto Sans CJK SC at
// weight 600, which has every glyph a Chinese label needs.
QFont resolve(const QString& postScriptName);

// The installed font that stands for a face of the other platform's system
// family ("PingFangSC-Semibold", the stored default of text layers): Noto
// Sans CJK SC of the same weight (semibold as bold), when installed. Any
// other name is given back as it is.
QString installedName(const QString& postScriptName);

// The face a new text layer starts with for the interface language
// ("zh-Hans", "zh-Hant", "en"): the Chinese face of that script, or for
// English a Latin face (Qt falls back to a CJK face for Chinese glyphs).
QString defaultTextFace(const QString& interfaceLanguage);

} // namespace FontResolver
