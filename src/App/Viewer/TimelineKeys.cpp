/*
 * Works in two stages: decide turns a key into a unit and a direction, and target turns these into
 * seconds with lengths the caller supplies.
 */
#include "App/Viewer/TimelineKeys.h"

namespace TimelineKeys {

std::optional<Step> decide(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Left: return Step{shift ? Unit::second : Unit::small, -1};
    case Qt::Key_Right: return Step{shift ? Unit::second : Unit::small, 1};
    case Qt::Key_PageDown: return Step{Unit::page, -1};
    case Qt::Key_PageUp: return Step{Unit::page, 1};
    case Qt::Key_Home: return Step{Unit::end, -1};
    case Qt::Key_End: return Step{Unit::end, 1};
    default: return std::nullopt;
    }
}

// The result can leave the clip: from 2 with a small step of 5, back gives −3, so the caller has
// to clamp it.
double target(Step step, double position, double duration, double small, double page)
{
    switch (step.unit) {
    case Unit::small: return position + step.direction * small;
    case Unit::second: return position + step.direction * 1.0;
    case Unit::page: return position + step.direction * page;
    // The ends ignore the position.
    case Unit::end: return step.direction < 0 ? 0.0 : duration;
    }
    return position;
}

} // namespace TimelineKeys
