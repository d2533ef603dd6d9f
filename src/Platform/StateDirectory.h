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

// Makes `folder` and the folders missing above it (0700, like the XDG base
// folders); Lumvex's state folder and those below it down to `folder` are
// narrowed to 0700 where an older Lumvex left them open to others. 0 once it
// is there, else the errno of the step that failed, so a read-only or full
// disk is told apart from a missing permission.
int make(const QString& folder);

} // namespace StateDirectory
