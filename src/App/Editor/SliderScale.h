/*
 * Converts between a value in a range and a whole slider position from 0 to 1000, clamping both
 * ways.
 */
#pragma once

#include <algorithm>
#include <cmath>

// A double range on an integer slider of 1000 steps.
struct SliderScale {
    static constexpr int steps = 1000;
    double minimum = 0;
    double maximum = 1;

    int toSlider(double value) const
    {
        // An empty range would divide by zero.
        if (!std::isfinite(value) || maximum <= minimum)
            return 0;
        const double t = (std::clamp(value, minimum, maximum) - minimum) / (maximum - minimum);
        return int(std::lround(t * steps));
    }
    double fromSlider(int position) const
    {
        const double t = double(std::clamp(position, 0, steps)) / steps;
        const double v = minimum + t * (maximum - minimum);
        // Negative zero also equals 0, so it leaves here as plain zero.
        return v == 0 ? 0.0 : v;
    }
};
