#pragma once

#include <QString>

#include <string>

// Where logs and crash reports live: $XDG_STATE_HOME/Lumvex, by default
// ~/.local/state/Lumvex. Read from the environment each time, so tests and
// a changed session see their own.
namespace StateDirectory {

QString path();
// The same before Qt is up (the crash handler is installed first thing).
std::string nativePath();

} // namespace StateDirectory
