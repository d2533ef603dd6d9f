#pragma once

// A drop-down to a screen reader: named by its label (its accessible name,
// the label that has it as buddy, or its form row's label) with the current
// choice as its value. Qt's own interface on Linux answers the current
// choice as the name as well, so a reader heard "Don't resize" and never
// what it resizes; and a reader that stays running keeps the name it read
// first, while the value changes with the choice.
namespace ComboBoxAccessible {

// Once, before anything asks for a drop-down's interface (it is kept).
void install();

} // namespace ComboBoxAccessible
