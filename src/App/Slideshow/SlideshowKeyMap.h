#pragma once

#include <Qt>

// What a key does in the slideshow. A key with Ctrl is left to the window's
// own handling; every other key is taken, most of them to do nothing.
class SlideshowKeyMap {
public:
    enum class Command { notHandled, swallow, finish, togglePause, previous, next };

    static Command command(int key, Qt::KeyboardModifiers modifiers);
};
