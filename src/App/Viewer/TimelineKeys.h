#pragma once

#include <Qt>

#include <optional>

// The keys that move a point along a clip: one table for the seek bar's
// playhead and the trim handles, so the same keys do the same thing on
// both. Left and Right take a small step (the seek bar's five seconds, a
// handle's frame), with Shift one second; Page Up and Page Down a page
// forward and back, as a slider's; Home and End go to the clip's ends.
// With Ctrl, Alt or Meta a key is a shortcut's, not the clip's.
namespace TimelineKeys {

enum class Unit { small, second, page, end };

struct Step {
    Unit unit = Unit::small;
    // +1 forward (Right, Page Up, End), −1 back.
    int direction = 1;
    bool operator==(const Step&) const = default;
};

// The step `key` asks for; absent when the key is none of the table's.
std::optional<Step> decide(int key, Qt::KeyboardModifiers modifiers);

// Where `step` takes a point at `position` on a clip of `duration` seconds
// whose small step is `small` and page `page` seconds (not yet held inside
// the clip).
double target(Step step, double position, double duration, double small, double page);

} // namespace TimelineKeys
