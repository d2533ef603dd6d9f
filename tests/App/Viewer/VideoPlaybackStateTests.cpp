/*
 * Drives the playback state against a fake player, whose answers arrive when the test asks for
 * them. A test calls load, lets the fake answer loaded or unplayable, and then checks both what
 * the state reports and what reached the player, such as seeks, speed, turns and loop. Turns and
 * the last output belong to the current file and go with it, while an export is tied to its source
 * path and outlives a step to another clip. Trimming is a mode that beginTrimming opens and that
 * confirming, cancelling or loading another file closes.
 */
#include "App/Viewer/VideoPlaybackState.h"
#include "App/Viewer/FakeMediaPlayer.h"
#include "App/Viewer/TimelineKeys.h"
#include "App/Viewer/ViewerTexts.h"

#include <QSignalSpy>

#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

const QString clipA = QStringLiteral("/videos/a.mp4");
const QString clipB = QStringLiteral("/videos/b.mov");

struct Fixture {
    // Not owned: the state receives the unique_ptr, and this points at the player made last. It is
    // declared before state because members are initialised in order; the other way round, its own
    // initialiser could wipe a pointer the factory had already written.
    FakeMediaPlayer* player = nullptr;
    VideoPlaybackState state{[this] {
        auto made = std::make_unique<FakeMediaPlayer>();
        player = made.get();
        return made;
    }};

    // Loads `path` and lets the player answer that it plays.
    void loadReady(const QString& path)
    {
        // load only starts the loading. The state is not ready until the player has answered, so
        // tests about that gap call load alone.
        state.load(path);
        player->answerLoaded();
    }
};

} // namespace

TEST(VideoPlaybackState, LoadingTheSameFileKeepsPositionRateTurnsAndOutput)
{
    Fixture f;
    f.loadReady(clipA);
    f.state.setRate(1.5f);
    f.state.applyTurns(1);
    f.state.setLastOutput(QStringLiteral("/videos/a-旋转.mp4"));
    f.player->moveTo(4.2);

    // The path is already the current one, so this must not reach the player. The loads list stays
    // at one entry, and with no reload nothing has a reason to be reset.
    f.state.load(clipA);

    EXPECT_EQ(f.player->loads, QStringList{clipA});
    EXPECT_DOUBLE_EQ(f.player->position(), 4.2);
    EXPECT_EQ(f.state.rate(), 1.5f);
    EXPECT_EQ(f.state.quarterTurns(), 1);
    EXPECT_EQ(f.state.lastOutput(), QStringLiteral("/videos/a-旋转.mp4"));
}

TEST(VideoPlaybackState, AnotherFileResetsItsValuesButKeepsTheRateAndAnotherFilesExport)
{
    Fixture f;
    f.loadReady(clipA);
    f.state.setRate(2.0f);
    f.state.applyTurns(3);
    f.state.setLastOutput(QStringLiteral("/videos/a 截帧 00-01-000.jpg"));
    f.state.beginExport(clipA);
    ASSERT_TRUE(f.state.isExportingCurrent());

    f.state.load(clipB);

    EXPECT_EQ(f.player->loads, (QStringList{clipA, clipB}));
    EXPECT_TRUE(f.state.hasPlayer());
    // The player has been given the new file but has not answered yet, so hasPlayer is already
    // true while isReady is still false.
    EXPECT_FALSE(f.state.isReady());
    EXPECT_EQ(f.state.quarterTurns(), 0);
    EXPECT_FALSE(f.state.lastOutput());
    EXPECT_EQ(f.state.rate(), 2.0f);
    // Keeping the number in the state is not enough: the player has to run the new clip at the
    // kept speed as well.
    EXPECT_DOUBLE_EQ(f.player->speed(), 2.0);
    // The export goes on for the first clip. isExportingCurrent depends on the path now loaded, so
    // it turns false without the export having ended.
    EXPECT_EQ(f.state.exportingPath(), clipA);
    EXPECT_FALSE(f.state.isExportingCurrent());

    // Loading no file unloads the player and leaves no current path.
    f.state.load(std::nullopt);
    EXPECT_FALSE(f.state.hasPlayer());
    EXPECT_EQ(f.player->unloads, 1);
    EXPECT_FALSE(f.state.currentPath());
}

TEST(VideoPlaybackState, AnUnplayableFileLeavesNoPlayerAndTheNextLoadClearsTheFailure)
{
    Fixture f;
    f.state.load(clipA);
    f.player->answerUnplayable();
    // hasPlayer tells whether there is something to play, not whether a player object exists. The
    // fake is still there, and a later load can use it again.
    EXPECT_FALSE(f.state.hasPlayer());
    EXPECT_TRUE(f.state.loadFailed());
    EXPECT_TRUE(f.player->isPaused());

    // Without a player nothing plays, turns or trims.
    f.state.togglePlayPause();
    f.state.applyTurns(1);
    EXPECT_TRUE(f.player->isPaused());
    EXPECT_EQ(f.state.quarterTurns(), 0);
    EXPECT_FALSE(f.state.beginTrimming([](auto) {}));

    f.state.load(clipB);
    EXPECT_FALSE(f.state.loadFailed());
    EXPECT_TRUE(f.state.hasPlayer());
}

// A player whose library did not open plays nothing and says why; the
// next video, or the same one after the viewer left it, takes a new player
// (which tries the library again), while a player that only failed one
// file is kept.
TEST(VideoPlaybackState, APlayerWithoutItsLibraryIsReplacedAtTheNextVideo)
{
    struct Case {
        const char* what;
        QString reason;
        std::vector<std::optional<QString>> next; // loaded after the failure
        // True when the next load must call the factory again instead of using the player that
        // failed.
        bool replaced;
    };
    // The reason decides. With a text in it the player itself is of no use and is replaced at the
    // next video; an empty one means that only this file failed, and the player stays.
    const Case cases[] = {
        {"the library did not open, another clip", QStringLiteral("libmpv.so.2 not opened"), {clipB}, true},
        {"the library did not open, the viewer left and came back", QStringLiteral("libmpv.so.2 not opened"),
         {std::nullopt, clipA}, true},
        {"only the file failed", QString(), {clipB}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counts the factory calls, which Fixture does not do, so this test brings its own
        // factory.
        int made = 0;
        FakeMediaPlayer* player = nullptr;
        VideoPlaybackState state([&] {
            ++made;
            auto fresh = std::make_unique<FakeMediaPlayer>();
            player = fresh.get();
            return fresh;
        });
        state.load(clipA);
        // Set before the answer, so that the reason is in place by the time the state hears of the
        // failure.
        player->reason = c.reason;
        player->answerUnplayable();
        ASSERT_TRUE(state.loadFailed());
        EXPECT_EQ(state.unavailableReason(), c.reason);
        FakeMediaPlayer* failed = player;
        for (const std::optional<QString>& path : c.next)
            state.load(path);
        // In the second case two loads follow the failure, of nothing and then of the first clip.
        // The count must still be 2, so leaving and coming back costs one new player, not two.
        EXPECT_EQ(made, c.replaced ? 2 : 1);
        EXPECT_EQ(state.mediaPlayer(), player);
        EXPECT_TRUE(state.hasPlayer());
        EXPECT_FALSE(state.loadFailed());
        // The last entry of next is dereferenced here, so a new case must end with a path and not
        // with nullopt.
        EXPECT_EQ(player->loads.last(), *c.next.back());
        // The one let go answers nothing more into the state.
        if (c.replaced) {
            failed->answerLoaded();
            EXPECT_FALSE(state.isReady());
        }
        player->answerLoaded();
        EXPECT_TRUE(state.isReady());
        EXPECT_TRUE(state.unavailableReason().isEmpty());
    }
}

TEST(VideoPlaybackState, PlayPauseRestartsOnlyFromTheEnd)
{
    struct Case {
        const char* name;
        bool playing;
        double at;
        bool atEnd;
        bool expectPaused;
        // The exact seeks expected from the one press. An empty list means that the player must
        // not be sent anywhere.
        QList<double> expectSeeks;
    };
    // The fake's clip is 10 seconds long. In the last row the position of 9.96 is short of that,
    // yet atEnd says that the player has stopped there, so play must still go back to 0. Comparing
    // the position with the length alone would miss it.
    const Case cases[] = {
        {"playing pauses", true, 3, false, true, {}},
        {"paused in the middle plays on", false, 3, false, false, {}},
        {"paused at the length starts over", false, 10, false, false, {0}},
        {"stopped on the last frame starts over", false, 9.96, true, false, {0}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.loadReady(clipA);
        f.player->moveTo(c.at, c.playing);
        f.player->atEnd = c.atEnd;
        f.state.togglePlayPause();
        EXPECT_EQ(f.player->isPaused(), c.expectPaused) << c.name;
        EXPECT_EQ(f.player->seeks, c.expectSeeks) << c.name;
    }
}

TEST(VideoPlaybackState, ARateChosenWhilePausedWaitsForPlay)
{
    Fixture f;
    f.loadReady(clipA);
    f.player->moveTo(2, false);
    QSignalSpy changed(&f.state, &VideoPlaybackState::changed);

    f.state.setRate(2.0f);
    EXPECT_TRUE(f.player->isPaused());
    EXPECT_DOUBLE_EQ(f.player->speed(), 2.0);
    // Only the choice counts as a change. Asking for the same rate again, just below, must not
    // signal a second time.
    EXPECT_EQ(changed.count(), 1);
    f.state.setRate(2.0f);
    EXPECT_EQ(changed.count(), 1);
    // Nothing that is not a speed.
    f.state.setRate(0.0f);
    // NaN fails every ordered comparison. A guard that refuses rate <= 0 would let it through,
    // while one that demands rate > 0 stops both zero and NaN.
    f.state.setRate(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(f.state.rate(), 2.0f);
}

TEST(VideoPlaybackState, TurnsGoRoundAndAreRefusedWhileTrimmingOrWhenUnchanged)
{
    Fixture f;
    f.loadReady(clipA);
    // applyTurns takes the count wanted, not a step, so each press works out the next one: 1, 2, 3
    // and then 0. The fourth press is a real change from 3 to 0 and reaches the player like the
    // others, which makes four calls.
    for (int press = 1; press <= 4; ++press)
        f.state.applyTurns((f.state.quarterTurns() + 1) % 4);
    EXPECT_EQ(f.state.quarterTurns(), 0);
    EXPECT_EQ(f.player->turns(), 0);
    EXPECT_EQ(f.player->setTurnsCalls, 4);

    // The count is 0 already, so the request must stop in the state and not reach the player.
    f.state.applyTurns(0);
    EXPECT_EQ(f.player->setTurnsCalls, 4);

    ASSERT_TRUE(f.state.beginTrimming([](auto) {}));
    f.state.applyTurns(1);
    EXPECT_EQ(f.state.quarterTurns(), 0);
    EXPECT_EQ(f.player->setTurnsCalls, 4);
}

TEST(VideoPlaybackState, ATurnDuringLoadingShowsOnceLoaded)
{
    Fixture f;
    f.state.load(clipA);
    // Both calls ask for the count 1, so the second adds nothing. The state shows the turn at
    // once, while the player gets it in a single call after it has answered that the file is
    // loaded.
    f.state.applyTurns(1);
    f.state.applyTurns(1);
    EXPECT_EQ(f.state.quarterTurns(), 1);

    f.player->answerLoaded();
    EXPECT_EQ(f.state.quarterTurns(), 1);
    EXPECT_EQ(f.player->turns(), 1);
    EXPECT_EQ(f.player->setTurnsCalls, 1);
}

TEST(VideoPlaybackState, ARefusedTurnLeavesTheCountAtWhatIsShown)
{
    {
        Fixture f;
        f.loadReady(clipA);
        f.state.applyTurns(1);
        // The fake now turns down the count 2. The state has to stay at 1, which the picture still
        // shows; otherwise a later save would go by a turn nobody saw.
        f.player->refusedTurns = 2;
        f.state.applyTurns(2);
        EXPECT_EQ(f.state.quarterTurns(), 1);
    }
    {
        // Asked for while loading, refused when the file was read.
        Fixture f;
        f.state.load(clipA);
        f.state.applyTurns(3);
        // With true the fake refuses the waiting turn while it reports the file as loaded. The
        // count must drop from the 3 asked for to 0, the picture as it is.
        f.player->answerLoaded(true);
        EXPECT_EQ(f.state.quarterTurns(), 0);
    }
}

TEST(VideoPlaybackState, TrimmingReportsTheRangeOnConfirmAndNothingOnCancel)
{
    Fixture f;
    f.loadReady(clipA);
    std::vector<std::optional<VideoPlaybackState::TimeRange>> reports;
    auto record = [&](std::optional<VideoPlaybackState::TimeRange> range) { reports.push_back(range); };

    ASSERT_TRUE(f.state.beginTrimming(record));
    // A second start is refused while a trimming is open, and its callback is not taken on: the
    // confirm below reports once, not twice.
    EXPECT_FALSE(f.state.beginTrimming(record));
    // Trimming opens on the whole clip, from 0 to the length of 10 that the fake gives.
    EXPECT_EQ(f.state.trimRange(), (VideoPlaybackState::TimeRange{0, 10}));
    f.state.setTrimStart(2);
    f.state.setTrimEnd(6);
    // The player gets the range as its loop. Leaving the mode must take the loop away again, or
    // normal playback would stay caught in the old range.
    EXPECT_EQ(f.player->loop, (std::pair{2.0, 6.0}));
    f.state.confirmTrimming();
    EXPECT_FALSE(f.state.isTrimming());
    EXPECT_FALSE(f.player->loop);

    ASSERT_TRUE(f.state.beginTrimming(record));
    f.state.cancelTrimming();
    // No trimming is open any more, so this call must not report. The reports end at two: the
    // confirmed range, and one nullopt for the first cancel.
    f.state.cancelTrimming();

    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], (VideoPlaybackState::TimeRange{2, 6}));
    EXPECT_FALSE(reports[1]);
}

TEST(VideoPlaybackState, TheTrimmingRangeKeepsAFrameAndStaysInsideTheVideo)
{
    Fixture f;
    f.loadReady(clipA);
    ASSERT_TRUE(f.state.beginTrimming([](auto) {}));
    const double frame = f.player->frame;

    // Ends pushed past each other stop a frame apart.
    f.state.setTrimStart(20);
    EXPECT_DOUBLE_EQ(f.state.trimRange().start, 10 - frame);
    // The end is held against the start where it now lies. With the start at 10 - frame, the
    // lowest end is 10, so -5 leaves it there.
    f.state.setTrimEnd(-5);
    EXPECT_DOUBLE_EQ(f.state.trimRange().end, 10);
    // The start goes back first, which gives the end room: asked for 0, it now stops at one frame.
    f.state.setTrimStart(-1);
    f.state.setTrimEnd(0);
    EXPECT_DOUBLE_EQ(f.state.trimRange().start, 0);
    EXPECT_DOUBLE_EQ(f.state.trimRange().end, frame);

    // Arrow keys move the active end by frames.
    f.state.setActiveTrimHandle(VideoPlaybackState::TrimHandle::end);
    // The end lies at one frame, so ten frames more put it at 11 * frame.
    f.state.nudgeTrimHandle(10);
    EXPECT_NEAR(f.state.trimRange().end, 11 * frame, 1e-9);
    f.state.setActiveTrimHandle(VideoPlaybackState::TrimHandle::start);
    f.state.nudgeTrimHandle(-3);
    EXPECT_DOUBLE_EQ(f.state.trimRange().start, 0);
    // Thirty frames on from 0 would pass the end at 11 * frame, so the start stops one frame
    // before it, at 10 * frame.
    f.state.nudgeTrimHandle(30);
    EXPECT_NEAR(f.state.trimRange().start, 10 * frame, 1e-9);
    // The picture shows the end that moved, paused.
    EXPECT_TRUE(f.player->isPaused());
    EXPECT_NEAR(f.player->position(), 10 * frame, 1e-9);
}

// The trim handles take the seek bar's keys: on a minute of 25 frames a
// second an arrow moves the active end a frame, Shift+arrow a second, Page
// Up and Page Down ten seconds, Home and End to the clip's ends; neither
// end ever passes the other, nor leaves the clip.
TEST(VideoPlaybackState, TrimKeysMoveTheActiveEndByAFrameASecondTenSecondsOrToTheEnds)
{
    Fixture f;
    f.loadReady(clipA);
    // Length and frame are changed before trimming begins, because the range opens on the length
    // the player gives at that moment.
    f.player->length = 60;
    f.player->frame = 0.04;
    ASSERT_TRUE(f.state.beginTrimming([](auto) {}));
    using H = VideoPlaybackState::TrimHandle;
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier;
    // The rows run in order on one state, each starting where the one before stopped, so none can
    // be moved or dropped alone. The first three take the start from 0 to 0.04, then 1.04, then
    // 11.04. The numbers are the whole range after the press, which also shows that the other end
    // did not move.
    const struct {
        const char* name;
        H handle;
        int key;
        Qt::KeyboardModifiers modifiers;
        double start, end;
    } presses[] = {
        {"start: Right, a frame", H::start, Qt::Key_Right, none, 0.04, 60},
        {"start: Shift+Right, a second", H::start, Qt::Key_Right, shift, 1.04, 60},
        {"start: Page Up, ten seconds", H::start, Qt::Key_PageUp, none, 11.04, 60},
        {"start: Shift+Left", H::start, Qt::Key_Left, shift, 10.04, 60},
        {"start: Left", H::start, Qt::Key_Left, none, 10.0, 60},
        {"start: Page Down", H::start, Qt::Key_PageDown, none, 0, 60},
        {"start: Page Down at the start stays", H::start, Qt::Key_PageDown, none, 0, 60},
        {"start: Left at the start stays", H::start, Qt::Key_Left, none, 0, 60},
        {"start: End stops a frame before the end", H::start, Qt::Key_End, none, 59.96, 60},
        {"start: Page Up stays there", H::start, Qt::Key_PageUp, none, 59.96, 60},
        {"start: Home", H::start, Qt::Key_Home, none, 0, 60},
        {"end: Left, a frame", H::end, Qt::Key_Left, none, 0, 59.96},
        {"end: Shift+Left, a second", H::end, Qt::Key_Left, shift, 0, 58.96},
        {"end: Page Down, ten seconds", H::end, Qt::Key_PageDown, none, 0, 48.96},
        {"end: Page Up", H::end, Qt::Key_PageUp, none, 0, 58.96},
        {"end: Page Up past the end stops there", H::end, Qt::Key_PageUp, none, 0, 60},
        {"end: Shift+Right at the end stays", H::end, Qt::Key_Right, shift, 0, 60},
        {"end: Home stops a frame after the start", H::end, Qt::Key_Home, none, 0, 0.04},
        {"end: End", H::end, Qt::Key_End, none, 0, 60},
        // 0:10 to 0:40 in four keys.
        {"start: Page Up to 0:10", H::start, Qt::Key_PageUp, none, 10, 60},
        {"end: Page Down to 0:50", H::end, Qt::Key_PageDown, none, 10, 50},
        {"end: Page Down to 0:40", H::end, Qt::Key_PageDown, none, 10, 40},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.name);
        f.state.setActiveTrimHandle(p.handle);
        // The key first becomes a Step, which knows nothing of the clip. stepTrimHandle then
        // applies it to the active end and holds it inside the limits.
        const std::optional<TimelineKeys::Step> step = TimelineKeys::decide(p.key, p.modifiers);
        ASSERT_TRUE(step);
        f.state.stepTrimHandle(*step);
        EXPECT_NEAR(f.state.trimRange().start, p.start, 1e-9);
        EXPECT_NEAR(f.state.trimRange().end, p.end, 1e-9);
        // The same end stays active even when a limit stopped it, so further presses go on moving
        // it.
        EXPECT_EQ(f.state.activeTrimHandle(), p.handle);
        // The picture shows the end that moved: its first or its last frame.
        EXPECT_NEAR(f.player->position(), p.handle == H::start ? p.start : p.end - 0.04, 1e-9);
    }
    EXPECT_EQ(ViewerTexts::trimRange(f.state.trimRange().start, f.state.trimRange().end),
              QStringLiteral("0:10.00 – 0:40.00"));

    // Every key on either end, from a range at its shortest in the middle
    // and at either end of the clip: never inside out, never outside.
    for (const VideoPlaybackState::TimeRange from : {VideoPlaybackState::TimeRange{30, 30.04},
                                                     VideoPlaybackState::TimeRange{0, 0.04},
                                                     VideoPlaybackState::TimeRange{59.96, 60}}) {
        for (const H handle : {H::start, H::end}) {
            for (const int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home,
                                  Qt::Key_End}) {
                for (const Qt::KeyboardModifiers modifiers : {none, shift}) {
                    // The order of these three calls matters, as each end is held against the
                    // other. Were the start still at 59.96 from the round before, an end of 0.04
                    // would be pushed to 60. With the start at 0 the end can go to its place, and
                    // then the start to its own.
                    f.state.setTrimStart(0);
                    f.state.setTrimEnd(from.end);
                    f.state.setTrimStart(from.start);
                    f.state.setActiveTrimHandle(handle);
                    // The answer of decide is dereferenced unchecked, so a key added to the list
                    // must be one that it turns into a step.
                    f.state.stepTrimHandle(*TimelineKeys::decide(key, modifiers));
                    const VideoPlaybackState::TimeRange r = f.state.trimRange();
                    // The small allowance is for rounding: 0.04 has no exact binary form, so a
                    // difference such as 60 - 59.96 may come out a hair below it.
                    EXPECT_GE(r.end - r.start, 0.04 - 1e-9)
                        << from.start << "–" << from.end << " key " << key << " on the " << int(handle);
                    EXPECT_GE(r.start, 0);
                    EXPECT_LE(r.end, 60);
                }
            }
        }
    }
}

// The time reads the clip's length on its last frame however it got there:
// played to the end (the last frame starts a frame before it), sent to the
// end, or stopped there by the player; a frame before it still reads as
// where it is, and a position past a length read too early is kept.
TEST(VideoPlaybackState, TheLastFrameShowsTheWholeLength)
{
    Fixture f;
    // With nothing loaded the time must still have a value, since a view may ask for it at any
    // moment.
    EXPECT_EQ(f.state.shownPosition(), 0);
    f.loadReady(clipA);
    // With these numbers the last frame covers 4.96 to 5. At 4.92 a whole frame is still to come,
    // so that position is shown as it is.
    f.player->length = 5;
    f.player->frame = 0.04;
    const struct {
        const char* name;
        double at;
        bool atEnd;
        double shown;
    } cases[] = {
        {"played to the last frame", 4.96, true, 5},
        {"on the last frame, not yet stopped", 4.96, false, 5},
        {"sent to the end", 5, false, 5},
        {"stopped early by the player", 4.5, true, 5},
        {"a frame before the last", 4.92, false, 4.92},
        {"the middle", 2.5, false, 2.5},
        {"past a length read too early", 5.8, false, 5.8},
    };
    for (const auto& c : cases) {
        f.player->moveTo(c.at, false);
        f.player->atEnd = c.atEnd;
        EXPECT_DOUBLE_EQ(f.state.shownPosition(), c.shown) << c.name;
    }
    // atEnd is still false from the last row, so the position alone has to give the full length.
    // Cut to whole seconds, 4.96 itself would read 0:04.
    f.player->moveTo(4.96, false);
    EXPECT_EQ(ViewerTexts::playbackTimes(f.state.shownPosition(), 5), QStringLiteral("0:05 / 0:05"));
}

TEST(VideoPlaybackState, PlaybackStaysInsideTheTrimmingRange)
{
    Fixture f;
    f.loadReady(clipA);
    ASSERT_TRUE(f.state.beginTrimming([](auto) {}));
    f.state.setTrimStart(2);
    f.state.setTrimEnd(5);

    // Play from the end of the range starts at its start.
    f.player->moveTo(5, false);
    // Moving the trim handles moves the picture as well, so the list is emptied to hold just the
    // seeks that the next press makes.
    f.player->seeks.clear();
    f.state.togglePlayPause();
    // Within a trimming the range stands in for the clip: 5 counts as the end although the video
    // runs to 10, and play starts again at 2, not at 0.
    EXPECT_EQ(f.player->seeks, QList<double>{2});

    // A seek outside while playing comes back.
    f.player->seeks.clear();
    f.player->moveTo(8);
    // 8 lies outside the range of 2 to 5, so the state answers the player's new position with a
    // seek to the start. The 3 below lies inside and is left alone.
    EXPECT_EQ(f.player->seeks, QList<double>{2});
    f.player->seeks.clear();
    f.player->moveTo(3);
    EXPECT_TRUE(f.player->seeks.isEmpty());
}

TEST(VideoPlaybackState, LoadingAnotherFileDropsAnOpenTrimmingWithoutReporting)
{
    Fixture f;
    f.loadReady(clipA);
    int reports = 0;
    // Counts calls with a range and calls with nullopt alike, so the zero at the end rules out a
    // report of a cancel too.
    ASSERT_TRUE(f.state.beginTrimming([&](auto) { ++reports; }));
    f.state.load(clipB);
    EXPECT_FALSE(f.state.isTrimming());
    EXPECT_FALSE(f.player->loop);
    f.player->answerLoaded();
    // The load has already closed the trimming, so this confirm finds nothing open. Reporting here
    // would apply a range chosen on the first clip to the second.
    f.state.confirmTrimming();
    EXPECT_EQ(reports, 0);

    // A video whose length is not known yet cannot be trimmed.
    f.player->length = 0;
    EXPECT_FALSE(f.state.beginTrimming([&](auto) { ++reports; }));
}

TEST(VideoPlaybackState, ExportBookkeepingFollowsItsSourceAcrossSteps)
{
    Fixture f;
    f.loadReady(clipA);
    f.state.beginExport(clipA);
    EXPECT_TRUE(f.state.isExportingCurrent());
    // A running export starts with a progress of 0, whereas without an export there is no progress
    // at all. The optional keeps the two apart.
    EXPECT_EQ(f.state.exportProgress(), 0.0f);

    f.loadReady(clipB);
    EXPECT_FALSE(f.state.isExportingCurrent());
    // Progress counts by its source path, not by the clip on show: 0.5 for the first clip is taken
    // while the second is loaded, and 0.9 for the second is dropped because that is not the file
    // being exported.
    f.state.updateExport(clipA, 0.5f);
    f.state.updateExport(clipB, 0.9f);
    EXPECT_EQ(f.state.exportProgress(), 0.5f);
    // Ending by the wrong path must leave the running export untouched, as a late message about
    // another file may otherwise clear it.
    f.state.endExport(clipB);
    EXPECT_EQ(f.state.exportingPath(), clipA);

    f.loadReady(clipA);
    EXPECT_TRUE(f.state.isExportingCurrent());
    f.state.endExport(clipA);
    EXPECT_FALSE(f.state.isExportingCurrent());
    EXPECT_FALSE(f.state.exportProgress());
    EXPECT_FALSE(f.state.exportingPath());
}
