#pragma once

#include <QByteArray>

#include <optional>

// Whether the display the toolkit was pointed at takes a connection, asked
// when the toolkit could not start: a display that is named but does not
// answer is the user's to fix, and the toolkit's own advice for it
// ("Reinstalling the application may fix this problem") misleads.
namespace DisplayAnswer {

enum class Answer { answers, silent, unknown };

// The X display `name` (DISPLAY's value), through the X library the
// toolkit's xcb plugin has loaded; unknown where it has not.
Answer x11(const QByteArray& name);

// The Wayland socket `name` (WAYLAND_DISPLAY's value): a path, or a name in
// `runtimeDirectory`.
Answer wayland(const QByteArray& name, const QByteArray& runtimeDirectory);

// The display named in this process's environment that was asked for and
// does not answer, when no other named one does and the platform asked for
// (`platform`: "-platform"'s or QT_QPA_PLATFORM's value, empty for the
// default) opens windows on one; nothing when one answers, when none is
// named, or when that cannot be told.
std::optional<QByteArray> silentDisplay(const QByteArray& platform);

} // namespace DisplayAnswer
