#pragma once

#include <QAccessible>

class QWidget;

#include <functional>

// What the views tell assistive technology beyond Qt's own widgets. Events
// go out only while something listens (a screen reader, or a test's
// recorder), so a view checks isActive() before it works anything out and
// its speed is the same without one.
namespace Accessibility {

// Installs an interface factory once, however many views ask.
void installFactory(QAccessible::InterfaceFactory factory);

// A screen reader listens, or a test records.
bool isActive();
// Hands the event to the platform's bridge and to a test's recorder.
void send(QAccessibleEvent& event);

// A plain container read as `role` (a group of choices, a window) instead of
// an unnamed filler. Set before anything asks for the widget's interface.
void setRole(QWidget* widget, QAccessible::Role role);

// Tests see every event sent through send(); an empty recorder stops.
// Offscreen Qt never turns accessibility on, so this is how a test listens.
using Recorder = std::function<void(QAccessibleEvent& event)>;
void setRecorder(Recorder recorder);

} // namespace Accessibility
