#pragma once

#include <optional>

class QWheelEvent;

// Turns wheel and trackpad scrolling into single steps to the next (+1) or
// previous (−1) item. A trackpad's deltas are summed until they reach a
// threshold; a mouse wheel steps at most once per short interval, so a fast
// spin is never queued up.
class WheelStepper {
public:
    // One scroll event as the stepper sees it.
    struct Input {
        double dy = 0;          // pixels when precise, else notches (up is positive)
        bool precise = false;   // a trackpad or another device with pixel deltas
        bool momentum = false;  // the glide after the fingers lift
        double timestamp = 0;   // seconds on the event clock

        static Input from(const QWheelEvent& event);
    };

    static constexpr double preciseThreshold = 15;
    static constexpr double pauseResetsSum = 0.5;
    static constexpr double preciseStepInterval = 0.15;
    static constexpr double lineStepInterval = 0.08;

    // +1 for scrolling down, −1 for up, or nothing.
    std::optional<int> step(const Input& input);

    // Forgets the precise sum (the scroll view panned with it instead).
    void resetAccumulator() { m_accumulator = 0; }

    double accumulator() const { return m_accumulator; }

private:
    double m_accumulator = 0;
    // Absent until the first step or precise event. A clock that goes back
    // (a wrapped event clock) counts as a long pause.
    std::optional<double> m_lastStepTime;
    std::optional<double> m_lastEventTime;
};
