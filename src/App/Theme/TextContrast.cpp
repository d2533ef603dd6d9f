#include "App/Theme/TextContrast.h"

#include <algorithm>
#include <cmath>

namespace TextContrast {
namespace {

double luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

double ratio(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor groundFor(const QColor& text, const QColor& ground, double aim)
{
    if (ratio(text, ground) >= aim)
        return ground;
    const bool darken = luminance(text) >= luminance(ground);
    const QColor hsl = ground.toHsl();
    const float hue = hsl.hslHueF(), saturation = hsl.hslSaturationF(), alpha = hsl.alphaF();
    // One 8-bit step of lightness at a time: the first that reads is the
    // closest to the given colour.
    for (int lightness = hsl.lightness(); lightness >= 0 && lightness <= 255; lightness += darken ? -1 : 1) {
        // In the 8-bit colour it is painted with, which may read a hair lower.
        const QColor candidate = QColor::fromRgba(QColor::fromHslF(hue, saturation, lightness / 255.0f, alpha).rgba());
        if (ratio(text, candidate) >= aim)
            return candidate;
    }
    return darken ? QColor(Qt::black) : QColor(Qt::white);
}

QColor textFor(const QColor& text, const QColor& ground, const QColor& toward, double aim)
{
    auto over = [&](const QColor& top) {
        const double a = top.alphaF();
        return QColor::fromRgbF(float(top.redF() * a + ground.redF() * (1 - a)),
                                float(top.greenF() * a + ground.greenF() * (1 - a)),
                                float(top.blueF() * a + ground.blueF() * (1 - a)));
    };
    const QColor from = over(text), to = over(toward);
    // In steps of one part in 64: the first that reads is the dimmest.
    for (int step = 0; step <= 64; ++step) {
        const double t = step / 64.0;
        const QColor candidate = QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                                                  float(from.greenF() + (to.greenF() - from.greenF()) * t),
                                                  float(from.blueF() + (to.blueF() - from.blueF()) * t));
        if (ratio(candidate, ground) >= aim)
            return step == 0 ? text : candidate;
    }
    return to;
}

} // namespace TextContrast
