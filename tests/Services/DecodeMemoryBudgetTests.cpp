/*
 * Checks how a byte budget is shared between threads that hold a reservation for as long as the
 * test wants. Helper threads reserve, raise a flag and idle until told to stop. The test starts
 * them one at a time, each admitted or queued before the next, which fixes the arrival order.
 * Ending one gives its bytes back, and the tests then watch who gets in.
 */
#include "Services/DecodeMemoryBudget.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using TestSupport::waitUntil;

namespace {

// A decoder on its own thread that holds its reservation until let go.
class Decoder {
public:
    Decoder(DecodeMemoryBudget& budget, std::int64_t bytes)
        : m_thread([this, &budget, bytes] {
            DecodeMemoryBudget::Reservation room(budget, bytes);
            m_admitted = true;
            while (!m_done)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        })
    {
    }
    ~Decoder()
    {
        m_done = true;
        m_thread.join();
    }
    bool admitted() const { return m_admitted; }
    void finish()
    {
        m_done = true;
        m_thread.join();
        // An empty thread keeps m_thread joinable: the destructor joins again, and join() on a
        // thread already joined throws.
        m_thread = std::thread([] {});
    }

private:
    // Both flags must stay above m_thread. Members are initialised in declaration order, and the
    // thread uses the flags as soon as it runs.
    std::atomic_bool m_admitted{false};
    std::atomic_bool m_done{false};
    std::thread m_thread;
};

// Starts a decoder and returns once it is admitted or queued.
std::unique_ptr<Decoder> start(DecodeMemoryBudget& budget, std::int64_t bytes)
{
    const int queued = budget.waiting();
    auto d = std::make_unique<Decoder>(budget, bytes);
    EXPECT_TRUE(waitUntil([&] { return d->admitted() || budget.waiting() > queued; }));
    return d;
}

} // namespace

TEST(DecodeMemoryBudget, DecodesShareTheBudgetAndWaitInArrivalOrder)
{
    DecodeMemoryBudget budget(100);
    auto a = start(budget, 60);
    auto b = start(budget, 30);
    EXPECT_TRUE(a->admitted() && b->admitted());
    EXPECT_EQ(budget.inUse(), 90);

    auto c = start(budget, 20); // does not fit beside a and b
    auto d = start(budget, 5);  // would fit, but c came first
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(c->admitted());
    EXPECT_FALSE(d->admitted());
    EXPECT_EQ(budget.waiting(), 2);

    // Without b, 60 bytes are in use; c makes it 80 and d 85, so both fit.
    b->finish();
    EXPECT_TRUE(waitUntil([&] { return c->admitted() && d->admitted(); }));
    EXPECT_EQ(budget.inUse(), 85);
    a->finish();
    c->finish();
    d->finish();
    EXPECT_EQ(budget.inUse(), 0);
}

TEST(DecodeMemoryBudget, ADecodeLargerThanTheBudgetRunsAlone)
{
    DecodeMemoryBudget budget(100);
    auto small = start(budget, 10);
    auto huge = start(budget, 500);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(huge->admitted());
    small->finish();
    EXPECT_TRUE(waitUntil([&] { return huge->admitted(); }));
    // The 500-byte request counts as the whole budget, 100, so even one more byte has to wait.
    EXPECT_EQ(budget.inUse(), 100);

    auto next = start(budget, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(next->admitted());
    huge->finish();
    EXPECT_TRUE(waitUntil([&] { return next->admitted(); }));
}
