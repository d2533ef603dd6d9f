#pragma once

#include <QKeyEvent>
#include <QString>
#include <Qt>

// One key press as the key maps see it, free of any widget.
struct KeyInput {
    int key = 0;                                   // Qt::Key
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;                                  // the characters with modifiers applied
    quint64 timestamp = 0;                         // milliseconds on the event clock

    static KeyInput from(const QKeyEvent& event)
    {
        return {event.key(), event.modifiers(), event.text(), quint64(event.timestamp())};
    }
};
