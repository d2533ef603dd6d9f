#include "Services/ConcurrencyLimiter.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using TestSupport::waitUntil;

namespace {

// Requesters that acquire on their own thread and record the order in which
// they were admitted. They keep their slot; the test releases for them.
class Requesters {
public:
    explicit Requesters(ConcurrencyLimiter& limiter) : m_limiter(limiter) {}
    ~Requesters()
    {
        for (auto& t : m_threads)
            t.join();
    }

    // Starts requester `id` and returns once it is queued in the limiter, so
    // queue order is the order of these calls.
    void startWaiting(int id)
    {
        const int before = m_limiter.waiting();
        m_threads.emplace_back([this, id] {
            m_limiter.acquire();
            std::lock_guard lock(m_mutex);
            m_admitted.push_back(id);
        });
        ASSERT_TRUE(waitUntil([&] { return m_limiter.waiting() == before + 1; }));
    }

    std::vector<int> admitted() const
    {
        std::lock_guard lock(m_mutex);
        return m_admitted;
    }

private:
    ConcurrencyLimiter& m_limiter;
    std::vector<std::thread> m_threads;
    mutable std::mutex m_mutex;
    std::vector<int> m_admitted;
};

} // namespace

TEST(ConcurrencyLimiter, ReleasedSlotPassesToOldestWaiterBeforeLaterArrivals)
{
    ConcurrencyLimiter limiter(6);
    for (int i = 0; i < 6; ++i)
        limiter.acquire();
    EXPECT_EQ(limiter.running(), 6);

    Requesters requesters(limiter);
    requesters.startWaiting(7);
    requesters.startWaiting(8);
    // Nobody got in while all six slots are held.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(requesters.admitted().empty());

    limiter.release();
    ASSERT_TRUE(waitUntil([&] { return requesters.admitted().size() == 1; }));
    EXPECT_EQ(requesters.admitted(), std::vector<int>({7}));
    // Handed over, not freed: the count never dropped below the limit.
    EXPECT_EQ(limiter.running(), 6);
    EXPECT_EQ(limiter.waiting(), 1);

    // A caller arriving just after the release, possibly before 8 has woken,
    // does not take 8's slot.
    limiter.release();
    requesters.startWaiting(9);
    ASSERT_TRUE(waitUntil([&] { return requesters.admitted().size() == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(requesters.admitted(), std::vector<int>({7, 8}));
    limiter.release();
    ASSERT_TRUE(waitUntil([&] { return requesters.admitted().size() == 3; }));
    EXPECT_EQ(requesters.admitted(), std::vector<int>({7, 8, 9}));
    EXPECT_EQ(limiter.waiting(), 0);

    // With nobody waiting, releases free slots and new callers get in at once.
    for (int i = 0; i < 6; ++i)
        limiter.release();
    EXPECT_EQ(limiter.running(), 0);
    {
        ConcurrencyLimiter::Guard guard(limiter);
        EXPECT_EQ(limiter.running(), 1);
    }
    EXPECT_EQ(limiter.running(), 0);
}

TEST(ConcurrencyLimiter, ManyThreadsNeverExceedTheLimit)
{
    ConcurrencyLimiter limiter(6);
    std::atomic_int inside{0};
    std::atomic_int peak{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 24; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                ConcurrencyLimiter::Guard guard(limiter);
                const int now = ++inside;
                int seen = peak.load();
                while (now > seen && !peak.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                --inside;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(peak.load(), 6);
    EXPECT_EQ(limiter.running(), 0);
    EXPECT_EQ(limiter.waiting(), 0);
}
