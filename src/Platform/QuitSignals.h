#pragma once

#include <QObject>

#include <chrono>
#include <functional>

// SIGTERM, SIGINT and SIGHUP end the process in order whatever its threads
// are doing, and a quit that cannot finish ends it anyway.
//
// Installed first thing in main, before any other thread, and kept to the
// process's end (a signal never meets the default action, which skips the
// quit's saves). The handler only writes the signal's number to a pipe; a
// thread of its own reads it and asks the interface thread to quit. That
// thread may be frozen (waiting for the dynamic loader's lock, held by a
// load that never returns): when it has not begun the quit within
// kAnswerLimit, the process ends with 128 + the signal's number. Once a
// quit has begun (from a signal, a menu or the window), it ends the process
// when kQuitLimit passes with no step of the work it waits for
// (noteProgress), counted from its start when none comes; then what the last
// save hands over is written and the process ends: with the quit's status
// when its saves were done, else as for a signal (1 for a quit no signal
// asked for). A quit, or a signal, whose interface thread waits kLoaderWait
// on a lock of the dynamic loader's (held by a load that never returns:
// every thread started, every library loaded waits on it) while no other
// thread uses the processor, faults a page in or reads, ends the process as
// soon as that is seen; a load that works, however slowly, is waited for.
// Further signals during a quit are absorbed: the deadline ends it.
namespace QuitSignals {

inline constexpr std::chrono::milliseconds kAnswerLimit{1500};
inline constexpr std::chrono::milliseconds kQuitLimit{5000};
inline constexpr std::chrono::milliseconds kLoaderWait{1000};
// A signal that comes before the interface's event loop runs is answered
// once it does; a start that never gets there ends this long after it.
inline constexpr std::chrono::milliseconds kStartLimit{15000};

// Once, first thing in main. False when the pipe or the thread cannot be had
// (the signals keep their default action).
bool install();
bool isInstalled();

// Interface thread (the one watched during the quit): `quit` is called on
// `context`'s thread for the first
// signal (one that came earlier is handed over now); null stops that, and
// is set before `context` goes.
void setReceiver(QObject* context, std::function<void(int signalNumber)> quit);
// What a forced end may still save off the interface thread (wait a moment
// for the settings saver), run on the quit's own thread.
void setLastSave(std::function<void()> save);

// The orderly quit began (any thread; the first call counts).
void quitBegan();
// Work the quit waits for made a step (any thread, cheap: an atomic
// store). A quit is ended for lack of progress, not for its length.
void noteProgress();

// What the orderly quit saves is saved: a forced end from now on ends with
// `status`.
void quitSaved(int status);

// Ends the process at once with `status`, without its exit handlers (the
// loader's own would wait for a load that never returns): stdio flushed.
[[noreturn]] void endNow(int status);

} // namespace QuitSignals
