#pragma once

#include <QAccessible>
#include <QString>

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
// How many focus events send() has handed on: whether a view told a landing.
quint64 focusesSent();

// The handler a reader's events pass through now (none: the platform's
// bridge), left as it is.
QAccessible::UpdateHandler updateHandlerNow();
// For a handler in front of `below`: hands `event` on to it, or to the
// platform's bridge when `below` is none, through Qt again.
void passOn(QAccessibleEvent* event, QAccessible::UpdateHandler below);

// What names a field for a reader: its accessible name, else the label that
// has it as buddy, else its form row's label, without the mnemonic "&" and
// readable(). Empty when nothing labels it.
QString labelOf(const QWidget* widget);

// `text` as a reader should get it: without the invisible characters that
// only steer line breaking on screen (word joiner, soft hyphen, zero-width
// space and joiner), which braille displays and some readers spell out.
QString readable(QString text);

// Sends `type` (NameChanged, DescriptionChanged …) for `object` while
// something listens.
void notify(QObject* object, QAccessible::Event type);
// More item changes at once than this (a list filled or narrowed, select
// all) are told as one change of the whole: a reader that hears of every
// item of 20,000 queues them all and the window waits on the bus.
constexpr int kItemEvents = 16;

// Tells a reader that listens that the children of `object` changed, so it
// reads them again: an "added" for each child of a few, as Qt's own reorder
// event makes of it; of more than kItemEvents, one "added" for the current
// child (the focused one, else the first), which the bridge sends with the
// new count. Never send that reorder event itself: Qt's AT-SPI bridge packs
// its child as a string where AT-SPI expects a variant, so every listener
// rejects it ("invalid signature siis(so)") and learns nothing.
void childrenChanged(QObject* object);

// A plain container read as `role` (a group of choices, a window) instead of
// an unnamed filler. Set before anything asks for the widget's interface.
void setRole(QWidget* widget, QAccessible::Role role);

// Tests see every event sent through send(); an empty recorder stops.
// Offscreen Qt never turns accessibility on, so this is how a test listens.
using Recorder = std::function<void(QAccessibleEvent& event)>;
void setRecorder(Recorder recorder);

} // namespace Accessibility
