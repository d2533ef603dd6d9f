#include "Utilities/DetachedCall.h"

#include "Platform/MountPoints.h"
#include "Platform/ThreadProgress.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace DetachedCall {

namespace {

struct Given {
    QString group;
    QString volume;
};

struct Stuck {
    std::mutex mutex;
    std::vector<Given> calls; // one entry per call given up on and still running
};

std::atomic_bool abandoned{false};

// The mount point holding `group`, from a mount table read at most once a
// second (reading it never touches a mount).
QString volumeOf(const QString& group)
{
    struct Table {
        std::mutex mutex;
        QStringList points;
        std::chrono::steady_clock::time_point readAt;
    };
    static Table* table = new Table; // like the stuck calls, outlives the exit
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard lock(table->mutex);
    if (table->points.isEmpty() || now - table->readAt > std::chrono::seconds(1)) {
        table->points = MountPoints::current();
        table->readAt = now;
    }
    return MountPoints::holding(table->points, group);
}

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
    // The call's thread's work since it started, for a pulse that counts it;
    // read by the waiter under the lock.
    std::optional<ThreadProgress> work;
    QString group; // as counted among the stuck: empty for a call cancelled
    QString volume;
};

// The waiter wakes this often to see whether its token was cancelled.
constexpr auto kCancelCheck = std::chrono::milliseconds(100);

} // namespace

namespace detail {

bool runFor(std::function<void()> work, std::chrono::milliseconds budget, const CancellationToken& token,
            const QString& group, const Pulse& pulse)
{
    if (abandoned)
        return false;
    Stuck& stuck = stuckCalls();
    const QString volume = volumeOf(group);
    {
        const std::lock_guard lock(stuck.mutex);
        int onVolume = 0;
        for (const Given& given : stuck.calls) {
            if (!group.isEmpty() && given.group == group)
                return false;
            if (given.volume == volume && ++onVolume >= kMaxStuck)
                return false;
        }
    }
    auto call = std::make_shared<Call>();
    try {
        std::thread([call, work = std::move(work), countsWork = pulse.countsWork()] {
            if (countsWork) {
                ThreadProgress here(ThreadProgress::currentThread());
                const std::lock_guard lock(call->mutex);
                call->work.emplace(std::move(here));
            }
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
                const auto it = std::find_if(stuck.calls.begin(), stuck.calls.end(), [&](const Given& given) {
                    return given.group == call->group && given.volume == call->volume;
                });
                if (it != stuck.calls.end())
                    stuck.calls.erase(it);
            }
        }).detach();
    } catch (const std::system_error&) {
        return false; // no thread to be had
    }

    auto deadline = std::chrono::steady_clock::now() + budget;
    std::uint64_t heard = pulse.beats();
    std::unique_lock lock(call->mutex);
    while (!call->returned && !token.isCancelled() && !abandoned) {
        auto now = std::chrono::steady_clock::now();
        // Read at each wake-up: work pushes the deadline a whole budget on.
        if (call->work && call->work->check()) {
            now = std::chrono::steady_clock::now();
            deadline = now + budget;
        }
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
    call->group = token.isCancelled() || abandoned ? QString() : group;
    call->volume = volume;
    const std::lock_guard stuckLock(stuck.mutex);
    stuck.calls.push_back({call->group, call->volume});
    return false;
}

} // namespace detail

int stuck()
{
    Stuck& calls = stuckCalls();
    const std::lock_guard lock(calls.mutex);
    return int(calls.calls.size());
}

void abandonAll()
{
    abandoned = true;
}

void resumeAfterAbandon()
{
    abandoned = false;
}

} // namespace DetachedCall
