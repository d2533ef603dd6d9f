#include "Editing/EditSaveRunner.h"

#include "TestSupport.h"

#include <QPointer>
#include <QThread>

#include <atomic>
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

} // namespace
