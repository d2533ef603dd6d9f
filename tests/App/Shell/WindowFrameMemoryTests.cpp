/*
 * Checks how a window frame is stored for each screen and brought back. `remember` adds a frame to
 * a stored value under a screen's name and returns the new value, so calls are chained by passing
 * the last result in. `restore` reads that value against the screens present, the title bar
 * margins and a minimum size, and gives nothing when the value can't be used. One test runs a
 * table of stored values through `restore`; the other follows a chain of `remember` calls.
 */
#include "App/Shell/WindowFrameMemory.h"

#include <gtest/gtest.h>

#include <QVariantMap>

using namespace WindowFrameMemory;

namespace {

// Room kept above the frame for the title bar: on a screen whose area starts at y 0, a restored
// frame starts at y 30 or lower.
const QMargins kTitleBar(0, 30, 0, 0);
const QSize kMinimum(640, 400);
const Screen kLeft{QStringLiteral("DP-1"), QRect(0, 0, 1920, 1050)};
// Begins where kLeft ends, so a frame left here lies outside kLeft and has to be moved when only
// kLeft remains.
const Screen kRight{QStringLiteral("HDMI-1"), QRect(1920, 0, 1280, 1024)};

} // namespace

// The window comes back on the screen it was left on, at its size, place and
// maximised state; inside a screen that is there when its own is gone; and
// never outside the room it comes back to.
TEST(WindowFrameMemory, ComesBackWhereItWasLeftInsideAScreenThatIsThere)
{
    // The second call makes the right screen the last one used, while the left screen's frame
    // stays stored as the fallback.
    const QVariant leftOnRight = remember(remember({}, kLeft.name, {QRect(100, 60, 1300, 850), false}), kRight.name,
                                          {QRect(2000, 100, 1000, 700), true});
    const QVariant leftOnLeftOnly = remember({}, kLeft.name, {QRect(100, 60, 1300, 850), false});
    const QVariant rightOnly = remember({}, kRight.name, {QRect(2100, 200, 1000, 700), false});
    // Expected frames leave out the title bar. The 1000 wide frame at x 2100 moves to 1920 - 1000
    // = 920 on the left screen and keeps y 200, because 200 + 700 fits in 1050. On the 1280 by 720
    // screen, 1300 by 850 shrinks to 1280 by 720 - 30 = 690, placed at 0, 30.
    struct Row {
        const char* name;
        QVariant stored;
        QList<Screen> screens; // the primary first
        std::optional<Restored> expected;
    } rows[] = {
        {"left where it was", leftOnLeftOnly, {kLeft, kRight}, Restored{kLeft.name, {QRect(100, 60, 1300, 850), false}}},
        {"maximised on the second screen", leftOnRight, {kLeft, kRight},
         Restored{kRight.name, {QRect(2000, 100, 1000, 700), true}}},
        {"its screen gone: the primary's own place", leftOnRight, {kLeft},
         Restored{kLeft.name, {QRect(100, 60, 1300, 850), false}}},
        {"its screen gone, the primary kept nothing: inside the primary", rightOnly, {kLeft},
         Restored{kLeft.name, {QRect(920, 200, 1000, 700), false}}},
        {"a smaller room: moved and shrunk inside it", leftOnLeftOnly, {Screen{kLeft.name, QRect(0, 0, 1280, 720)}},
         Restored{kLeft.name, {QRect(0, 30, 1280, 690), false}}},
        {"partly past the top: its title bar comes back", remember({}, kLeft.name, {QRect(300, -20, 800, 600), false}),
         {kLeft}, Restored{kLeft.name, {QRect(300, 30, 800, 600), false}}},
        {"nothing stored", QVariant(), {kLeft}, std::nullopt},
        {"no screen", leftOnLeftOnly, {}, std::nullopt},
        {"not a map", QVariant(QStringLiteral("100,60,1300,850")), {kLeft}, std::nullopt},
        {"an empty size", remember({}, kLeft.name, {QRect(100, 60, 0, 850), false}), {kLeft}, std::nullopt},
        {"sides past any screen",
         QVariantMap{{QStringLiteral("last"), kLeft.name},
                     {QStringLiteral("screens"),
                      QVariantMap{{kLeft.name, QVariantMap{{QStringLiteral("x"), 0}, {QStringLiteral("y"), 0},
                                                           {QStringLiteral("width"), 1 << 30},
                                                           {QStringLiteral("height"), 600}}}}}},
         {kLeft}, std::nullopt},
        {"text for a number",
         QVariantMap{{QStringLiteral("last"), kLeft.name},
                     {QStringLiteral("screens"),
                      QVariantMap{{kLeft.name, QVariantMap{{QStringLiteral("x"), QStringLiteral("left")},
                                                           {QStringLiteral("y"), 0}, {QStringLiteral("width"), 800},
                                                           {QStringLiteral("height"), 600}}}}}},
         {kLeft}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<Restored> got = restore(row.stored, row.screens, kTitleBar, kMinimum);
        // Fatal on a mismatch, because the checks below read both optionals.
        ASSERT_EQ(got.has_value(), row.expected.has_value());
        if (!got)
            continue;
        EXPECT_EQ(got->screen, row.expected->screen);
        EXPECT_EQ(got->frame.geometry, row.expected->frame.geometry);
        EXPECT_EQ(got->frame.maximized, row.expected->frame.maximized);
        const QRect room = std::find_if(row.screens.cbegin(), row.screens.cend(), [&](const Screen& s) {
                               return s.name == got->screen;
                           })->available;
        // Adding the margins back gives the whole window: 1280 by 690 at 0, 30 grows to 1280 by
        // 720 at 0, 0, which just fills the small screen.
        EXPECT_TRUE(room.contains(got->frame.geometry.marginsAdded(kTitleBar)));
    }
}

// Leaving the window on one screen keeps what the others remember.
TEST(WindowFrameMemory, EachScreenKeepsItsOwnPlace)
{
    QVariant stored = remember({}, kLeft.name, {QRect(100, 60, 1300, 850), true});
    stored = remember(stored, kRight.name, {QRect(2000, 100, 1000, 700), false});
    // Replaces the right screen's earlier frame, so x 2010 is expected below and not 2000.
    stored = remember(stored, kRight.name, {QRect(2010, 110, 1000, 700), false});
    const std::optional<Restored> onRight = restore(stored, {kLeft, kRight}, kTitleBar, kMinimum);
    ASSERT_TRUE(onRight);
    EXPECT_EQ(onRight->frame, (Frame{QRect(2010, 110, 1000, 700), false}));
    // The left screen's frame must have survived two later calls for the other screen, its
    // maximised flag included.
    const std::optional<Restored> rightGone = restore(stored, {kLeft}, kTitleBar, kMinimum);
    ASSERT_TRUE(rightGone);
    EXPECT_EQ(rightGone->frame, (Frame{QRect(100, 60, 1300, 850), true}));
}
