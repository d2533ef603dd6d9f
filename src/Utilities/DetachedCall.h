#pragma once

#include "Utilities/Cancellation.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// Runs a call that may never return (a read from a dead network mount blocks
// in the kernel, past any deadline the library checks) on a thread of its
// own, and waits for it at most a budget (of silence, for a call given a
// Pulse): the caller's thread, often a pool's, is free again by then
// whatever the call does. A call given up on
// finishes unwatched, if ever, and its result is dropped.
//
// Calls given up on are counted while they run: past kMaxStuck of them on
// the volume of its `group` (the folder the file is in, whose mount point
// is told from the mount table by the path alone), or with one of the same
// group still past its budget, a call is not started and the answer is
// nothing at once, so a folder of clips or pictures on a dead mount costs
// one budget, not one per file, and a dead mount never closes another
// volume. A call whose token was cancelled does not close its group.
//
// At quit, abandonAll() ends every wait at once and starts no further
// call: reads that cannot be cancelled (a dead mount) never hold up the
// process's end.
namespace DetachedCall {

// Per volume.
inline constexpr int kMaxStuck = 32;

// What a long call still at work says now and then (a decode as its pixels
// come): a budget in which it spoke is followed by another, so only a call
// that falls silent for a whole budget is given up. Copies share one count.
class Pulse {
public:
    Pulse() : m_state(std::make_shared<State>()) {}
    // A pulse that also beats whenever the call's thread works, as the
    // kernel counts it (CPU time, bytes read or written; ThreadProgress):
    // a call into code that says nothing (a library's lookup) goes on
    // while it computes or reads, however slowly, and is given up only
    // after a whole budget without either, as one blocked on a share that
    // stopped answering is.
    static Pulse ofWork()
    {
        Pulse pulse;
        pulse.m_state->work = true;
        return pulse;
    }
    void beat() const { m_state->beats.fetch_add(1, std::memory_order_relaxed); }
    std::uint64_t beats() const { return m_state->beats.load(std::memory_order_relaxed); }
    bool countsWork() const { return m_state->work; }

private:
    struct State {
        std::atomic<std::uint64_t> beats{0};
        bool work = false; // set before any copy is shared
    };
    std::shared_ptr<State> m_state;
};

namespace detail {
// Starts `call` on its own thread; true once it has returned, false when the
// budget passed, `token` was cancelled or it was not started.
bool runFor(std::function<void()> call, std::chrono::milliseconds budget, const CancellationToken& token,
            const QString& group, const Pulse& pulse);
} // namespace detail

template <typename T>
std::optional<T> run(std::function<T()> call, std::chrono::milliseconds budget,
                     const CancellationToken& token = CancellationToken::never(), const QString& group = {},
                     const Pulse& pulse = Pulse())
{
    // Written by the call's thread before it reports its end; read here only
    // after that report.
    auto result = std::make_shared<std::optional<T>>();
    if (!detail::runFor([call = std::move(call), result] { *result = call(); }, budget, token, group, pulse))
        return std::nullopt;
    return std::move(*result);
}

// Calls given up on that have not returned yet.
int stuck();

// The process is ending: every call waited for is given up now (it ends
// unwatched, if ever, and is counted among the stuck) and none starts.
void abandonAll();
// For tests: calls start again after abandonAll().
void resumeAfterAbandon();

} // namespace DetachedCall
