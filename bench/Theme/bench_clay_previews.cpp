// The Clay folder previews against a bare loop doing the same work, in the
// same process: 60 subfolders of five large JPEGs (hard links to the
// corpus picture of ../shared/tools/mkcorpus.sh), each run with its own
// empty thumbnail disk cache. Times until all 60 previews are in, the
// lateness of a 1 ms main-thread timer throughout, and whether 1,000 tiles
// requested and cancelled within the 300 ms wait list anything.
//   bench_clay_previews [jpeg] [folders]   (defaults /tmp/corpus/jpeg24/img_000.jpg, 60)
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
#include <QtConcurrent/QtConcurrent>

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
    const QStringList bareTree = makeTree(QStringLiteral("bare"));
    const QStringList clayTree = makeTree(QStringLiteral("clay"));

    // The reference: two threads, each folder listed, sorted and its three newest thumbnailed.
    double bareSeconds = 0;
    {
        ThumbnailCache cache(root.filePath(QStringLiteral("cache-bare")));
        QThreadPool pool;
        pool.setMaxThreadCount(ClayFolderPreviews::loadThreads);
        std::atomic_int done{0};
        QElapsedTimer t;
        t.start();
        for (const QString& f : bareTree)
            pool.start([&, f] {
                bareLoad(f, cache);
                done.fetch_add(1);
            });
        pool.waitForDone();
        bareSeconds = t.nsecsElapsed() / 1e9;
    }

    double claySeconds = 0;
    double lateness = 0;
    {
        ThumbnailCache cache(root.filePath(QStringLiteral("cache-clay")));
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
        for (const QString& f : clayTree)
            previews.request(f, [&](const ClayFolderPreviews::Preview&) { ++answered; });
        if (!waitUntil([&] { return answered == folders; }))
            std::fprintf(stderr, "only %d of %d previews came\n", answered, folders);
        claySeconds = t.nsecsElapsed() / 1e9;
        lateness = meter.p99();
    }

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
            const QString f = clayTree.value(i % folders) + QStringLiteral("/../x%1").arg(i);
            previews.cancel(previews.request(f, [](const ClayFolderPreviews::Preview&) {}), f);
        }
        requestMs = t.nsecsElapsed() / 1e6;
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        listed = previews.listings();
    }

    std::printf("%d folders of 5 × %s:\n", folders, qPrintable(QFileInfo(jpeg).fileName()));
    std::printf("  bare 2-thread loop %.2f s; Clay previews %.2f s (%.2f×; aim ≤ 1.1× + 0.3 s = %.2f s)\n", bareSeconds,
                claySeconds, claySeconds / bareSeconds, 1.1 * bareSeconds + 0.3);
    std::printf("  1 ms timer lateness p99 %.2f ms (aim ≤ 8 ms)\n", lateness);
    std::printf("  1,000 requests and cancels in %.1f ms: %d listed (aim 0)\n", requestMs, listed);
    return 0;
}
