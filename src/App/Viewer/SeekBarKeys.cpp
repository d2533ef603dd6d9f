#include "App/Viewer/SeekBarKeys.h"

#include <algorithm>

namespace SeekBarKeys {

double pageStep(double duration)
{
    return std::max(minimumPageStep, duration / 10);
}

std::optional<double> target(int key, Qt::KeyboardModifiers modifiers, double position, double duration)
{
    // With Ctrl, Alt or Meta the key is a shortcut's, not the bar's.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    switch (key) {
    case Qt::Key_Left: return position - arrowStep;
    case Qt::Key_Right: return position + arrowStep;
    case Qt::Key_PageDown: return position - pageStep(duration);
    case Qt::Key_PageUp: return position + pageStep(duration);
    case Qt::Key_Home: return 0.0;
    case Qt::Key_End: return duration;
    default: return std::nullopt;
    }
}

} // namespace SeekBarKeys
