#include "Utilities/DetachedCall.h"

#include "Gate.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <ctime>
#include <fcntl.h>
#include <list>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using TestSupport::Gate;

namespace {

// Calls that never return until the test opens their gate; the test waits
// for every one of them to have returned before its gates go.
struct Hung {
    Gate gate{std::chrono::seconds(120)};
    std::atomic_int started{0};
    std::function<int()> call()
    {
        return [this] {
            ++started;
            gate.pass();
            return 7;
        };
    }
    ~Hung()
    {
        gate.open();
        EXPECT_TRUE(TestSupport::waitUntil([] { return DetachedCall::stuck() == 0; }, 60s));
    }
};

} // namespace

// A call that answers gives its answer; one that never does is given up at
// its budget, the caller goes on, and its folder is closed to further calls
// until it returns; other folders stay open; a cancelled wait ends early and
// closes nothing.
TEST(DetachedCall, AStuckCallCostsOneBudgetAndClosesOnlyItsFolder)
{
    EXPECT_EQ(DetachedCall::run<int>([] { return 3; }, 60s), 3);

    Hung hung;
    EXPECT_FALSE(DetachedCall::run<int>(hung.call(), 50ms, CancellationToken::never(), QStringLiteral("/dead")));
    EXPECT_EQ(DetachedCall::stuck(), 1);
    EXPECT_FALSE(DetachedCall::run<int>(hung.call(), 60s, CancellationToken::never(), QStringLiteral("/dead")))
        << "the same folder waited a second budget";
    EXPECT_EQ(hung.started, 1) << "a call into a folder known stuck was started";
    EXPECT_EQ(DetachedCall::run<int>([] { return 5; }, 60s, CancellationToken::never(), QStringLiteral("/alive")), 5);

    CancellationToken token;
    std::thread canceller([token] { token.cancel(); });
    EXPECT_FALSE(DetachedCall::run<int>(hung.call(), 600s, token, QStringLiteral("/slow")));
    canceller.join();
    EXPECT_EQ(DetachedCall::stuck(), 2);
    EXPECT_EQ(DetachedCall::run<int>([] { return 6; }, 60s, CancellationToken::never(), QStringLiteral("/slow")), 6)
        << "a cancelled call closed its folder";

    // Once the stuck calls return, the dead folder is open again.
    hung.gate.open();
    ASSERT_TRUE(TestSupport::waitUntil([] { return DetachedCall::stuck() == 0; }, 60s));
    EXPECT_EQ(DetachedCall::run<int>(hung.call(), 60s, CancellationToken::never(), QStringLiteral("/dead")), 7);
}

// However many reads hang on a volume, the threads they hold are bounded:
// past the ceiling a call into another folder of that volume is answered
// with nothing at once. Another volume (here /proc holds the dead folders,
// the temporary folder is elsewhere) reads on, a real file included.
TEST(DetachedCall, StuckCallsAreBoundedPerVolume)
{
    const auto dead = [](const QString& name) { return QStringLiteral("/proc/lumvex-dead/") + name; };
    Hung hung;
    for (int i = 0; i < DetachedCall::kMaxStuck; ++i)
        EXPECT_FALSE(DetachedCall::run<int>(hung.call(), 1ms, CancellationToken::never(), dead(QString::number(i))));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return hung.started == DetachedCall::kMaxStuck; }));
    EXPECT_EQ(DetachedCall::stuck(), DetachedCall::kMaxStuck);
    std::atomic_bool ran{false};
    EXPECT_FALSE(DetachedCall::run<int>([&] { ran = true; return 1; }, 60s, CancellationToken::never(), dead(QStringLiteral("other"))));
    EXPECT_FALSE(ran);

    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    TestSupport::writeFile(local.filePath(QStringLiteral("a.txt")), "local bytes");
    for (int i = 0; i < 3; ++i) {
        const auto read = DetachedCall::run<QByteArray>(
            [&] { return TestSupport::readFile(local.filePath(QStringLiteral("a.txt"))); }, 60s,
            CancellationToken::never(), local.path());
        EXPECT_EQ(read, QByteArray("local bytes")) << "a read of another volume was refused";
    }
    EXPECT_EQ(DetachedCall::run<int>([] { return 2; }, 60s), 2) << "a call without a folder was refused";
}

// Reads stuck on a dead mount, one a FIFO no writer opens, are not waited
// for once the process quits: every wait ends at once, whatever its budget,
// and no call starts after; the reads end unwatched when they can.
TEST(DetachedCall, AbandoningEndsEveryWaitAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("dead"));
    ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
    struct Resume {
        ~Resume() { DetachedCall::resumeAfterAbandon(); }
    } resume;

    std::atomic_int reading{0};
    std::atomic_int returned{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&, i] {
            const auto answer = DetachedCall::run<int>(
                [&] {
                    ++reading;
                    const int fd = ::open(fifo.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
                    if (fd >= 0)
                        ::close(fd);
                    return 1;
                },
                600s, CancellationToken::never(), dir.filePath(QString::number(i)));
            EXPECT_FALSE(answer);
            ++returned;
        });
    }
    ASSERT_TRUE(TestSupport::waitUntil([&] { return reading == 3; }));
    EXPECT_EQ(returned, 0);
    DetachedCall::abandonAll();
    const bool ended = TestSupport::waitUntil([&] { return returned == 3; }, 120s);
    std::atomic_bool ran{false};
    EXPECT_FALSE(DetachedCall::run<int>([&] { ran = true; return 1; }, 60s));
    EXPECT_FALSE(ran) << "a call started after the quit";
    // A reader not yet in its open() misses a release: release until none is left.
    for (int i = 0; i < 100 && DetachedCall::stuck() > 0; ++i) {
        TestSupport::releaseFifo(fifo);
        TestSupport::waitUntil([] { return DetachedCall::stuck() == 0; }, 1s);
    }
    for (std::thread& t : waiters)
        t.join();
    EXPECT_TRUE(ended) << "a wait outlasted the quit";
    EXPECT_TRUE(TestSupport::waitUntil([] { return DetachedCall::stuck() == 0; }));
}

// A call that keeps saying it is at work (a long decode as its pixels come)
// outlasts many budgets and gives its answer; one that falls silent (a read
// stuck in the middle of the file) is given up a budget later.
TEST(DetachedCall, ACallThatSpeaksIsWaitedForUntilItFallsSilent)
{
    constexpr auto budget = 200ms;
    DetachedCall::Pulse working;
    const auto answered = DetachedCall::run<int>(
        [working, budget] {
            const auto until = std::chrono::steady_clock::now() + 5 * budget;
            while (std::chrono::steady_clock::now() < until) {
                working.beat();
                std::this_thread::sleep_for(1ms);
            }
            return 4;
        },
        budget, CancellationToken::never(), QStringLiteral("/busy"), working);
    EXPECT_EQ(answered, 4) << "a call at work was given up";

    Hung hung;
    DetachedCall::Pulse silent;
    const std::function<int()> stuck = hung.call();
    EXPECT_FALSE(DetachedCall::run<int>(
        [silent, stuck] {
            for (int i = 0; i < 3; ++i)
                silent.beat();
            return stuck();
        },
        budget, CancellationToken::never(), QStringLiteral("/silent"), silent));
    EXPECT_EQ(hung.started, 1);
    EXPECT_EQ(DetachedCall::stuck(), 1);
}

namespace {

std::chrono::nanoseconds threadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Computes until this thread has had `amount` of CPU, saying nothing.
void compute(std::chrono::nanoseconds amount)
{
    const auto until = threadCpu() + amount;
    volatile unsigned sink = 0;
    while (threadCpu() < until)
        for (int i = 0; i < 1000; ++i)
            sink = sink + unsigned(i);
}

} // namespace

// A call into code that says nothing (a default-application lookup reading
// every desktop file) outlasts many budgets while its thread computes, when
// its work is counted; uncounted, the same call is given up. One that
// computes a little and then waits for good (a share that stopped
// answering) is given up although its work is counted.
TEST(DetachedCall, AThreadAtWorkIsWaitedForAndAWaitingOneGivenUp)
{
    // Long enough that a thread at work is run within it on a busy machine.
    constexpr auto budget = 250ms;
    struct Case {
        const char* name;
        bool countsWork;
        std::optional<int> answer;
    };
    const Case cases[] = {
        {"counted", true, 9},
        {"not counted", false, std::nullopt},
    };
    for (const Case& c : cases) {
        // Outlives the wait when the call is given up.
        auto returned = std::make_shared<std::atomic_bool>(false);
        const auto answer = DetachedCall::run<int>(
            [returned, budget] {
                compute(5 * budget);
                *returned = true;
                return 9;
            },
            budget, CancellationToken::never(), QStringLiteral("/lookup/") + QLatin1String(c.name),
            c.countsWork ? DetachedCall::Pulse::ofWork() : DetachedCall::Pulse());
        EXPECT_EQ(answer, c.answer) << c.name;
        // Each case has the machine to itself.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return returned->load(); }, 120s)) << c.name;
    }

    Hung hung;
    const std::function<int()> wait = hung.call();
    EXPECT_FALSE(DetachedCall::run<int>(
        [wait, budget] {
            compute(budget / 5);
            return wait();
        },
        budget, CancellationToken::never(), QStringLiteral("/lookup/waits"), DetachedCall::Pulse::ofWork()));
    EXPECT_EQ(hung.started, 1);
}
