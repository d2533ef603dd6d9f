/*
 * Turns a key press into a new playhead time: TimelineKeys picks the step, and this bar's own
 * lengths give it its size.
 */
#include "App/Viewer/SeekBarKeys.h"

#include "App/Viewer/TimelineKeys.h"

#include <algorithm>

namespace SeekBarKeys {

double pageStep(double duration)
{
    // A 60 second clip pages by 10, a 600 second one by 60.
    return std::max(minimumPageStep, duration / 10);
}

std::optional<double> target(int key, Qt::KeyboardModifiers modifiers, double position, double duration)
{
    const std::optional<TimelineKeys::Step> step = TimelineKeys::decide(key, modifiers);
    if (!step)
        return std::nullopt;
    return TimelineKeys::target(*step, position, duration, arrowStep, pageStep(duration));
}

} // namespace SeekBarKeys
