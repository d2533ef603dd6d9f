// Start-up and quit of the built program in every theme: spawn → first
// paint, and first paint → exit, on a home whose last folder holds many
// files against one with no folder at all, and spawn → first paint of the
// smallest Qt Widgets window (bench_startup_reference, built beside this
// program) as the reference, all run in turn so they see the same machine.
// Every run must paint within the deadline.
//   bench_startup LUMVEX_BINARY [count] [runs]   (defaults 100000, 7)
#include "BenchSupport.h"

#include "App/Theme/ThemeKind.h"
#include "Utilities/JsonSettingsFormat.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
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

// A run that has not painted by then fails.
constexpr int kDeadlineMs = 30000;
// On a quiet machine.
constexpr double kAimMs = 400;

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

Run runOnce(const QString& binary, const QProcessEnvironment& env)
{
    QProcess app;
    app.setProcessEnvironment(env);
    const long long start = now();
    app.start(binary, {});
    Run run;
    if (!app.waitForStarted(10000))
        return run;
    long long painted = 0;
    QByteArray out;
    // A program that never reports its first paint fails the run, not the bench.
    const QDeadlineTimer deadline(kDeadlineMs);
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
    QString reference = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_startup_reference");
    if (!QFileInfo(reference).isExecutable()) {
        std::printf("no reference program at %s: absolute times only\n", qPrintable(reference));
        reference.clear();
    }

    QTemporaryDir corpus;
    const QString folder = corpus.filePath(QStringLiteral("many"));
    makeEmptyImages(folder, count);

    std::printf("medians of %d runs; every run paints within %d s; aim: the window within %.0f ms on a quiet "
                "machine\n",
                runs, kDeadlineMs / 1000, kAimMs);
    bool failed = false;
    for (ThemeKind theme : EnumCases<ThemeKind>::all) {
        Home empty{QString(), theme};
        Home full{folder, theme};
        // Warm the page cache and the font cache.
        if (!reference.isEmpty())
            runOnce(reference, empty.env);
        runOnce(binary, empty.env);
        runOnce(binary, full.env);

        std::vector<double> paintReference, paintEmpty, paintFull, quitEmpty, quitFull;
        for (int i = 0; i < runs; ++i) {
            const Run r = reference.isEmpty() ? Run{} : runOnce(reference, empty.env);
            // Either home goes first in turn: neither always starts on the
            // heels of the reference or of the other.
            Run e, f;
            if (i % 2 == 0) {
                e = runOnce(binary, empty.env);
                f = runOnce(binary, full.env);
            } else {
                f = runOnce(binary, full.env);
                e = runOnce(binary, empty.env);
            }
            if (e.firstPaintMs < 0 || f.firstPaintMs < 0)
                break;
            if (r.firstPaintMs >= 0)
                paintReference.push_back(r.firstPaintMs);
            paintEmpty.push_back(e.firstPaintMs);
            paintFull.push_back(f.firstPaintMs);
            quitEmpty.push_back(e.quitMs);
            quitFull.push_back(f.quitMs);
        }
        const QByteArray name = rawValue(theme).toUtf8();
        if (int(paintEmpty.size()) < runs) {
            std::printf("%-8s a run reported no first paint within %d s\n", name.constData(), kDeadlineMs / 1000);
            failed = true;
            continue;
        }
        const double pe = median(paintEmpty), pf = median(paintFull);
        const double qe = median(quitEmpty), qf = median(quitFull);
        if (!paintReference.empty()) {
            const double pr = median(paintReference);
            std::printf("%-8s spawn -> first paint: reference window %.1f ms; empty home %.1f ms = %.2fx the "
                        "reference (%s the aim)\n",
                        name.constData(), pr, pe, pe / pr, pe <= kAimMs ? "within" : "over");
        } else {
            std::printf("%-8s spawn -> first paint: empty home %.1f ms (%s the aim)\n", name.constData(), pe,
                        pe <= kAimMs ? "within" : "over");
        }
        std::printf("%-8s spawn -> first paint: %d files %.1f ms, ratio %.3f to the empty home (aim <= 1.1)\n",
                    name.constData(), count, pf, pf / pe);
        std::printf("%-8s first paint -> exit:  empty %.1f ms, %d files %.1f ms, ratio %.3f\n", name.constData(), qe,
                    count, qf, qf / qe);
        std::fflush(stdout);
    }
    return failed ? 1 : 0;
}
