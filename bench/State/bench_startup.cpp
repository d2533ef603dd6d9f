// Start-up and quit of the built program in every theme: spawn → first
// paint, and first paint → exit, on a home whose last folder holds many
// files against one with no folder at all, and spawn → first paint of the
// smallest Qt Widgets window (bench_startup_reference, built beside this
// program) as the reference, all run in turn so they see the same machine.
// Every run must paint within the deadline. Given a second program (a
// build of an earlier commit), each run starts both in turn, the order
// alternating, and the figures end with this build's as a ratio to it.
//   bench_startup LUMVEX_BINARY [count] [runs] [BASE_BINARY]   (defaults 100000, 7)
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

// The figures of one program in one theme.
struct Figures {
    std::vector<double> paintEmpty, paintFull, quitEmpty, quitFull;
};

// Both homes, either first in turn: neither always starts on the heels of
// the reference or of the other.
bool runBoth(const QString& binary, const Home& empty, const Home& full, bool emptyFirst, Figures& into)
{
    Run e, f;
    if (emptyFirst) {
        e = runOnce(binary, empty.env);
        f = runOnce(binary, full.env);
    } else {
        f = runOnce(binary, full.env);
        e = runOnce(binary, empty.env);
    }
    if (e.firstPaintMs < 0 || f.firstPaintMs < 0)
        return false;
    into.paintEmpty.push_back(e.firstPaintMs);
    into.paintFull.push_back(f.firstPaintMs);
    into.quitEmpty.push_back(e.quitMs);
    into.quitFull.push_back(f.quitMs);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_startup LUMVEX_BINARY [count] [runs] [BASE_BINARY]\n");
        return 2;
    }
    const QString binary = QString::fromLocal8Bit(argv[1]);
    const int count = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 7;
    const QString base = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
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
    if (!base.isEmpty())
        std::printf("this build %s against the base %s, in turn\n", qPrintable(binary), qPrintable(base));
    bool failed = false;
    for (ThemeKind theme : EnumCases<ThemeKind>::all) {
        Home empty{QString(), theme};
        Home full{folder, theme};
        // Warm the page cache and the font cache.
        if (!reference.isEmpty())
            runOnce(reference, empty.env);
        for (const QString& program : {binary, base}) {
            if (program.isEmpty())
                continue;
            runOnce(program, empty.env);
            runOnce(program, full.env);
        }

        std::vector<double> paintReference;
        Figures here, there;
        bool complete = true;
        for (int i = 0; i < runs && complete; ++i) {
            const Run r = reference.isEmpty() ? Run{} : runOnce(reference, empty.env);
            const bool emptyFirst = i % 2 == 0;
            // The base goes first every other run too.
            const bool baseFirst = !base.isEmpty() && (i / 2) % 2 == 1;
            if (baseFirst)
                complete = runBoth(base, empty, full, emptyFirst, there);
            complete = complete && runBoth(binary, empty, full, emptyFirst, here);
            if (complete && !base.isEmpty() && !baseFirst)
                complete = runBoth(base, empty, full, emptyFirst, there);
            if (complete && r.firstPaintMs >= 0)
                paintReference.push_back(r.firstPaintMs);
        }
        const QByteArray name = rawValue(theme).toUtf8();
        if (!complete) {
            std::printf("%-8s a run reported no first paint within %d s\n", name.constData(), kDeadlineMs / 1000);
            failed = true;
            continue;
        }
        const double pe = median(here.paintEmpty), pf = median(here.paintFull);
        const double qe = median(here.quitEmpty), qf = median(here.quitFull);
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
        if (!base.isEmpty()) {
            const double be = median(there.paintEmpty), bf = median(there.paintFull);
            const double bqe = median(there.quitEmpty), bqf = median(there.quitFull);
            std::printf("%-8s against the base: first paint empty %.1f / %.1f ms = %.3f, %d files %.1f / %.1f ms "
                        "= %.3f; exit empty %.1f / %.1f ms = %.3f, %d files %.1f / %.1f ms = %.3f\n",
                        name.constData(), pe, be, pe / be, count, pf, bf, pf / bf, qe, bqe, qe / bqe, count, qf, bqf,
                        qf / bqf);
        }
        std::fflush(stdout);
    }
    return failed ? 1 : 0;
}
