/*
 * Checks how a key press on the seek bar becomes the time it asks for. A table hands key,
 * modifiers, position and duration to SeekBarKeys::target and compares the answer, where nullopt
 * means that the press is no seek. A second loop compares the page step with the arrow step for
 * durations from zero to two hours.
 */
#include "App/Viewer/SeekBarKeys.h"

#include <gtest/gtest.h>

// The page keys go the way a slider's do (Page Up forward) and further
// than the arrows, on a short clip and a long one.
TEST(SeekBarKeys, PageKeysGoLikeASlidersAndFurtherThanTheArrows)
{
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        double position, duration;
        std::optional<double> target;
    } cases[] = {
        {"Right", Qt::Key_Right, Qt::NoModifier, 10, 20, 15},
        {"Left", Qt::Key_Left, Qt::KeypadModifier, 10, 20, 5},
        {"Page Up on a short clip: forward 10 s", Qt::Key_PageUp, Qt::NoModifier, 4, 20, 14},
        {"Page Down on a short clip: back 10 s", Qt::Key_PageDown, Qt::NoModifier, 14, 20, 4},
        {"Page Up on ten minutes: a tenth forward", Qt::Key_PageUp, Qt::NoModifier, 100, 600, 160},
        {"Page Down on ten minutes: a tenth back", Qt::Key_PageDown, Qt::NoModifier, 100, 600, 40},
        {"Home", Qt::Key_Home, Qt::NoModifier, 100, 600, 0},
        {"End", Qt::Key_End, Qt::NoModifier, 100, 600, 600},
        {"Shift+Page Up like Page Up", Qt::Key_PageUp, Qt::ShiftModifier, 0, 20, 10},
        // Shift+arrow: one second, as it moves a trim handle.
        {"Shift+Right: a second forward", Qt::Key_Right, Qt::ShiftModifier, 10, 20, 11},
        {"Shift+Left: a second back", Qt::Key_Left, Qt::ShiftModifier | Qt::KeypadModifier, 10, 20, 9},
        {"Shift+End like End", Qt::Key_End, Qt::ShiftModifier, 10, 20, 20},
        {"Ctrl+Home is no seek", Qt::Key_Home, Qt::ControlModifier, 10, 20, std::nullopt},
        {"Ctrl+Right is no seek", Qt::Key_Right, Qt::ControlModifier, 10, 20, std::nullopt},
        {"Alt+Page Down is no seek", Qt::Key_PageDown, Qt::AltModifier, 10, 20, std::nullopt},
        {"Up is no seek", Qt::Key_Up, Qt::NoModifier, 10, 20, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SeekBarKeys::target(c.key, c.modifiers, c.position, c.duration), c.target) << c.name;

    for (double duration : {0.0, 3.0, 20.0, 49.0, 100.0, 7200.0}) {
        // A bare tenth of the length would fall behind the arrow's 5 seconds on short clips: 20 s
        // gives 2 and 49 s gives 4.9. The page step therefore needs a lower limit.
        EXPECT_GT(SeekBarKeys::pageStep(duration), SeekBarKeys::arrowStep) << duration;
        const double forward = *SeekBarKeys::target(Qt::Key_PageUp, Qt::NoModifier, 0, duration);
        // The answer is not clamped to the clip: Page Down at 0 gives a negative time. Whoever
        // uses target must expect times outside the clip.
        const double back = *SeekBarKeys::target(Qt::Key_PageDown, Qt::NoModifier, 0, duration);
        EXPECT_GT(forward, 0) << duration;
        EXPECT_LT(back, 0) << duration;
    }
}
