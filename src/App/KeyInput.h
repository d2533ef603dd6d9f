#pragma once

#include <QString>
#include <Qt>

// One key press as the key maps see it, free of any widget event.
struct KeyInput {
    int key = 0;                                   // Qt::Key
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;                                  // the characters with modifiers applied
    quint64 timestamp = 0;                         // milliseconds on the event clock
};
