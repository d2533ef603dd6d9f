#include "Utilities/DetachedCall.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace DetachedCall {

namespace {

struct Stuck {
    std::mutex mutex;
    std::vector<QString> groups; // one entry per call given up on and still running
};

Stuck& stuckCalls()
{
    static Stuck* calls = new Stuck; // outlives the threads still running at exit
    return *calls;
}

struct Call {
    std::mutex mutex;
    std::condition_variable ended;
    bool returned = false;
    bool givenUp = false;
    QString group; // as counted among the stuck: empty for a call cancelled
};

// The waiter wakes this often to see whether its token was cancelled.
constexpr auto kCancelCheck = std::chrono::milliseconds(100);

} // namespace

namespace detail {

bool runFor(std::function<void()> work, std::chrono::milliseconds budget, const CancellationToken& token,
            const QString& group, const Pulse& pulse)
{
    Stuck& stuck = stuckCalls();
    {
        const std::lock_guard lock(stuck.mutex);
        if (int(stuck.groups.size()) >= kMaxStuck
            || (!group.isEmpty() && std::find(stuck.groups.cbegin(), stuck.groups.cend(), group) != stuck.groups.cend()))
            return false;
    }
    auto call = std::make_shared<Call>();
    try {
        std::thread([call, work = std::move(work)] {
            work();
            bool wasGivenUp = false;
            {
                const std::lock_guard lock(call->mutex);
                call->returned = true;
                wasGivenUp = call->givenUp;
            }
            call->ended.notify_all();
            if (wasGivenUp) {
                Stuck& stuck = stuckCalls();
                const std::lock_guard lock(stuck.mutex);
                const auto it = std::find(stuck.groups.begin(), stuck.groups.end(), call->group);
                if (it != stuck.groups.end())
                    stuck.groups.erase(it);
            }
        }).detach();
    } catch (const std::system_error&) {
        return false; // no thread to be had
    }

    auto deadline = std::chrono::steady_clock::now() + budget;
    std::uint64_t heard = pulse.beats();
    std::unique_lock lock(call->mutex);
    while (!call->returned && !token.isCancelled()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            if (pulse.beats() == heard)
                break;
            heard = pulse.beats();
            deadline = now + budget;
            continue;
        }
        call->ended.wait_for(lock, std::min<std::chrono::steady_clock::duration>(deadline - now, kCancelCheck));
    }
    if (call->returned)
        return true;
    // Counted under the call's lock, so its thread, on return, finds it. A
    // call cancelled was not shown to hang: its folder stays open to others.
    call->givenUp = true;
    call->group = token.isCancelled() ? QString() : group;
    const std::lock_guard stuckLock(stuck.mutex);
    stuck.groups.push_back(call->group);
    return false;
}

} // namespace detail

int stuck()
{
    Stuck& calls = stuckCalls();
    const std::lock_guard lock(calls.mutex);
    return int(calls.groups.size());
}

} // namespace DetachedCall
