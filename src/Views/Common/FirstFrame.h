#pragma once

#include <functional>

class QWidget;

// Runs something once when a window is first on screen (its first expose,
// by which time a reparenting window manager has framed it), never again:
// placing a window there keeps it out of the way of a person who moves the
// window afterwards.
namespace FirstFrame {

// `then` runs once, on the main thread, when `window` (a top-level widget)
// is first exposed; at once when it is exposed already. Nothing runs when
// the window goes first.
void whenFramed(QWidget* window, std::function<void()> then);

} // namespace FirstFrame
