#pragma once

// A scroll area to a screen reader: its viewport, the scroll bars it shows
// and its corner, as Qt's own interface lists them, with every child index
// checked. The bridge hands on whatever index a client asks for, and a
// client asks by the count it read a moment ago; Qt's interface reads that
// index from its list unchecked, so once a scroll bar hides (the content
// shrinks, a sheet turns to its next page) it reads a pointer from past the
// list's end and the application crashes. This one answers nothing instead.
namespace ScrollAreaAccessible {

// Once, before anything asks for a scroll area's interface (it is kept).
void install();

} // namespace ScrollAreaAccessible
