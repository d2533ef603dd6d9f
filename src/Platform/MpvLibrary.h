#pragma once

#include "Platform/LibraryLoadPlan.h"

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include <mpv/client.h>
#include <mpv/render.h>

// What the video library's opening did not open, and why: kept in the log
// store (and so in a diagnostics archive) with the file named.
Q_DECLARE_LOGGING_CATEGORY(lcVideoLibrary)

// libmpv, opened when the first player is made instead of at start: it
// brings some two hundred libraries of its own that the dynamic loader would
// otherwise resolve before the window shows. Only the functions the player
// and its views call are looked up. The program links nothing of mpv; its
// headers give the types, and the build gives the soname of the library
// pkg-config names (declared in the binary's ELF dlopen note for package
// tools).
class MpvLibrary {
public:
    static const char* const defaultName;

    // The library of that name, opened once per process and kept until exit
    // (libmpv's threads make unloading unsafe). Null when it cannot be
    // opened, is of another major API version or lacks a function; `error`
    // then tells which. A failure is remembered with its reason and with
    // what the walk looked at (its files' and folders' names, sizes and
    // times): the next opening tries again only once one of them has
    // changed, or at once when it looked at none (the trial could not
    // start). Opening takes a second or more: call it on a worker, never on
    // the interface thread. What the loader would open is read first
    // (LibraryLoadPlan): a file there that would make it wait or fault the
    // process fails the opening, named in `error`, before any is opened.
    //
    // With a trial program set, the whole opening is first tried in a
    // process of its own, which must succeed before anything is opened
    // here: a file the loader would crash on, or wait on for ever, then
    // fails the opening, named in `error`, instead of ending or freezing
    // this process. What the library needs is opened here as soon as the
    // trial has opened it, so the trial costs little more than starting
    // its process; what the trial could not open alone comes only with
    // what needs it, after the trial has opened that.
    //
    // `askedAt`: stops() when the opening was asked for (now when not
    // given); a stop since then fails it without remembering the failure.
    // Never throws.
    static const MpvLibrary* load(const QByteArray& name = defaultName, QString* error = nullptr,
                                  std::optional<quint64> askedAt = std::nullopt);

    // The program the trials run in: lumvex-library-trial, or
    // ProbeChild::kSelf where main answers through answerTrial. Empty
    // (tests and tools that set none): no trial.
    static void setTrialProgram(const QString& program);
    // The trial program for the binary at `executable`: lumvex-library-trial
    // where the install puts it (under libexec) or, in a build, beside it;
    // where neither is, ProbeChild::kSelf (the binary answers itself, at
    // the cost of its own start).
    static QString trialProgramFor(const QString& executable);
    // How long a trial may go without a sign of progress before the file
    // it is at counts as one the loader would wait on for ever.
    static void setTrialQuietLimit(std::chrono::milliseconds limit);
    // From any thread: the trial running now is stopped, and every opening
    // asked for before this call fails without being remembered (a player
    // that goes before its start, the quit, do not wait for a trial).
    static void stopTrials();
    static quint64 stops();
    // For the program's main, first thing: with `--mpv-probe FD` it is the
    // trial process, which opens each library named on a line read from
    // descriptor FD and answers "opened" or "failed REASON" on a line
    // written to it (a failure does not end it: what the library needs may
    // fail alone and open with it), and ends at the end of its input;
    // nothing for any other command line.
    static std::optional<int> answerTrial(int argc, char** argv);

    // Benchmarks: whether load() opens what the library needs first, one
    // library at a time (the default), or leaves the whole tree to one
    // dlopen of the library.
    static void setOpensNeededFirst(bool neededFirst);

    // Tests and benchmarks: called on the loading thread before each
    // library load() opens: what it needs by the path it opens them at,
    // then the library by the name asked for.
    static void setBeforeOpenHook(std::function<void(const QByteArray& name)> hook);

    decltype(&::mpv_client_api_version) client_api_version = nullptr;
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&::mpv_set_option) set_option = nullptr;
    decltype(&::mpv_set_option_string) set_option_string = nullptr;
    decltype(&::mpv_command) command = nullptr;
    decltype(&::mpv_set_property) set_property = nullptr;
    decltype(&::mpv_set_property_string) set_property_string = nullptr;
    decltype(&::mpv_set_property_async) set_property_async = nullptr;
    decltype(&::mpv_get_property) get_property = nullptr;
    decltype(&::mpv_get_property_string) get_property_string = nullptr;
    decltype(&::mpv_get_property_async) get_property_async = nullptr;
    decltype(&::mpv_command_async) command_async = nullptr;
    decltype(&::mpv_observe_property) observe_property = nullptr;
    decltype(&::mpv_wait_event) wait_event = nullptr;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
    decltype(&::mpv_free) free = nullptr;
    decltype(&::mpv_render_context_create) render_context_create = nullptr;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback = nullptr;
    decltype(&::mpv_render_context_update) render_context_update = nullptr;
    decltype(&::mpv_render_context_render) render_context_render = nullptr;
    decltype(&::mpv_render_context_free) render_context_free = nullptr;

private:
    MpvLibrary() = default;
    static const MpvLibrary* openUnlocked(const QByteArray& name, QString* error, quint64 asked,
                                          QList<LibraryLoadPlan::Looked>* looked,
                                          const std::function<const MpvLibrary*(const QString&)>& fail);
};
