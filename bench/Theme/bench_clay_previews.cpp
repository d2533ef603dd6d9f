// The Clay folder previews against a bare loop doing the same work, in the
// same process: 60 subfolders of five large JPEGs (hard links to the
// corpus picture of ../shared/tools/mkcorpus.sh), each run with its own
// empty thumbnail disk cache, taking turns. Times until all 60 previews are in, the
// lateness of a 1 ms main-thread timer throughout, and whether 1,000 tiles
// requested and cancelled within the 300 ms wait list anything.
//   bench_clay_previews [jpeg] [folders] [rounds]   (defaults /tmp/corpus/jpeg24/img_000.jpg, 60, 2)
#include "BenchSupport.h"

#include "App/Theme/ClayFolderPreviews.h"
#include "Services/FolderScanner.h"
#include "Services/ThumbnailCache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace BenchSupport;

namespace {

// The worst lateness of a 1 ms timer, as a list of every tick's lateness.
class Lateness : public QObject {
public:
    Lateness()
    {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last)
                m_late.push_back(std::max(0.0, (now - m_last) / 1e6 - 1.0));
            m_last = now;
        });
        m_timer.start();
    }
    double max() const { return m_late.empty() ? 0 : *std::max_element(m_late.begin(), m_late.end()); }
    double p99() const
    {
        std::vector<double> v = m_late;
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(0.99 * double(v.size())))];
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<double> m_late;
};

std::optional<ClayFolderPreviews::Preview> bareLoad(const QString& folder, ThumbnailCache& cache)
{
    FolderScanner::FolderContents contents = FolderScanner::scanFolder(folder);
    std::vector<const ImageRecord*> images;
    for (const ImageRecord& r : contents.files) {
        if (FolderScanner::isImageExtension(r.format))
            images.push_back(&r);
    }
    std::stable_sort(images.begin(), images.end(),
                     [](const ImageRecord* a, const ImageRecord* b) { return a->modifiedAt > b->modifiedAt; });
    ClayFolderPreviews::Preview p;
    for (size_t i = 0; i < std::min<size_t>(3, images.size()); ++i) {
        if (auto image = cache.thumbnailFor(images[i]->path, images[i]->modifiedAt, 192))
            p.images << *image;
    }
    p.imageCount = qsizetype(images.size());
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString jpeg = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/corpus/jpeg24/img_000.jpg");
    const int folders = argc > 2 ? std::atoi(argv[2]) : 60;
    const int rounds = std::max(1, argc > 3 ? std::atoi(argv[3]) : 2);
    if (!QFileInfo::exists(jpeg)) {
        std::fprintf(stderr, "no %s: make it with ../shared/tools/mkcorpus.sh /tmp/corpus 1\n", qPrintable(jpeg));
        return 1;
    }
    QTemporaryDir root;
    auto makeTree = [&](const QString& name) {
        QStringList out;
        for (int i = 0; i < folders; ++i) {
            const QString f = root.filePath(QStringLiteral("%1/album %2").arg(name).arg(i, 2, 10, QLatin1Char('0')));
            QDir().mkpath(f);
            for (int k = 0; k < 5; ++k) {
                const QString path = f + QStringLiteral("/IMG_%1.jpg").arg(k);
                if (::link(QFile::encodeName(jpeg).constData(), QFile::encodeName(path).constData()) != 0 && errno != EEXIST) {
                    QFile::copy(jpeg, path);
                }
            }
            out << f;
        }
        return out;
    };
    warmPageCache({jpeg});
    const QStringList cancelTree = makeTree(QStringLiteral("cancel"));

    // The reference, two threads each listing, sorting and thumbnailing the
    // three newest of a folder, and the previews take turns (reference,
    // previews, previews, reference, …), each with its own tree and empty
    // disk cache, so a change of the machine's load falls on both. The main
    // thread turns its event loop throughout: the timer's lateness in the
    // reference is what the machine alone costs.
    struct Run {
        double seconds = 0;
        double lateP99 = 0;
        double lateMax = 0;
    };
    int round = 0;
    auto runBare = [&]() {
        const QStringList tree = makeTree(QStringLiteral("bare%1").arg(++round));
        ThumbnailCache cache(root.filePath(QStringLiteral("cache%1").arg(round)));
        QThreadPool pool;
        pool.setMaxThreadCount(ClayFolderPreviews::loadThreads);
        std::atomic_int done{0};
        Lateness meter;
        QElapsedTimer t;
        t.start();
        for (const QString& f : tree)
            pool.start([&, f] {
                bareLoad(f, cache);
                done.fetch_add(1);
            });
        waitUntil([&] { return done.load() == folders; });
        Run run{t.nsecsElapsed() / 1e9, meter.p99(), meter.max()};
        pool.waitForDone();
        return run;
    };
    auto runClay = [&]() {
        const QStringList tree = makeTree(QStringLiteral("clay%1").arg(++round));
        ThumbnailCache cache(root.filePath(QStringLiteral("cache%1").arg(round)));
        ClayFolderPreviews::Hooks hooks;
        hooks.thumbnail = [&cache](const QString& path, double at, int px, const CancellationToken& token) {
            return cache.thumbnailFor(path, at, px, token);
        };
        hooks.allowsNetwork = [] { return true; };
        ClayFolderPreviews previews(hooks);
        Lateness meter;
        int answered = 0;
        QElapsedTimer t;
        t.start();
        for (const QString& f : tree)
            previews.request(f, [&](const ClayFolderPreviews::Preview&) { ++answered; });
        if (!waitUntil([&] { return answered == folders; }))
            std::fprintf(stderr, "only %d of %d previews came\n", answered, folders);
        return Run{t.nsecsElapsed() / 1e9, meter.p99(), meter.max()};
    };
    std::vector<Run> bare, clay;
    for (int i = 0; i < rounds; ++i) {
        if (i % 2 == 0) {
            bare.push_back(runBare());
            clay.push_back(runClay());
        } else {
            clay.push_back(runClay());
            bare.push_back(runBare());
        }
    }
    auto total = [](const std::vector<Run>& runs, double Run::*field) {
        double sum = 0;
        for (const Run& r : runs)
            sum += r.*field;
        return sum / double(runs.size());
    };
    const double bareSeconds = total(bare, &Run::seconds);
    const double claySeconds = total(clay, &Run::seconds);

    // A thousand cells scrolled past within the wait.
    int listed = 0;
    double requestMs = 0;
    {
        ClayFolderPreviews::Hooks hooks;
        hooks.allowsNetwork = [] { return true; };
        ClayFolderPreviews previews(hooks);
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 1000; ++i) {
            const QString f = cancelTree.value(i % folders) + QStringLiteral("/../x%1").arg(i);
            previews.cancel(previews.request(f, [](const ClayFolderPreviews::Preview&) {}), f);
        }
        requestMs = t.nsecsElapsed() / 1e6;
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        listed = previews.listings();
    }

    std::printf("%d folders of 5 × %s, %d rounds of each:\n", folders, qPrintable(QFileInfo(jpeg).fileName()), rounds);
    for (int i = 0; i < rounds; ++i)
        std::printf("  round %d: bare %.2f s, previews %.2f s (%.2f×); timer lateness p99 bare %.2f ms, previews "
                    "%.2f ms; worst bare %.1f ms, previews %.1f ms\n",
                    i + 1, bare[size_t(i)].seconds, clay[size_t(i)].seconds,
                    clay[size_t(i)].seconds / bare[size_t(i)].seconds, bare[size_t(i)].lateP99, clay[size_t(i)].lateP99,
                    bare[size_t(i)].lateMax, clay[size_t(i)].lateMax);
    std::printf("  bare 2-thread loop %.2f s; Clay previews %.2f s (%.2f×; aim ≤ 1.1× + 0.3 s = %.2f s)\n", bareSeconds,
                claySeconds, claySeconds / bareSeconds, 1.1 * bareSeconds + 0.3);
    std::printf("  1 ms timer lateness p99 %.2f ms during the previews (aim ≤ 8 ms), %.2f ms during the bare loop\n",
                total(clay, &Run::lateP99), total(bare, &Run::lateP99));
    std::printf("  1,000 requests and cancels in %.1f ms: %d listed (aim 0)\n", requestMs, listed);
    return 0;
}
