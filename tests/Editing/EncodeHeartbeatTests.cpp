#include "Editing/EncodeHeartbeat.h"

#include "TestSupport.h"
#include "Utilities/VipsRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>
#include <vips/vips8>

namespace {

using namespace std::chrono_literals;

// What the beats said, in order.
struct Beats {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<bool> said;

    EncodeHeartbeat::Beat recorder()
    {
        return [this](bool worked) {
            const std::lock_guard lock(mutex);
            said.push_back(worked);
            changed.notify_all();
        };
    }
    // Waits for `count` beats after the first `from`; false after a minute.
    bool waitFor(size_t count, size_t from = 0)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 60s, [&] { return said.size() >= from + count; });
    }
    size_t size()
    {
        const std::lock_guard lock(mutex);
        return said.size();
    }
    std::vector<bool> from(size_t first)
    {
        const std::lock_guard lock(mutex);
        return {said.begin() + long(std::min(first, said.size())), said.end()};
    }
};

// A stand-in encoder computing on a thread of its own: it may use the
// processor before it begins and while it computes, then blocks on a lock
// or in a read that never return until let go, as an encode held by a dead
// mount does.
class StandIn {
public:
    enum class Stuck { onALock, inARead };
    enum class Plan { blockedFromTheStart, workedBeforeItBegan, working };

    StandIn(EncodeHeartbeat& heartbeat, Plan plan, Stuck stuck) : m_busy(plan == Plan::working)
    {
        EXPECT_EQ(::pipe(m_pipe), 0);
        m_thread = std::thread([this, &heartbeat, plan, stuck] {
            volatile unsigned long long sum = 0;
            if (plan == Plan::workedBeforeItBegan) {
                const auto until = std::chrono::steady_clock::now() + 300ms;
                while (std::chrono::steady_clock::now() < until)
                    sum = sum + 1;
            }
            const EncodeHeartbeat::Computing computing(heartbeat);
            while (m_busy.load())
                sum = sum + 1;
            {
                std::unique_lock lock(m_mutex);
                m_blocked = true;
                m_changed.notify_all();
                if (stuck == Stuck::onALock)
                    m_changed.wait(lock, [this] { return m_release; });
            }
            if (stuck == Stuck::inARead) {
                char byte;
                [[maybe_unused]] const ssize_t got = ::read(m_pipe[0], &byte, 1);
            }
        });
    }
    ~StandIn()
    {
        block();
        {
            const std::lock_guard lock(m_mutex);
            m_release = true;
        }
        m_changed.notify_all();
        [[maybe_unused]] const ssize_t written = ::write(m_pipe[1], "x", 1);
        m_thread.join();
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }
    // Stops using the processor; returns once the thread is about to block.
    void block()
    {
        m_busy = false;
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_blocked; });
    }

private:
    std::atomic<bool> m_busy;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_blocked = false;
    bool m_release = false;
    int m_pipe[2] = {-1, -1};
    std::thread m_thread;
};

// A beat says work only when the computing thread used the processor since
// the one before: a busy encoder is heard; a blocked one never, however long
// it stays so, whether it was blocked from its start, used the processor
// only before it began, or worked and then blocked. One heartbeat serves
// encodes one after another.
TEST(EncodeHeartbeat, OnlyAComputationUsingTheProcessorIsProgress)
{
    const struct {
        const char* name;
        StandIn::Stuck stuck;
    } rows[] = {{"on a lock", StandIn::Stuck::onALock}, {"in a read", StandIn::Stuck::inARead}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Beats beats;
        EncodeHeartbeat heartbeat(40ms, beats.recorder());
        for (const StandIn::Plan plan : {StandIn::Plan::blockedFromTheStart, StandIn::Plan::workedBeforeItBegan}) {
            SCOPED_TRACE(plan == StandIn::Plan::blockedFromTheStart ? "blocked from the start"
                                                                    : "worked before it began");
            StandIn encoder(heartbeat, plan, row.stuck);
            encoder.block();
            // The beat under way may count its few steps from the start of
            // the computation to the block.
            const size_t blockedAt = beats.size() + 1;
            ASSERT_TRUE(beats.waitFor(6, blockedAt));
            EXPECT_EQ(beats.from(blockedAt), std::vector<bool>(beats.size() - blockedAt, false));
        }
        SCOPED_TRACE("working, then blocked");
        const size_t first = beats.size();
        StandIn encoder(heartbeat, StandIn::Plan::working, row.stuck);
        ASSERT_TRUE(TestSupport::waitUntil([&] {
            const std::vector<bool> said = beats.from(first);
            return std::find(said.begin(), said.end(), true) != said.end();
        }));
        encoder.block();
        // The beat under way may still count the last of the work.
        const size_t blockedAt = beats.size() + 1;
        ASSERT_TRUE(beats.waitFor(6, blockedAt));
        EXPECT_EQ(beats.from(blockedAt), std::vector<bool>(beats.size() - blockedAt, false));
    }
}

// A real WebP encode computes the whole file before its first write on a
// worker of libvips's, while the thread that asked only waits: the beats
// hear that worker.
TEST(EncodeHeartbeat, HearsAWebPEncodeComputingOnLibvipssWorker)
{
    ASSERT_TRUE(VipsRuntime::ensureInitialized());
    ASSERT_NE(vips_type_find("VipsOperation", "webpsave_target"), GType(0)) << "libvips without WebP";
    Beats beats;
    EncodeHeartbeat heartbeat(100ms, beats.recorder());
    // Noise, already in memory: nothing is left to compute but the encode.
    const vips::VImage bands = vips::VImage::gaussnoise(1600, 1200).cast(VIPS_FORMAT_UCHAR);
    const vips::VImage picture = bands.bandjoin({bands.rot180(), bands.flip(VIPS_DIRECTION_HORIZONTAL)}).copy_memory();

    struct Sink {
        EncodeHeartbeat::Computing* computing = nullptr;
        size_t beatsBeforeWrite = 0;
        Beats* beats = nullptr;
    } sink;
    EncodeHeartbeat::Computing computing(heartbeat);
    sink.computing = &computing;
    sink.beats = &beats;
    VipsTargetCustom* custom = vips_target_custom_new();
    g_signal_connect(custom, "write",
                     G_CALLBACK(+[](VipsTargetCustom*, const void*, gint64 length, Sink* self) -> gint64 {
                         if (self->computing) {
                             self->computing->done();
                             self->computing = nullptr;
                             self->beatsBeforeWrite = self->beats->size();
                         }
                         return length;
                     }),
                     &sink);
    vips::VTarget target(VIPS_TARGET(custom));
    picture.webpsave_target(target, vips::VImage::option()->set("Q", 92));
    const std::vector<bool> said = beats.from(0);
    const std::vector<bool> beforeWrite(said.begin(), said.begin() + long(std::min(sink.beatsBeforeWrite, said.size())));
    ASSERT_GE(beforeWrite.size(), 4u) << "the encode was too quick to hear";
    // The asking thread alone wakes now and then; the worker computes throughout.
    const auto worked = std::count(beforeWrite.begin(), beforeWrite.end(), true);
    EXPECT_GE(worked * 2, long(beforeWrite.size())) << worked << " of " << beforeWrite.size();
}

} // namespace
