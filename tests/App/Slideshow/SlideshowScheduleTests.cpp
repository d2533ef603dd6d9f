/*
 * Runs a SlideshowSchedule against simulated time and checks which picture is shown when, then
 * checks the key table of SlideshowKeyMap. The schedule answers each call with a list of actions;
 * Show carries them out in apply(), and runUntil() feeds the timer and decode events that follow
 * back into the schedule, which gives the next actions. The schedule reads its clock from
 * Show::now, so thirty seconds of show pass without waiting. Two tests call the schedule directly
 * with a clock fixed at 0, because there the returned actions are all that matters.
 */
#include "App/Slideshow/SlideshowSchedule.h"
#include "App/Slideshow/SlideshowKeyMap.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using Kind = SlideshowSchedule::Action::Kind;
using Hint = SlideshowSchedule::Hint;

// The controller's side, simulated: decodes take `decodeMs` from their
// request (a prefetched one is not started again), the one-shot timer, and
// the pictures as they reach the screen.
struct Show {
    // The first decode is requested here, at time 0. A test can still fill `missing` afterwards,
    // because that set is looked at when a decode ends, not when it is requested.
    explicit Show(int count, qint64 decodeMs, qint64 intervalMs = 1000, int startIndex = 0)
        : decodeMs(decodeMs)
    {
        for (int i = 0; i < count; ++i)
            paths << QStringLiteral("/p/%1.jpg").arg(i);
        apply(schedule.start(paths, startIndex, intervalMs));
    }

    void apply(const SlideshowSchedule::Actions& actions)
    {
        for (const auto& a : actions) {
            switch (a.kind) {
            case Kind::decode:
                begin(a.index);
                // A newer request replaces the older one, so an overtaken decode is not delivered.
                // The generation is kept to be handed back with the result.
                waiting = {a.generation, a.index};
                break;
            case Kind::prefetch:
                begin(a.index);
                break;
            case Kind::show:
                shows.push_back({now, a.index, a.ok});
                break;
            case Kind::armTimer:
                // The action carries a delay, while timerAt is a point in time. Arming again
                // replaces the earlier timer.
                timerAt = now + a.milliseconds;
                break;
            case Kind::stopTimer:
                timerAt.reset();
                break;
            case Kind::hint:
                hints.push_back({a.hint, a.autoHide});
                break;
            case Kind::finish:
                finished.push_back(a.path);
                break;
            }
        }
    }

    // Entries are keyed by path because an index shifts when a missing file is dropped. The first
    // request sets the finish time and later ones keep it: with decodeMs 1500, a prefetch at 0 and
    // a decode at 1000 both end at 1500. Entries stay, so a picture is ready at once on the next
    // round.
    void begin(int index)
    {
        const QString& path = schedule.paths()[index];
        if (!readyAt.contains(path))
            readyAt[path] = now + decodeMs;
    }

    // Runs timer and decode events up to `until`.
    void runUntil(qint64 until)
    {
        for (;;) {
            std::optional<qint64> decodeAt;
            // A prefetch may have ended long ago; std::max keeps its delivery from moving the
            // clock backwards.
            if (waiting && schedule.phase() == SlideshowSchedule::Phase::waiting)
                decodeAt = std::max(now, readyAt.at(schedule.paths()[waiting->second]));
            // One past `until` stands for "no event", so an event exactly at `until` still runs.
            qint64 next = until + 1;
            if (decodeAt)
                next = std::min(next, *decodeAt);
            if (timerAt)
                next = std::min(next, *timerAt);
            if (next > until)
                break;
            now = next;
            // When both fall at the same time the decode goes first, and the timer is looked at
            // again on the next pass.
            if (decodeAt && *decodeAt == now) {
                const auto [generation, index] = *waiting;
                // Cleared before apply(), which may store the next request here; clearing
                // afterwards would lose it.
                waiting.reset();
                const QString path = schedule.paths()[index];
                if (missing.contains(path))
                    apply(schedule.fileMissing(generation));
                else
                    apply(schedule.imageReady(generation, true));
            } else {
                // Reset before apply() for the same reason: the actions may arm the timer anew.
                timerAt.reset();
                apply(schedule.timerFired());
            }
        }
        // Time moves on even when nothing happened, so keys applied next count from `until`.
        now = until;
    }

    struct Shown {
        qint64 at;
        int index;
        bool ok;
    };
    qint64 decodeMs;
    qint64 now = 0;
    // The lambda holds `this`, so a copied Show would read the clock of the original.
    SlideshowSchedule schedule{[this] { return now; }};
    // The list as given to start(). The schedule's own paths() gets shorter when files turn out
    // missing.
    QStringList paths;
    std::map<QString, qint64> readyAt;
    std::set<QString> missing;
    std::optional<std::pair<quint64, int>> waiting;
    std::optional<qint64> timerAt;
    std::vector<Shown> shows;
    std::vector<std::pair<Hint, bool>> hints;
    std::vector<QString> finished;
};

} // namespace

// Decodes slower than the interval: every image still shows, in order, each
// for at least a full interval, and the screen is never left waiting for a
// decode that a newer step overtook.
TEST(SlideshowSchedule, SlowDecodesShowEveryImageForAFullInterval)
{
    Show s(10, 1500, 1000);
    s.runUntil(30000);
    // Even at 1500 ms for each picture, 30000 ms has room for 20, so 15 leaves some slack.
    ASSERT_GE(s.shows.size(), 15u);
    for (size_t i = 0; i < s.shows.size(); ++i) {
        EXPECT_EQ(s.shows[i].index, int(i % 10)) << i;
        if (i > 0) {
            const qint64 held = s.shows[i].at - s.shows[i - 1].at;
            EXPECT_GE(held, 1000) << i;
            EXPECT_LE(held, 1500) << i; // the next decode started while this one showed
        }
    }
}

// Decoded ahead: the step shows at once, exactly one interval apart.
TEST(SlideshowSchedule, PrefetchedImagesShowOnTime)
{
    Show s(5, 200, 1000);
    // The first picture comes at 200 and six more follow at 1200 to 6200, the last one exactly on
    // the limit: seven in all.
    s.runUntil(200 + 6 * 1000);
    ASSERT_EQ(s.shows.size(), 7u);
    for (size_t i = 1; i < s.shows.size(); ++i)
        EXPECT_EQ(s.shows[i].at - s.shows[i - 1].at, 1000);
    EXPECT_EQ(s.shows[5].index, 0); // looped round
}

TEST(SlideshowSchedule, StepsWrapBothWays)
{
    Show s(3, 0, 1000);
    s.runUntil(0);
    // With three files, index 0 goes back to 2, then forward to 0 and 1.
    s.apply(s.schedule.step(-1));
    EXPECT_EQ(s.schedule.index(), 2);
    s.apply(s.schedule.step(1));
    s.apply(s.schedule.step(1));
    EXPECT_EQ(s.schedule.index(), 1);

    Show late(4, 0, 1000, 99); // a start beyond the list begins at the last
    EXPECT_EQ(late.schedule.index(), 3);
}

TEST(SlideshowSchedule, PauseHoldsAndResumingWaitsAFullInterval)
{
    Show s(4, 0, 1000);
    // The picture came at 0 with its timer due at 1000, so the pause falls in the middle of its
    // turn.
    s.runUntil(500);
    s.apply(s.schedule.togglePause());
    EXPECT_FALSE(s.timerAt);
    ASSERT_EQ(s.hints.back(), std::make_pair(Hint::paused, false)); // the pause hint stays
    s.runUntil(10000);
    EXPECT_EQ(s.shows.size(), 1u);

    // Stepping while paused shows the file but arms no timer.
    s.apply(s.schedule.step(1));
    s.runUntil(20000);
    EXPECT_EQ(s.shows.size(), 2u);
    EXPECT_FALSE(s.timerAt);

    s.apply(s.schedule.togglePause());
    EXPECT_EQ(s.hints.back(), std::make_pair(Hint::resumed, true));
    ASSERT_TRUE(s.timerAt);
    // 20000 plus a whole interval, not the 500 ms that were left when the pause began.
    EXPECT_EQ(*s.timerAt, 21000);
    s.runUntil(21000);
    EXPECT_EQ(s.shows.back().index, 2);
    EXPECT_EQ(s.shows.back().at, 21000);
}

TEST(SlideshowSchedule, OneFileHasNoTimer)
{
    Show s(1, 10, 1000);
    s.runUntil(100);
    EXPECT_EQ(s.shows.size(), 1u);
    EXPECT_FALSE(s.timerAt);
    // With one file a step leads back to the same file, which is shown again.
    s.apply(s.schedule.step(1));
    s.runUntil(5000);
    ASSERT_EQ(s.shows.size(), 2u);
    EXPECT_EQ(s.shows.back().index, 0);
    EXPECT_FALSE(s.timerAt);
}

// A file deleted during the show is dropped and the next taken at once; with
// none left the show ends cleanly.
TEST(SlideshowSchedule, MissingFilesAreSkippedAndAllMissingFinishes)
{
    Show s(4, 100, 1000);
    s.missing = {QStringLiteral("/p/1.jpg")};
    // The first picture shows at 100 and the timer fires at 1100. File 1 is then found missing and
    // file 2 is ready by 1200, well before another turn could end.
    s.runUntil(100 + 1000 + 200);
    ASSERT_EQ(s.shows.size(), 2u);
    // Compared by path, because dropping file 1 moves file 2 to index 1.
    EXPECT_EQ(s.schedule.currentPath(), QStringLiteral("/p/2.jpg"));
    EXPECT_EQ(s.schedule.paths().size(), 3);
    EXPECT_TRUE(s.finished.empty());

    Show gone(3, 100, 1000);
    gone.missing = {QStringLiteral("/p/0.jpg"), QStringLiteral("/p/1.jpg"), QStringLiteral("/p/2.jpg")};
    gone.runUntil(5000);
    EXPECT_TRUE(gone.shows.empty());
    ASSERT_EQ(gone.finished.size(), 1u);
    // With the list used up there is no current file left to name.
    EXPECT_TRUE(gone.finished[0].isEmpty());
    EXPECT_EQ(gone.schedule.phase(), SlideshowSchedule::Phase::finished);
}

// An undecodable file keeps its black turn.
TEST(SlideshowSchedule, AnUndecodableFileShowsBlackForItsTurn)
{
    SlideshowSchedule schedule([] { return 0; });
    schedule.start({QStringLiteral("/a"), QStringLiteral("/b")}, 0, 1000);
    const auto actions = schedule.imageReady(schedule.generation(), false);
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions[0].kind, Kind::show);
    EXPECT_FALSE(actions[0].ok);
    // Without a timer the show would stay on the black picture.
    EXPECT_TRUE(std::any_of(actions.begin(), actions.end(), [](const auto& a) { return a.kind == Kind::armTimer; }));
}

// Quick keys: only the newest request reaches the screen.
TEST(SlideshowSchedule, QuickKeysShowOnlyTheNewest)
{
    SlideshowSchedule schedule([] { return 0; });
    schedule.start({QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c"), QStringLiteral("/d")}, 0, 1000);
    // Each generation is read before the next step makes it out of date.
    const quint64 first = schedule.generation();
    schedule.step(1);
    const quint64 second = schedule.generation();
    schedule.step(1);
    EXPECT_TRUE(schedule.imageReady(first, true).empty());
    EXPECT_TRUE(schedule.imageReady(second, true).empty());
    // An outdated "missing" must not drop a file either.
    EXPECT_TRUE(schedule.fileMissing(second).empty());
    const auto actions = schedule.imageReady(schedule.generation(), true);
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions[0].index, 2);
    // A timer left from before the steps does nothing while waiting.
    schedule.step(1);
    EXPECT_TRUE(schedule.timerFired().empty());
}

TEST(SlideshowSchedule, FinishesOnceWithTheCurrentFile)
{
    Show s(10, 0, 1000, 4);
    s.runUntil(0);
    s.apply(s.schedule.finish());
    s.apply(s.schedule.finish());
    // A step after the end must neither start the show again nor add a second finish.
    s.apply(s.schedule.step(1));
    ASSERT_EQ(s.finished.size(), 1u);
    EXPECT_EQ(s.finished[0], QStringLiteral("/p/4.jpg"));
    EXPECT_FALSE(s.timerAt);
}

TEST(SlideshowKeyMap, KeyTable)
{
    using C = SlideshowKeyMap::Command;
    // Shift and the keypad flag leave a command as it is, while Control makes even Escape
    // notHandled. A plain key without a command is swallowed.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        C expected;
    } cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, C::finish},
        {Qt::Key_Return, Qt::NoModifier, C::finish},
        {Qt::Key_Enter, Qt::KeypadModifier, C::finish},
        {Qt::Key_Space, Qt::NoModifier, C::togglePause},
        {Qt::Key_Left, Qt::NoModifier, C::previous},
        {Qt::Key_PageUp, Qt::NoModifier, C::previous},
        {Qt::Key_Right, Qt::NoModifier, C::next},
        {Qt::Key_PageDown, Qt::NoModifier, C::next},
        {Qt::Key_A, Qt::NoModifier, C::swallow},
        {Qt::Key_Right, Qt::ShiftModifier, C::next},
        {Qt::Key_Q, Qt::ControlModifier, C::notHandled},
        {Qt::Key_Escape, Qt::ControlModifier, C::notHandled},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlideshowKeyMap::command(c.key, c.modifiers), c.expected) << c.key;
}
