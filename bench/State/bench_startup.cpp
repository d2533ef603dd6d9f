// Start-up and quit of the built program in every theme: spawn → first
// paint, and first paint → exit, on a home whose last folder holds many
// files against one with no folder at all, run alternately so both see the
// same machine.
//   bench_startup LUMVEX_BINARY [count] [runs]   (defaults 100000, 7)
#include "BenchSupport.h"

#include "App/Theme/ThemeKind.h"
#include "Utilities/JsonSettingsFormat.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using BenchSupport::makeEmptyImages;
using BenchSupport::median;

namespace {

long long now()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

struct Home {
    QTemporaryDir dir;
    QProcessEnvironment env;

    Home(const QString& lastFolder, ThemeKind theme)
    {
        const QString runtime = dir.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("LUMVEX_REPORT_FIRST_PAINT"), QStringLiteral("1"));
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QDir().mkpath(dir.filePath(QStringLiteral("config/Lumvex")));
        auto settings = JsonSettingsFormat::open(dir.filePath(QStringLiteral("config/Lumvex/settings.json")));
        settings->setValue(QStringLiteral("themeKind"), rawValue(theme));
        if (!lastFolder.isEmpty())
            settings->setValue(QStringLiteral("lastFolderPath"), lastFolder);
        settings->sync();
    }
};

struct Run {
    double firstPaintMs = -1;
    double quitMs = -1;
};

Run runOnce(const QString& binary, const Home& home)
{
    QProcess app;
    app.setProcessEnvironment(home.env);
    const long long start = now();
    app.start(binary, {});
    Run run;
    if (!app.waitForStarted(10000))
        return run;
    long long painted = 0;
    QByteArray out;
    // A program that never reports its first paint fails the run, not the bench.
    const QDeadlineTimer deadline(30000);
    while (app.state() == QProcess::Running && !painted && !deadline.hasExpired()) {
        app.waitForReadyRead(100);
        out += app.readAllStandardOutput();
        const int at = out.indexOf("first-paint ");
        if (at >= 0 && out.indexOf('\n', at) > at)
            painted = out.mid(at + 12, out.indexOf('\n', at) - at - 12).toLongLong();
    }
    if (!painted || !app.waitForFinished(30000)) {
        app.kill();
        app.waitForFinished();
        return run;
    }
    const long long exited = now();
    if (painted) {
        run.firstPaintMs = (painted - start) / 1e6;
        run.quitMs = (exited - painted) / 1e6;
    }
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_startup LUMVEX_BINARY [count] [runs]\n");
        return 2;
    }
    const QString binary = QString::fromLocal8Bit(argv[1]);
    const int count = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 7;

    QTemporaryDir corpus;
    const QString folder = corpus.filePath(QStringLiteral("many"));
    makeEmptyImages(folder, count);

    std::printf("spawn -> first paint and first paint -> exit, medians of %d runs\n", runs);
    bool failed = false;
    for (ThemeKind theme : EnumCases<ThemeKind>::all) {
        Home empty{QString(), theme};
        Home full{folder, theme};
        // Warm the page cache and the font cache.
        runOnce(binary, empty);
        runOnce(binary, full);

        std::vector<double> paintEmpty, paintFull, quitEmpty, quitFull;
        for (int i = 0; i < runs; ++i) {
            const Run e = runOnce(binary, empty);
            const Run f = runOnce(binary, full);
            if (e.firstPaintMs < 0 || f.firstPaintMs < 0)
                break;
            paintEmpty.push_back(e.firstPaintMs);
            paintFull.push_back(f.firstPaintMs);
            quitEmpty.push_back(e.quitMs);
            quitFull.push_back(f.quitMs);
        }
        const QByteArray name = rawValue(theme).toUtf8();
        if (int(paintEmpty.size()) < runs) {
            std::printf("%-8s a run reported no first paint within 30 s\n", name.constData());
            failed = true;
            continue;
        }
        const double pe = median(paintEmpty), pf = median(paintFull);
        const double qe = median(quitEmpty), qf = median(quitFull);
        std::printf("%-8s spawn -> first paint: empty %.1f ms, %d files %.1f ms, ratio %.3f (aim <= 1.1)\n",
                    name.constData(), pe, count, pf, pf / pe);
        std::printf("%-8s first paint -> exit:  empty %.1f ms, %d files %.1f ms, ratio %.3f\n", name.constData(), qe,
                    count, qf, qf / qe);
        std::fflush(stdout);
    }
    return failed ? 1 : 0;
}
