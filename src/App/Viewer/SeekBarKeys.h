#pragma once

#include <Qt>

#include <optional>

// Where the keys move the playhead of a focused seek bar (TimelineKeys):
// Right and Page Up forward, Left and Page Down back, Home and End to the
// ends. An arrow steps five seconds, with Shift one; a page is more.
namespace SeekBarKeys {

// A step of the arrow keys, in seconds.
inline constexpr double arrowStep = 5;
// The smallest step of the page keys, in seconds.
inline constexpr double minimumPageStep = 10;

// A tenth of the clip, never less than minimumPageStep: long clips move by
// their own measure, short ones still by more than an arrow.
double pageStep(double duration);

// The time `key` asks for from `position` in a clip of `duration` seconds
// (not yet held inside it); absent when the key is not the seek bar's.
std::optional<double> target(int key, Qt::KeyboardModifiers modifiers, double position, double duration);

} // namespace SeekBarKeys
