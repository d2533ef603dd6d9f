#include "Services/VideoPosterQueue.h"

#include "Gate.h"
#include "Utilities/DetachedCall.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <map>
#include <mutex>

using namespace TestSupport;

namespace {

QString clip(int n)
{
    return QStringLiteral("/clips/%1.mp4").arg(n);
}

// Stands in for FFmpeg: notes every read and its token, and holds the reads
// of the clips given a gate until the test opens it.
class Reads {
public:
    std::map<QString, Gate*> gates;

    VideoPosterQueue::Reader reader()
    {
        return [this](const QString& path, int side, const CancellationToken& token) {
            {
                const std::lock_guard lock(m_mutex);
                m_read.append(path);
                m_tokens.emplace(path, token);
            }
            if (const auto gate = gates.find(path); gate != gates.end())
                gate->second->pass();
            VideoPosterQueue::Poster poster;
            poster.frame = QImage(side, side / 2, QImage::Format_RGB32);
            poster.frame.fill(Qt::red);
            poster.duration = path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0).toDouble();
            return poster;
        };
    }

    QStringList read() const
    {
        const std::lock_guard lock(m_mutex);
        return m_read;
    }

    bool started(const QString& path) const { return read().contains(path); }

    bool cancelled(const QString& path) const
    {
        const std::lock_guard lock(m_mutex);
        const auto token = m_tokens.find(path);
        return token != m_tokens.end() && token->second.isCancelled();
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_read;
    std::map<QString, CancellationToken> m_tokens;
};

} // namespace

// Fifty clips stepped through on a pool of two threads, the first read stuck
// on a dead mount and the second held: the clips passed meanwhile are never
// read, the stuck read holds nothing, the clip stepped to last is read next
// and its poster arrives, and what the clips left would have shown never does.
TEST(VideoPosterQueue, FiftyClipsSteppedThroughWithOneStuckRead)
{
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    Gate stuck;
    Gate held;
    Gate busy;
    Reads reads;
    reads.gates = {{clip(0), &stuck}, {clip(1), &held}};
    {
        VideoPosterQueue queue(&pool, reads.reader());
        QSignalSpy ready(&queue, &VideoPosterQueue::ready);

        EXPECT_FALSE(queue.show(clip(0), 64));
        ASSERT_TRUE(waitUntil([&] { return reads.started(clip(0)); }));
        queue.show(clip(1), 64);
        ASSERT_TRUE(waitUntil([&] { return reads.started(clip(1)); })) << "the stuck read held the next one";
        EXPECT_TRUE(reads.cancelled(clip(0))) << "a read for a clip left is withdrawn";
        // Both threads are kept busy while the person steps on, the one the
        // stuck read let go of and the held read's once the first step
        // withdraws it: what is read next is what is current once a thread
        // is free, however slowly this loop runs on a loaded machine.
        std::atomic_int occupied = 0;
        for (int i = 0; i < 2; ++i) {
            pool.start(
                [&] {
                    ++occupied;
                    busy.pass();
                },
                std::numeric_limits<int>::max());
        }
        ASSERT_TRUE(waitUntil([&] { return occupied == 1; })) << "the stuck read holds its thread";
        for (int n = 2; n < 50; ++n)
            queue.show(clip(n), 64);
        busy.open();
        held.open();

        ASSERT_TRUE(waitUntil([&] { return ready.count() > 0; })) << "the current poster never came";
        EXPECT_EQ(ready.first().value(0).toString(), clip(49));
        const auto poster = ready.first().value(1).value<VideoPosterQueue::Poster>();
        EXPECT_EQ(poster.frame.size(), QSize(64, 32));
        EXPECT_EQ(poster.duration, 49);
        EXPECT_EQ(reads.read(), (QStringList{clip(0), clip(1), clip(49)}))
            << "newest first, and the clips passed are dropped before they start";
        const std::optional<VideoPosterQueue::Poster> kept = queue.show(clip(49), 64);
        ASSERT_TRUE(kept) << "the poster read is at hand for the clip shown";
        EXPECT_EQ(kept->duration, 49);

        // The stuck read ends at last: nothing of it shows, nothing leaks.
        stuck.open();
        ASSERT_TRUE(waitUntil([] { return DetachedCall::stuck() == 0; }));
        pool.waitForDone();
        EXPECT_TRUE(waitUntilQuiet([] { return true; }));
        EXPECT_EQ(ready.count(), 1);
    }
    EXPECT_FALSE(stuck.gaveWay());
    EXPECT_FALSE(held.gaveWay());
    EXPECT_FALSE(busy.gaveWay());
}

// The start-up read: waited for a while only, then it goes on and reports;
// a clip left meanwhile reports nothing.
TEST(VideoPosterQueue, AWaitHasItsBudgetAndALeftClipReportsNothing)
{
    QThreadPool pool;
    Gate slow;
    Reads reads;
    reads.gates = {{clip(1), &slow}, {clip(2), &slow}};
    VideoPosterQueue queue(&pool, reads.reader());
    QSignalSpy ready(&queue, &VideoPosterQueue::ready);

    queue.show(clip(0), 32);
    EXPECT_TRUE(queue.waitFor(clip(0), std::chrono::seconds(30)));
    const std::optional<VideoPosterQueue::Poster> quick = queue.show(clip(0), 32);
    ASSERT_TRUE(quick) << "read before the first paint, at hand at once";
    EXPECT_FALSE(quick->frame.isNull());

    queue.show(clip(1), 32);
    EXPECT_FALSE(queue.waitFor(clip(1), std::chrono::milliseconds(20))) << "waited past its budget";
    ASSERT_TRUE(waitUntil([&] { return reads.started(clip(1)); }));
    queue.show(clip(2), 32);
    queue.leave(clip(2));
    queue.leave(clip(0)); // long gone: changes nothing
    slow.open();
    ASSERT_TRUE(waitUntil([] { return DetachedCall::stuck() == 0; }));
    pool.waitForDone();
    EXPECT_TRUE(waitUntilQuiet([] { return true; }));
    EXPECT_EQ(ready.count(), 0) << "a clip left still reported";
    EXPECT_TRUE(reads.cancelled(clip(1)));
    EXPECT_FALSE(slow.gaveWay());
}

// A read that never answers (a clip on a dead mount) is given up at its
// budget: its poster is reported as timed out, a second clip of that folder
// is answered at once without a read, and the clips elsewhere, more of them
// than the queue has threads, are read while the global pool, cut to one
// thread, stays free for the rest of the application.
TEST(VideoPosterQueue, AReadThatNeverAnswersIsGivenUpAndHoldsNoThread)
{
    const QString deadA = QStringLiteral("/dead/a.mp4");
    const QString deadB = QStringLiteral("/dead/b.mp4");
    QThreadPool* global = QThreadPool::globalInstance();
    const int globalThreads = global->maxThreadCount();
    global->setMaxThreadCount(1);
    Gate dead(std::chrono::seconds(120));
    Reads reads;
    reads.gates = {{deadA, &dead}, {deadB, &dead}};
    {
        // Far past a live read on a loaded machine.
        VideoPosterQueue queue(nullptr, reads.reader(), nullptr, std::chrono::seconds(5));
        QSignalSpy ready(&queue, &VideoPosterQueue::ready);
        const auto posterAt = [&](int i) { return ready.at(i).value(1).value<VideoPosterQueue::Poster>(); };

        EXPECT_FALSE(queue.show(deadA, 64));
        ASSERT_TRUE(waitUntil([&] { return ready.count() == 1; })) << "the stuck read was waited for without end";
        EXPECT_EQ(ready.at(0).value(0).toString(), deadA);
        EXPECT_TRUE(posterAt(0).timedOut);
        EXPECT_TRUE(posterAt(0).frame.isNull());
        const std::optional<VideoPosterQueue::Poster> kept = queue.show(deadA, 64);
        ASSERT_TRUE(kept);
        EXPECT_TRUE(kept->timedOut) << "the answer is at hand, not asked again";

        queue.show(deadB, 64);
        ASSERT_TRUE(waitUntil([&] { return ready.count() == 2; }));
        EXPECT_TRUE(posterAt(1).timedOut);
        EXPECT_FALSE(reads.started(deadB)) << "a clip of a folder known dead was read";

        for (int n = 0; n < 4; ++n) {
            queue.show(clip(n), 64);
            ASSERT_TRUE(waitUntil([&] { return ready.count() == 3 + n; })) << n;
            EXPECT_EQ(ready.at(2 + n).value(0).toString(), clip(n));
            EXPECT_FALSE(posterAt(2 + n).timedOut);
            EXPECT_EQ(posterAt(2 + n).duration, n);
        }
        std::atomic_bool ran{false};
        global->start([&] { ran = true; });
        EXPECT_TRUE(waitUntil([&] { return ran.load(); })) << "a poster read holds the global pool";
        EXPECT_EQ(DetachedCall::stuck(), 1);
    }
    dead.open();
    ASSERT_TRUE(waitUntil([] { return DetachedCall::stuck() == 0; }));
    global->waitForDone();
    global->setMaxThreadCount(globalThreads);
    EXPECT_FALSE(dead.gaveWay());
}
