#pragma once

// Camera-like pictures the benchmarks make as fixtures: once, in a child
// process of the benchmark, so they count towards none of its figures.

#include "Utilities/VipsRuntime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vips/vips8>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace NoisyImages {

// A smooth scene plus sensor-like noise, so it compresses as a camera's
// picture does; `i` shifts the third band so neighbouring files differ.
inline vips::VImage scene(int width, int height, int i)
{
    using vips::VImage;
    VImage xy = VImage::xyz(width, height);
    VImage x = xy[0] * (255.0 / width), y = xy[1] * (255.0 / height);
    VImage smooth = x.bandjoin(y).bandjoin((x + y) * 0.5 + (i % 7) * 10.0);
    auto noise = [&] { return VImage::gaussnoise(width, height, VImage::option()->set("sigma", 7.0)); };
    VImage image = (smooth + noise().bandjoin(noise()).bandjoin(noise()) - 128.0).cast(VIPS_FORMAT_UCHAR);
    return image.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// Where the i-th file goes: IMG_0000.<extension> …
inline QByteArray pathOf(const QString& folder, int i, const QString& extension)
{
    return QFile::encodeName(QStringLiteral("%1/IMG_%2.%3").arg(folder).arg(i, 4, 10, QLatin1Char('0')).arg(extension));
}

// Child-process side: write(i) for every i below `count` on `threads`
// threads into `folder`. The exit code: 1 when a write fails or vips throws
// (printed), else 0.
inline int generate(const QString& folder, int count, unsigned threads, const std::function<bool(int)>& write)
{
    if (!VipsRuntime::ensureInitialized())
        return 1;
    QDir().mkpath(folder);
    std::atomic_int next{0};
    std::atomic_bool failed{false};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = next++; i < count; i = next++) {
                try {
                    if (!write(i))
                        failed = true;
                } catch (const vips::VError& e) {
                    std::fprintf(stderr, "%s\n", e.what());
                    failed = true;
                }
            }
        });
    }
    for (auto& t : workers)
        t.join();
    return failed ? 1 : 0;
}

// Child-process side: `count` JPEGs of width x height at quality 90, on half
// the cores (at least two).
inline int generateJpegs(const QString& folder, int count, int width, int height)
{
    return generate(folder, count, std::max(2u, std::thread::hardware_concurrency() / 2), [&](int i) {
        scene(width, height, i).jpegsave(pathOf(folder, i, QStringLiteral("jpg")).constData(),
                                         vips::VImage::option()->set("Q", 90));
        return true;
    });
}

// Parent side: this program again, as `--generate arguments…`; false
// (printed) when it fails.
inline bool generateInChild(const QStringList& arguments)
{
    if (QProcess::execute(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--generate")} + arguments)
        != 0) {
        std::fprintf(stderr, "fixture generation failed\n");
        return false;
    }
    return true;
}

// The files of `folder` ending in .<extension>, by name.
inline QStringList filesIn(const QString& folder, const QString& extension)
{
    QStringList out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.") + extension}, QDir::Files, QDir::Name))
        out << dir.filePath(name);
    return out;
}

} // namespace NoisyImages
