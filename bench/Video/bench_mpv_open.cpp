// The interface thread's longest stall while the first video opens: a player
// is made (libmpv opened and started on its start thread) and loads a short
// clip, drawn by mpv's software renderer. Meanwhile the interface thread
// turns its event loop and, on each turn, starts a thread (as a thread pool
// growing does) and looks up a library it already holds (as Qt's plugin
// lookups do): both take the dynamic loader's locks, which the start
// thread's dlopen holds. The longest time between two turns is the stall.
//
// The ways, each run a fresh process, alternating:
//   reference  no player: the same loop for as long as a first video takes
//   whole      libmpv by its soname in one dlopen, the loader bringing the
//              libraries it needs in the same call
//   one-by-one what it needs first, one dlopen per library, deepest first,
//              read from this machine's files at run time, each after a
//              trial process (lumvex-library-trial) has opened it (what
//              the program does, MpvLibrary::load)
//   self-trial one-by-one with this program itself as the trial process,
//              as where the trial program is missing
//   untried    one-by-one without the trial process
// Given the same program built at an earlier commit, each way runs in both
// in turn (the order alternating), and the figures end with this build's
// as a ratio to the base's.
//   bench_mpv_open [RUNS] [BASE_BENCH_MPV_OPEN]
#include "Platform/MpvLibrary.h"
#include "Platform/ProbeChild.h"
#include "Services/MpvPlayer.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <mpv/render.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

#include <dlfcn.h>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One fresh process: prints "<first video ms> <longest stall ms>".
int child(const QString& way, const QString& clip, double referenceMs)
{
    int argc = 1;
    char name[] = "bench_mpv_open";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    MpvLibrary::setOpensNeededFirst(way != QLatin1String("whole"));
    if (way == QLatin1String("self-trial"))
        MpvLibrary::setTrialProgram(QString::fromLatin1(ProbeChild::kSelf));
    else if (way != QLatin1String("untried"))
        MpvLibrary::setTrialProgram(QStringLiteral(LUMVEX_LIBRARY_TRIAL));

    double longest = 0;
    Clock::time_point last = Clock::now();
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        std::thread([] {}).join();
        if (void* held = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD))
            dlclose(held);
        longest = std::max(longest, millisecondsSince(last));
        last = Clock::now();
    });

    const Clock::time_point start = Clock::now();
    bool done = false;
    bool failed = false;
    std::unique_ptr<MpvPlayer> player;
    mpv_render_context* render = nullptr;
    if (way == QLatin1String("reference")) {
        QTimer::singleShot(int(referenceMs), [&] { done = true; });
    } else {
        MpvPlayer::Options options;
        options.silent = true;
        player = std::make_unique<MpvPlayer>(options);
        QObject::connect(player.get(), &MpvPlayer::startedPlayer, [&] {
            const MpvLibrary& lib = *player->library();
            mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
                                         {MPV_RENDER_PARAM_INVALID, nullptr}};
            if (lib.render_context_create(&render, player->handle(), params) >= 0)
                player->setRenderAttached(true);
        });
        QObject::connect(player.get(), &MpvPlayer::aboutToShutDown, [&] {
            if (render)
                player->library()->render_context_free(render);
            render = nullptr;
        });
        QObject::connect(player.get(), &MediaPlayer::loaded, [&] { done = true; });
        QObject::connect(player.get(), &MediaPlayer::unplayable, [&] { done = failed = true; });
        player->load(clip);
    }
    last = Clock::now();
    turn.start();
    if (!BenchSupport::waitUntil([&] { return done; }) || failed)
        return 1;
    const double total = millisecondsSince(start);
    turn.stop();
    if (render) {
        player->setRenderAttached(false);
        player->library()->render_context_free(render);
    }
    std::printf("%.1f %.1f\n", total, longest);
    std::fflush(stdout);
    // libmpv's threads make an orderly exit slow and beside the point.
    std::_Exit(0);
}

QList<QByteArray> runChild(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput().trimmed().split('\n');
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> answer = MpvLibrary::answerTrial(argc, argv))
        return *answer;
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return child(QString::fromLatin1(argv[2]), QString::fromLocal8Bit(argv[3]), std::atof(argv[4]));
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        std::fprintf(stderr, "ffmpeg not installed\n");
        return 1;
    }
    QTemporaryDir scratch;
    const QString clip = scratch.filePath(QStringLiteral("clip.mp4"));
    if (QProcess::execute(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                   QStringLiteral("lavfi"), QStringLiteral("-i"),
                                   QStringLiteral("testsrc=size=640x360:rate=25:duration=2"), QStringLiteral("-pix_fmt"),
                                   QStringLiteral("yuv420p"), clip})
        != 0) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }

    const QString self = QCoreApplication::applicationFilePath();
    const QString base = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    std::printf("%s; %d runs each, fresh processes%s%s\n", MpvLibrary::defaultName, runs,
                base.isEmpty() ? "" : "; against the base ", qPrintable(base));

    const QStringList ways = {QStringLiteral("reference"), QStringLiteral("whole"), QStringLiteral("one-by-one"),
                              QStringLiteral("self-trial"), QStringLiteral("untried")};
    // Keyed by way, and by "base " and the way for the base's runs.
    std::map<QString, std::vector<double>> total, stall;
    double lastFirstVideo = 1000;
    for (int run = 0; run < runs; ++run) {
        for (const QString& way : ways) {
            QList<std::pair<QString, QString>> programs{{self, way}};
            // The reference is the same loop in either build.
            if (!base.isEmpty() && way != QLatin1String("reference")) {
                if (run % 2 == 0)
                    programs.append({base, QStringLiteral("base ") + way});
                else
                    programs.prepend({base, QStringLiteral("base ") + way});
            }
            for (const auto& [program, key] : programs) {
                const QList<QByteArray> figures =
                    runChild(program, {QStringLiteral("--child"), way, clip, QString::number(lastFirstVideo)});
                const QList<QByteArray> pair = figures.isEmpty() ? QList<QByteArray>{} : figures.last().split(' ');
                if (pair.size() != 2) {
                    std::fprintf(stderr, "a %s run failed\n", qPrintable(key));
                    return 1;
                }
                total[key].push_back(pair[0].toDouble());
                stall[key].push_back(pair[1].toDouble());
                if (key == QLatin1String("whole"))
                    lastFirstVideo = pair[0].toDouble();
            }
        }
    }
    const double reference = BenchSupport::median(stall[QStringLiteral("reference")]);
    for (const QString& way : ways) {
        const auto& s = stall[way];
        const double median = BenchSupport::median(s);
        std::printf("%-10s first video %5.0f ms (median); longest interface stall %6.1f ms median, %6.1f ms worst, "
                    "%5.1fx the reference\n",
                    qPrintable(way), BenchSupport::median(total[way]), median, *std::max_element(s.begin(), s.end()),
                    reference > 0 ? median / reference : 0.0);
    }
    if (!base.isEmpty()) {
        for (const QString& way : ways) {
            const QString key = QStringLiteral("base ") + way;
            if (!total.count(key))
                continue;
            const double here = BenchSupport::median(total[way]), there = BenchSupport::median(total[key]);
            const double stallHere = BenchSupport::median(stall[way]), stallThere = BenchSupport::median(stall[key]);
            std::printf("%-10s against the base: first video %5.0f / %5.0f ms = %.3f; longest stall %6.1f / %6.1f ms "
                        "= %.3f\n",
                        qPrintable(way), here, there, here / there, stallHere, stallThere,
                        stallThere > 0 ? stallHere / stallThere : 0.0);
        }
    }
    return 0;
}
