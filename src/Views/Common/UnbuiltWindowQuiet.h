#pragma once

// A window that has never been shown is still being put together: no reader
// has read it, and Qt's setters tell a reader of every name, text, caret and
// state set while it is built (a question's labels and buttons, a sheet's
// sliders in a section still closed). A reader heard a burst of renames
// before the window it was about to read whole as it appears. Those are kept
// from it; that a part is made, shown, hidden or gone still passes, and so
// does everything once the window has been shown or hidden once.
namespace UnbuiltWindowQuiet {

// Puts the filter in front of whatever hears a reader's events now (the
// platform's bridge when nothing else does). Installing it again while it is
// in front does nothing.
void install();

// Takes it out, giving the events back to what heard them before.
void uninstall();

} // namespace UnbuiltWindowQuiet
