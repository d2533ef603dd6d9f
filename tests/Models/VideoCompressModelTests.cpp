/*
 * Drives VideoCompressModel with fake compressors, lambdas passed to its constructor, so no real
 * video is opened or encoded. The model calls the fake on a compressing thread, while the test
 * waits on its own thread with waitUntil and then reads phase, counts and item states. Atomics
 * carry signals between the two sides, and progress goes back as queued calls on the context the
 * model hands out. A fake that blocks must be let go, by cancelling, by destroying the model or by
 * a release flag, before a run can finish. Settings live in an INI file inside a temporary folder
 * that belongs to the test.
 */
#include "Models/VideoCompressModel.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QSettings>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

using namespace VideoCompressor;
using Model = VideoCompressModel;
using Kind = ItemStatus::Kind;

namespace {

// The message is left empty because a cancelled run has nothing to explain. It also serves as a
// filler result in tests whose compressor is not meant to matter.
CompressError cancelledError()
{
    return {CompressError::cancelled, {}};
}

// Waits, on the compressing thread, until the run is cancelled.
Outcome blockUntilCancelled(const CancellationToken& token)
{
    // Polls every 2 ms and has no time limit, so a test that uses it must cancel the model or
    // destroy it.
    while (!token.isCancelled())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return cancelledError();
}

// GoogleTest builds a new fixture for each test, so stored settings from one test cannot reach the
// next.
class VideoCompressModelTest : public ::testing::Test {
protected:
    // Declared before the settings because members are built in order and destroyed in reverse:
    // the folder exists before the INI path is formed, and outlives the QSettings that writes into
    // it.
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};

    // Turns "a.mp4" into "/videos/a.mp4". Nothing is created there; the tests need names and
    // extensions, not files.
    static QStringList paths(std::initializer_list<const char*> names)
    {
        QStringList out;
        for (const char* n : names)
            out << QStringLiteral("/videos/") + QString::fromUtf8(n);
        return out;
    }
};

} // namespace

TEST_F(VideoCompressModelTest, ExtensionsDecideWhatIsSupported)
{
    // The upper-case "a.MOV" counts as supported next to "c.mp4", which gives 2 and 2. Unsupported
    // files stay in the list at their own index.
    Model model(paths({"a.MOV", "b.mkv", "c.mp4", "d.avi"}), defaults, nullptr,
                [](auto&&...) -> Outcome { return cancelledError(); });
    EXPECT_EQ(model.supportedCount(), 2);
    EXPECT_EQ(model.unsupportedCount(), 2);
    EXPECT_EQ(model.items()[0].status.kind, Kind::pending);
    EXPECT_EQ(model.items()[1].status.kind, Kind::unsupported);

    // With nothing to compress, start() leaves the model in configure and does not call
    // onFinished, so a caller cannot wait for that callback here.
    Model none(paths({"b.mkv", "d.avi"}), defaults, nullptr, [](auto&&...) -> Outcome { return cancelledError(); });
    bool finished = false;
    none.onFinished = [&] { finished = true; };
    none.start();
    EXPECT_EQ(none.phase(), Model::Phase::configure);
    EXPECT_FALSE(finished);
}

TEST_F(VideoCompressModelTest, StopDuringTheFirstOfThreeCancelsAll)
{
    // Atomic because the fake raises it on the compressing thread and the test reads it on its
    // own.
    std::atomic_int calls{0};
    Model model(paths({"a.mp4", "b.mp4", "c.mp4"}), defaults, nullptr,
                [&](const QString&, const Settings&, const Progress&, const CancellationToken& token) {
                    ++calls;
                    return blockUntilCancelled(token);
                });
    // Counted instead of flagged, so that a second call of onFinished would show.
    int finished = 0;
    model.onFinished = [&] { ++finished; };
    model.start();
    // Checked straight after start(), before any wait: the phase and the current item are already
    // set when start() returns.
    EXPECT_EQ(model.phase(), Model::Phase::running);
    ASSERT_TRUE(model.current());
    EXPECT_EQ(model.current()->name, QStringLiteral("a.mp4"));
    model.cancel();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model.phase() == Model::Phase::finished; }));
    // Only "a.mp4" reached the compressor. The other two were cancelled without being started, yet
    // all three count as completed.
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(model.completedCount(), 3);
    EXPECT_EQ(model.cancelledCount(), 3);
    EXPECT_TRUE(model.succeeded().isEmpty());
    EXPECT_FALSE(model.current());
    EXPECT_EQ(finished, 1);
}

TEST_F(VideoCompressModelTest, FailureThenSuccessAndLateProgressIsIgnored)
{
    // Keeps the reporter of the good item beyond its run, so the test can send a late report by
    // hand.
    Progress kept;
    Model model(paths({"bad.mp4", "x.mkv", "good.mov"}), defaults, nullptr,
                [&](const QString& path, const Settings&, const Progress& progress, const CancellationToken&) -> Outcome {
                    if (path.endsWith(QLatin1String("bad.mp4")))
                        return CompressError{CompressError::cannotRead, QStringLiteral("坏了")};
                    kept = progress;
                    // The report is queued and the result returned at once, so the two may reach
                    // the model close together. Whatever the order, the item has to end as done.
                    QMetaObject::invokeMethod(progress.context, [progress] { progress.report(0.5); },
                                              Qt::QueuedConnection);
                    return Result{QStringLiteral("/videos/good-压缩.mp4"), 1000, 300, 1};
                });
    // Collects the index of each changed item, to show later which ones were touched.
    QList<int> changed;
    QObject::connect(&model, &Model::itemChanged, [&](int i) { changed << i; });
    int finished = 0;
    model.onFinished = [&] { ++finished; };
    model.start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model.phase() == Model::Phase::finished; }));
    ASSERT_EQ(model.failed().size(), 1);
    // The shown message is the text for cannotRead with the compressor's own detail added after
    // the colon.
    EXPECT_EQ(model.failed()[0].status.message, QStringLiteral("无法读取：坏了"));
    ASSERT_EQ(model.succeeded().size(), 1);
    EXPECT_EQ(model.succeeded()[0].status, ItemStatus::doneWith({QStringLiteral("/videos/good-压缩.mp4"), 1000, 300, 1}));
    EXPECT_EQ(model.items()[1].status.kind, Kind::unsupported);
    // The unsupported file at index 1 is passed over: no change signal, and no share in the
    // completed count, which is 2 for three items.
    EXPECT_FALSE(changed.contains(1));
    EXPECT_EQ(model.completedCount(), 2);
    EXPECT_EQ(finished, 1);

    // A report that arrives after the item ended changes nothing.
    const int before = int(changed.size());
    // Called directly on the test's thread, after "good.mov" (index 2) is done. Its state must
    // stay, and no further itemChanged may be sent.
    kept.report(0.7);
    EXPECT_EQ(model.items()[2].status.kind, Kind::done);
    EXPECT_EQ(changed.size(), before);
    // One run per model.
    model.start();
    // The second start() does not run the items again, so onFinished keeps its count of 1.
    EXPECT_EQ(model.phase(), Model::Phase::finished);
    EXPECT_EQ(finished, 1);
}

TEST_F(VideoCompressModelTest, ProgressReachesTheRunningItem)
{
    // Holds the compressor inside the item. Without it the item could end before the test ever saw
    // the progress value.
    std::atomic_bool release{false};
    Model model(paths({"a.mp4"}), defaults, nullptr,
                [&](const QString&, const Settings&, const Progress& progress, const CancellationToken&) -> Outcome {
                    // The fake runs on the compressing thread, so the report is posted to the
                    // context's thread instead of being called in place.
                    QMetaObject::invokeMethod(progress.context, [progress] { progress.report(0.25); },
                                              Qt::QueuedConnection);
                    while (!release.load())
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    return Result{};
                });
    model.start();
    // Comparing with == is exact here, as 0.25 has an exact binary form.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model.current() && model.current()->progress == 0.25; }));
    EXPECT_EQ(model.items()[0].status, ItemStatus::runningAt(0.25));
    release.store(true);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model.phase() == Model::Phase::finished; }));
}

TEST_F(VideoCompressModelTest, DestroyingARunningModelCancelsAndWaits)
{
    std::atomic_bool started{false};
    std::atomic_bool ended{false};
    // Held by pointer so the test chooses the moment of destruction while its flags are still
    // alive.
    auto model = std::make_unique<Model>(paths({"a.mp4", "b.mp4"}), defaults, nullptr,
                                         [&](const QString&, const Settings&, const Progress&,
                                             const CancellationToken& token) {
                                             started.store(true);
                                             const Outcome out = blockUntilCancelled(token);
                                             // Widens the gap between cancelling and ending: a
                                             // destructor that cancelled without waiting would
                                             // return while ended is still false.
                                             std::this_thread::sleep_for(std::chrono::milliseconds(30));
                                             ended.store(true);
                                             return out;
                                         });
    bool finished = false;
    model->onFinished = [&] { finished = true; };
    model->start();
    // Without this wait the model could be destroyed before the compressor was entered, and ended
    // would stay false.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return started.load(); }));
    model.reset();
    EXPECT_TRUE(ended.load());
    // Delivers calls that may still be queued, so a finish notice outliving the model would show
    // up here.
    QCoreApplication::processEvents();
    EXPECT_FALSE(finished);
}

TEST_F(VideoCompressModelTest, StoredSettingsFallBackKeyByKey)
{
    struct Case {
        // An invalid QVariant, written {}, stands for a key that is absent from the store.
        QVariant codec, resolution, bitrate;
        Settings expected;
    };
    // Each key is judged by itself. With "hevc", 0 and 0.5 the codec is kept, 0 reads as the
    // original resolution, and the bitrate falls back to 0. "HEVC" is refused because case counts,
    // and true is not taken as a number.
    const Case cases[] = {
        {{}, {}, {}, {Codec::h264, Resolution::p1080, 0}},
        {QStringLiteral("hevc"), 720, 8.0, {Codec::hevc, Resolution::p720, 8}},
        {QStringLiteral("HEVC"), 1440, 3.0, {Codec::h264, Resolution::p1080, 0}},
        {QStringLiteral("hevc"), 0, 0.5, {Codec::hevc, Resolution::original, 0}},
        {42, QStringLiteral("many"), QStringLiteral("fast"), {Codec::h264, Resolution::p1080, 0}},
        {true, true, true, {Codec::h264, Resolution::p1080, 0}},
        {QStringLiteral("h264"), 480, 20, {Codec::h264, Resolution::p480, 20}},
    };
    for (const Case& c : cases) {
        // Removes the keys of the previous case, which would otherwise stand in for the ones this
        // case leaves out.
        defaults.clear();
        if (c.codec.isValid())
            defaults.setValue(QStringLiteral("videoCompressCodec"), c.codec);
        if (c.resolution.isValid())
            defaults.setValue(QStringLiteral("videoCompressResolution"), c.resolution);
        if (c.bitrate.isValid())
            defaults.setValue(QStringLiteral("videoCompressBitrateMbps"), c.bitrate);
        EXPECT_EQ(Model::loadSettings(defaults), c.expected) << c.codec.toString().toStdString() << " "
                                                             << c.resolution.toString().toStdString();
    }

    // Any change writes all three keys, and a new model starts from them.
    defaults.clear();
    {
        // The inner scope destroys this model before the store is read, so the values checked
        // below come from the settings alone.
        Model model(paths({"a.mp4"}), defaults, nullptr, [](auto&&...) -> Outcome { return cancelledError(); });
        model.setSettings({Codec::hevc, Resolution::p720, 12});
    }
    // The codec is stored as lower-case text and the resolution as its plain number, the same
    // forms loadSettings accepts above.
    EXPECT_EQ(defaults.value(QStringLiteral("videoCompressCodec")).toString(), QStringLiteral("hevc"));
    EXPECT_EQ(defaults.value(QStringLiteral("videoCompressResolution")).toInt(), 720);
    EXPECT_EQ(defaults.value(QStringLiteral("videoCompressBitrateMbps")).toDouble(), 12.0);
    Model next(paths({"a.mp4"}), defaults, nullptr, [](auto&&...) -> Outcome { return cancelledError(); });
    EXPECT_EQ(next.settings(), (Settings{Codec::hevc, Resolution::p720, 12}));
}
