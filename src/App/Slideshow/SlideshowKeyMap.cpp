/*
 * Maps a key press to a slideshow command without keeping any state.
 */
#include "App/Slideshow/SlideshowKeyMap.h"

SlideshowKeyMap::Command SlideshowKeyMap::command(int key, Qt::KeyboardModifiers modifiers)
{
    // Tested before the key, so Ctrl+Escape does not finish. Other modifiers are ignored:
    // Shift+Space still toggles the pause.
    if (modifiers & Qt::ControlModifier)
        return Command::notHandled;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return Command::finish;
    case Qt::Key_Space:
        return Command::togglePause;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        return Command::previous;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        return Command::next;
    default:
        return Command::swallow;
    }
}
