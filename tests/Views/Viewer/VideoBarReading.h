#pragma once

#include "App/Theme/TextContrast.h"
#include "Views/Viewer/VideoPlayerView.h"
#include "Views/Viewer/VideoSeekBar.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <utility>
#include <vector>

// How well each control of the video bar stands out from the bar, read from a
// picture of the bar as it shows on screen (`bar`: the controls' rectangle,
// one pixel per point). The ground is the bar's own fill beside the play
// button; a control's reading is its strongest pixel against it.
inline std::vector<std::pair<QString, double>> videoBarReadings(const VideoPlayerView& view, const QImage& bar)
{
    QWidget* controls = view.controls();
    const QImage image = bar.convertToFormat(QImage::Format_RGB32);
    const QColor ground = image.pixelColor(controls->findChild<QToolButton*>()->geometry().left() - 4,
                                           image.height() / 2);
    auto strongest = [&](const QWidget* control) {
        const QRect area = control->geometry().intersected(image.rect());
        double best = 1.0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                best = std::max(best, TextContrast::ratio(image.pixelColor(x, y), ground));
        }
        return best;
    };
    std::vector<std::pair<QString, double>> readings;
    readings.emplace_back(QStringLiteral("time"), strongest(controls->findChild<QLabel*>()));
    readings.emplace_back(QStringLiteral("seek bar"), strongest(view.seekBar()));
    readings.emplace_back(QStringLiteral("volume"), strongest(controls->findChild<QSlider*>()));
    for (const QToolButton* button : controls->findChildren<QToolButton*>()) {
        if (button->isVisible())
            readings.emplace_back(button->accessibleName(), strongest(button));
    }
    return readings;
}

// The least readable control and its reading.
inline std::pair<QString, double> leastReadable(const std::vector<std::pair<QString, double>>& readings)
{
    return *std::min_element(readings.begin(), readings.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
}
