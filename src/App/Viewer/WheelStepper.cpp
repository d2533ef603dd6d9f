/*
 * Reduces a Qt wheel event to plain numbers, then decides whether it moves by one item. Notches
 * are limited by time alone, while pixel deltas are summed first and then limited too. Both share
 * the last step time, so a step by one delays the other.
 */
#include "App/Viewer/WheelStepper.h"

#include <QWheelEvent>

#include <cmath>

namespace {

// Whether more than `interval` seconds passed since `last`.
bool elapsed(const std::optional<double>& last, double now, double interval)
{
    return !last || now < *last || now - *last > interval;
}

} // namespace

WheelStepper::Input WheelStepper::Input::from(const QWheelEvent& event)
{
    Input input;
    input.precise = !event.pixelDelta().isNull();
    input.dy = input.precise ? event.pixelDelta().y() : event.angleDelta().y() / 120.0;
    input.momentum = event.phase() == Qt::ScrollMomentum;
    input.timestamp = double(event.timestamp()) / 1000;
    return input;
}

std::optional<int> WheelStepper::step(const Input& input)
{
    const double dy = input.dy;
    const double now = input.timestamp;
    if (dy == 0 || !std::isfinite(dy) || !std::isfinite(now))
        return std::nullopt;

    if (!input.precise) {
        if (!elapsed(m_lastStepTime, now, lineStepInterval))
            return std::nullopt;
        m_lastStepTime = now;
        return dy < 0 ? 1 : -1;
    }

    if (input.momentum)
        return std::nullopt;
    double sum = elapsed(m_lastEventTime, now, pauseResetsSum) ? 0 : m_accumulator;
    m_lastEventTime = now;
    // A turn in direction starts afresh: a sum of 12 followed by −4 becomes −4, not 8.
    if ((sum > 0 && dy <= 0) || (sum < 0 && dy > 0))
        sum = 0;
    m_accumulator = sum + dy;
    // A sum that is large enough too early is kept, so a later event can still step.
    if (std::abs(m_accumulator) >= preciseThreshold && elapsed(m_lastStepTime, now, preciseStepInterval)) {
        const int step = m_accumulator < 0 ? 1 : -1;
        m_accumulator = 0;
        m_lastStepTime = now;
        return step;
    }
    return std::nullopt;
}
