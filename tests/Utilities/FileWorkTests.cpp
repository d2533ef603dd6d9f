#include "TestSupport.h"
#include "Utilities/FileWork.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

TEST(FileWork, JobsRunInOrderOffTheMainThreadAndReportOnIt)
{
    QObject context;
    FileWork work;
    QThread* const main = QThread::currentThread();
    QList<int> ran; // written by the one worker only
    QList<int> reported;
    for (int i = 0; i < 20; ++i) {
        work.run(&context, [&, i] {
            EXPECT_NE(QThread::currentThread(), main);
            std::this_thread::sleep_for(i == 0 ? 20ms : 0ms); // later jobs must still wait
            ran << i;
            return i;
        }, [&](int value) {
            EXPECT_EQ(QThread::currentThread(), main);
            reported << value;
        });
    }
    EXPECT_TRUE(reported.isEmpty()); // never inside the call
    ASSERT_TRUE(TestSupport::waitUntil([&] { return reported.size() == 20; }));
    QList<int> expected;
    for (int i = 0; i < 20; ++i)
        expected << i;
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(reported, expected);
}

TEST(FileWork, AnAbandonedStuckJobNeitherReportsNorHoldsUpTheQueueNorQuitting)
{
    QObject context;
    auto release = std::make_shared<std::atomic_bool>(false);
    auto stuckStarted = std::make_shared<std::atomic_bool>(false);
    auto stuckEnded = std::make_shared<std::atomic_bool>(false);
    QStringList reported;
    {
        FileWork work;
        const FileWork::Job stuck = work.run(&context, [release, stuckStarted, stuckEnded] {
            stuckStarted->store(true);
            while (!release->load())
                std::this_thread::sleep_for(1ms); // a stat on a dead mount
            stuckEnded->store(true);
            return QStringLiteral("stuck");
        }, [&](const QString& v) { reported << v; });
        const FileWork::Job never = work.run(&context, [] { return QStringLiteral("dropped before it ran"); },
                                             [&](const QString& v) { reported << v; });
        work.run(&context, [] { return QStringLiteral("next"); }, [&](const QString& v) { reported << v; });
        ASSERT_TRUE(TestSupport::waitUntil([&] { return stuckStarted->load(); }));
        work.abandon(never);
        work.abandon(stuck);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return reported.size() == 1; }));
        EXPECT_EQ(reported, QStringList{QStringLiteral("next")});
    } // the stuck job is still running: quitting does not wait for it (it would forever)
    EXPECT_FALSE(stuckEnded->load());
    release->store(true);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return stuckEnded->load(); }));
    // The worker lets go of the job (and so of `release`) once it has ended
    // and handed its result on; whatever it posted then arrives.
    ASSERT_TRUE(TestSupport::waitUntilQuiet([&] { return release.use_count() == 1; }));
    EXPECT_EQ(reported, QStringList{QStringLiteral("next")});
}

// Two requests in one turn of the event loop (two files opened from outside
// at once): the first's job may end before the second abandons it, with its
// result still on the way. It must not arrive after the second was asked.
TEST(FileWork, AbandoningAllDropsAResultAlreadyOnItsWay)
{
    QObject context;
    FileWork work;
    std::atomic_bool ended {false};
    QStringList reported;
    work.run(&context, [&] {
        ended = true;
        return QStringLiteral("first");
    }, [&](const QString& v) { reported << v; });
    // No event loop turns meanwhile: the result waits to be delivered.
    while (!ended.load() || !work.isIdle())
        std::this_thread::sleep_for(1ms);
    work.abandonAll();
    work.run(&context, [] { return QStringLiteral("second"); }, [&](const QString& v) { reported << v; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !reported.isEmpty(); }));
    ASSERT_TRUE(TestSupport::waitUntilQuiet([&] { return work.isIdle(); }));
    EXPECT_EQ(reported, QStringList{QStringLiteral("second")});
}

TEST(FileWork, QuittingWaitsForTheRunningJobAndDropsTheQueuedOnes)
{
    QObject context;
    std::atomic_int started {0};
    std::atomic_int ran {0};
    {
        FileWork work;
        for (int i = 0; i < 3; ++i)
            work.run(&context, [&] { ++started; std::this_thread::sleep_for(30ms); ++ran; }, [] {});
        while (started.load() == 0)
            std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(ran.load(), 1);
}
