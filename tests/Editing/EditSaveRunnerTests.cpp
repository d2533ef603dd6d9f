#include "Editing/EditSaveRunner.h"

#include "TestSupport.h"

#include <QPointer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>
#include <gtest/gtest.h>

namespace {

TEST(EditSaveRunnerTest, CompletionArrivesOnTheMainThreadAfterTheAskingWindowClosed)
{
    EditSaveRunner runner;
    auto* window = new QObject;
    QPointer<QObject> asking(window);
    std::optional<EditSaveResult> received;
    QThread* deliveredOn = nullptr;
    runner.run([](const CancellationToken&) { return EditSaveResult::written(QStringLiteral("/photos/a-裁剪.jpg")); },
               [&](const EditSaveResult& r) {
                   received = r;
                   deliveredOn = QThread::currentThread();
                   EXPECT_TRUE(asking.isNull());
               });
    delete window;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return received.has_value(); }));
    EXPECT_EQ(received->outputPath, QStringLiteral("/photos/a-裁剪.jpg"));
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}

TEST(EditSaveRunnerTest, ShutdownCancelsRunningSavesAndWaitsForThem)
{
    EditSaveRunner runner;
    std::atomic<int> started{0};
    std::atomic<int> sawCancel{0};
    for (int i = 0; i < 2; ++i) {
        runner.run(
            [&](const CancellationToken& token) {
                ++started;
                while (!token.isCancelled())
                    QThread::msleep(1);
                ++sawCancel;
                return EditSaveResult::failure(QStringLiteral("cancelled"));
            },
            {});
    }
    ASSERT_TRUE(TestSupport::waitUntil([&] { return started == 2; }));
    runner.shutdown();
    EXPECT_EQ(sawCancel, 2);

    // Nothing new starts cancelled work afterwards: a save sees the flag at once.
    std::atomic<bool> cancelledAtStart{false};
    runner.run([&](const CancellationToken& token) {
        cancelledAtStart = token.isCancelled();
        return EditSaveResult::failure(QString());
    }, {});
    runner.shutdown();
    EXPECT_TRUE(cancelledAtStart);
}

// A quit asks first while a save is busy: from the moment it is asked for,
// queued behind others or running, until its completion has arrived (undo
// and status happen there), not only while its thread works.
TEST(EditSaveRunnerTest, IsBusyFromTheAskUntilTheLastCompletionArrives)
{
    EditSaveRunner runner;
    EXPECT_FALSE(runner.isBusy());
    std::mutex mutex;
    std::condition_variable changed;
    int released = 0;
    const auto held = [&](const CancellationToken&) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return released > 0; });
        --released;
        return EditSaveResult::failure(QString());
    };
    int delivered = 0;
    std::vector<bool> busyAtDelivery;
    const auto done = [&](const EditSaveResult&) {
        ++delivered;
        busyAtDelivery.push_back(runner.isBusy());
    };
    // Three: the runner works two at a time, so one waits in its queue.
    for (int i = 0; i < 3; ++i)
        runner.run(held, done);
    EXPECT_TRUE(runner.isBusy());
    const auto release = [&](int count) {
        {
            const std::lock_guard lock(mutex);
            released += count;
        }
        changed.notify_all();
    };
    release(2);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return delivered == 2; }));
    EXPECT_TRUE(runner.isBusy());
    release(1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return delivered == 3; }));
    EXPECT_FALSE(runner.isBusy());
    EXPECT_EQ(busyAtDelivery, (std::vector<bool>{true, true, false}));
}

} // namespace
