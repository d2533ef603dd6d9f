/*
 * Feeds wheel and trackpad events to the stepper and checks when they turn into a step of 1
 * forward or -1 back. Time comes from the events themselves, so the sequences need no waiting.
 * Order matters within a sequence, because the stepper carries a trackpad sum and the time of
 * earlier events from one call to the next. The last test checks how a Qt wheel event becomes the
 * stepper's input.
 */
#include "App/Viewer/WheelStepper.h"

#include <QWheelEvent>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace {

// One input with the answer expected for it. An empty step, written {} in the table, means that
// the event must not step.
struct Event {
    double dy;
    bool precise;
    bool momentum;
    double time;
    std::optional<int> step;
};

Event line(double dy, double time, std::optional<int> step)
{
    return {dy, false, false, time, step};
}

Event touch(double dy, double time, std::optional<int> step)
{
    return {dy, true, false, time, step};
}

// Momentum events carry no expected step because none of them may cause one.
Event glide(double dy, double time)
{
    return {dy, true, true, time, std::nullopt};
}

} // namespace

TEST(WheelStepper, StepsFromSequencesOfWheelAndTrackpadEvents)
{
    struct Case {
        const char* name;
        std::vector<Event> events;
    };
    // The notch interval runs from the last step, not the last event: 10.09 steps although 10.079
    // was just dropped. In the zero-delta row the gap runs from 10 to 10.8, so the sum restarts at
    // -5; had the zero at 10.4 counted, -15 would have stepped at once.
    const Case cases[] = {
        {"a notch down steps forward, up steps back", {line(-1, 10, 1), line(1, 10.5, -1)}},
        {"notches within 0.08 s are dropped, not queued",
         {line(-1, 10, 1), line(-1, 10.03, {}), line(-1, 10.079, {}), line(-1, 10.09, 1)}},
        {"a spin of fine notches steps once per interval",
         {line(-0.125, 10, 1), line(-0.125, 10.01, {}), line(-0.125, 10.02, {}), line(-0.125, 10.1, 1)}},
        {"a horizontal notch does nothing", {line(0, 10, {}), line(-1, 10.01, 1)}},
        {"the very first event steps, whatever its time", {line(-1, 0, 1)}},
        {"a clock that went back does not block stepping", {line(-1, 4e6, 1), line(-1, 3, 1)}},
        {"trackpad deltas sum to 15 before a step",
         {touch(-5, 10, {}), touch(-5, 10.01, {}), touch(-4.9, 10.02, {}), touch(-0.1, 10.03, 1)}},
        {"trackpad up steps back", {touch(9, 10, {}), touch(6, 10.01, -1)}},
        {"reversing restarts the sum",
         {touch(-10, 10, {}), touch(10, 10.01, {}), touch(4.9, 10.02, {}), touch(0.1, 10.03, -1)}},
        {"a pause of more than 0.5 s restarts the sum",
         {touch(-10, 10, {}), touch(-10, 10.6, {}), touch(-5, 11.0, 1)}},
        {"at most one step per 0.15 s; the sum waits",
         {touch(-20, 10, 1), touch(-20, 10.1, {}), touch(-1, 10.16, 1), touch(-14, 10.2, {})}},
        {"momentum never steps and leaves the sum alone",
         {touch(-10, 10, {}), glide(-40, 10.05), glide(-40, 10.1), touch(-5, 10.15, 1)}},
        {"a zero trackpad delta changes nothing, not even the pause",
         {touch(-10, 10, {}), touch(0, 10.4, {}), touch(-5, 10.8, {}), touch(-10, 10.9, 1)}},
        {"non-finite deltas are dropped",
         {touch(std::numeric_limits<double>::quiet_NaN(), 10, {}), line(std::numeric_limits<double>::infinity(), 10, {}),
          line(-1, 10.01, 1)}},
    };
    for (const Case& c : cases) {
        // A new stepper for each case keeps the sum and times of one sequence out of the next.
        WheelStepper stepper;
        int i = 0;
        for (const Event& e : c.events) {
            const std::optional<int> step = stepper.step({e.dy, e.precise, e.momentum, e.time});
            EXPECT_EQ(step, e.step) << c.name << ", event " << i;
            ++i;
        }
    }
}

TEST(WheelStepper, PanningForgetsTheTrackpadSum)
{
    WheelStepper stepper;
    EXPECT_EQ(stepper.step({-10, true, false, 10}), std::nullopt);
    EXPECT_EQ(stepper.accumulator(), -10);
    stepper.resetAccumulator();
    // Without the reset the sum would be -20 and step. The events are 0.1 s apart, so the 0.5 s
    // pause cannot be what clears it.
    EXPECT_EQ(stepper.step({-10, true, false, 10.1}), std::nullopt);
    EXPECT_EQ(stepper.step({-5, true, false, 10.2}), 1);
}

TEST(WheelStepper, ReadsQtWheelEvents)
{
    struct Case {
        QPoint pixelDelta;
        QPoint angleDelta;
        Qt::ScrollPhase phase;
        WheelStepper::Input input;
    };
    // Without a pixel delta, 120 angle units make one notch, so 15 gives 0.125. With one, dy is
    // the vertical pixel delta, and the angle is ignored.
    const Case cases[] = {
        {{0, 0}, {0, -120}, Qt::NoScrollPhase, {-1, false, false, 1.5}},
        {{0, 0}, {0, 360}, Qt::NoScrollPhase, {3, false, false, 1.5}},
        {{0, 0}, {0, 15}, Qt::NoScrollPhase, {0.125, false, false, 1.5}},
        {{0, -7}, {0, -56}, Qt::ScrollUpdate, {-7, true, false, 1.5}},
        {{3, 0}, {24, 0}, Qt::ScrollUpdate, {0, true, false, 1.5}},
        {{0, -4}, {0, -32}, Qt::ScrollMomentum, {-4, true, true, 1.5}},
    };
    for (const Case& c : cases) {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), c.pixelDelta, c.angleDelta, Qt::NoButton, Qt::NoModifier,
                          c.phase, false);
        // Qt's timestamp is in milliseconds; the input holds seconds, hence 1.5 in the rows.
        event.setTimestamp(1500);
        const WheelStepper::Input input = WheelStepper::Input::from(event);
        EXPECT_EQ(input.dy, c.input.dy);
        EXPECT_EQ(input.precise, c.input.precise);
        EXPECT_EQ(input.momentum, c.input.momentum);
        EXPECT_EQ(input.timestamp, c.input.timestamp);
    }
}
