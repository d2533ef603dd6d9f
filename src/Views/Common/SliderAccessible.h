#pragma once

#include <QString>

#include <functional>

class QSlider;

// A slider to a screen reader as the screen shows it: its value is the
// number beside it (85 for "85 %", 0.01 for "+0.01"), never the position
// on its scale of steps, and that text is its read-only text. A slider
// without a reading reads its position, as Qt's own does.
namespace SliderAccessible {

struct Reading {
    double value = 0;
    QString text;
};
using Reader = std::function<Reading(int position)>;

// How `slider` reads at each of its positions, the same function that writes
// the label beside it, so the value Qt's own event sends for is already the
// new one.
void setReader(QSlider* slider, Reader reader);

} // namespace SliderAccessible
