#include "Editing/AdjustmentPreviewer.h"

#include "Editing/AdjustmentPlan.h"
#include "Editing/AdjustmentProxyRenderer.h"
#include "Editing/ImageEnhancer.h"
#include "Utilities/VipsDecoder.h"
#include "Utilities/VipsRuntime.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <vips/vips8>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

constexpr int kMaxProxySide = 1600;
constexpr int kMaxThreads = 6;
// Niceness of the pool's threads: the main thread wins a shared core most
// of the time, while the renders keep most of the machine's other cores.
constexpr int kPoolNiceness = 4;
// Bands thinner than this cost more in set-up than they gain.
constexpr int kMinBandRows = 64;

vips::VImage toVips(const QImage& source)
{
    const bool alpha = source.hasAlphaChannel();
    const QImage image = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int bands = alpha ? 4 : 3;
    const size_t row = size_t(image.width()) * size_t(bands);
    std::vector<uchar> packed(row * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(packed.data() + size_t(y) * row, image.constScanLine(y), row);
    return vips::VImage::new_from_memory(packed.data(), packed.size(), image.width(), image.height(), bands,
                                         VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .copy_memory();
}

// The pool's threads give way to the interface's: on Linux each thread has
// its own niceness, so a render never keeps the main thread from a core.
void lowerThisThread()
{
#ifdef Q_OS_LINUX
    thread_local bool lowered = false;
    if (!lowered) {
        lowered = true;
        setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), kPoolNiceness);
    }
#endif
}

// A stage's rows in bands, taken by this thread and by helpers on `pool`
// as they get a thread; returns once every band has run. Helpers that start
// late find nothing left, so a busy pool only slows the stage down.
void runBanded(QThreadPool* pool, int helpers, int rows, const std::function<void(int top, int rows)>& work,
               const std::function<bool()>& cancelled)
{
    struct Shared {
        std::atomic<int> next{0};
        std::atomic<int> finished{0};
        int bands = 1;
        int rows = 0;
        std::function<void(int, int)> work;
        std::function<bool()> cancelled;
        std::mutex mutex;
        std::condition_variable allDone;
    };
    auto shared = std::make_shared<Shared>();
    // More bands than threads, so a thread the machine holds back costs less.
    shared->bands = std::clamp(rows / kMinBandRows, 1, 2 * (helpers + 1));
    shared->rows = rows;
    shared->work = work;
    shared->cancelled = cancelled;
    auto take = [shared] {
        lowerThisThread();
        for (;;) {
            const int band = shared->next++;
            if (band >= shared->bands)
                return;
            if (!shared->cancelled()) {
                const int top = int(qint64(shared->rows) * band / shared->bands);
                const int end = int(qint64(shared->rows) * (band + 1) / shared->bands);
                shared->work(top, end - top);
            }
            if (++shared->finished == shared->bands) {
                const std::lock_guard lock(shared->mutex);
                shared->allDone.notify_all();
            }
        }
    };
    for (int i = 0; i < std::min(helpers, shared->bands - 1); ++i)
        pool->start(take);
    take();
    std::unique_lock lock(shared->mutex);
    shared->allDone.wait(lock, [&] { return shared->finished.load() == shared->bands; });
}

} // namespace

// The picture the renders work on, reduced on the pool when first needed.
struct AdjustmentPreviewer::Source {
    QImage level;
    QSize size;
    std::once_flag reduced;
    QImage proxy;

    const QImage& get()
    {
        std::call_once(reduced, [this] {
            proxy = level.size() == size ? level
                                         : level.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            level = QImage();
        });
        return proxy;
    }
};

// The memory one render at a time works in: a newer render waits for the
// one it replaces to stop at its next band, then writes over the same bytes.
struct AdjustmentPreviewer::Memory {
    std::timed_mutex mutex;
    AdjustmentProxyRenderer::Workspace workspace;
    std::atomic<int> waiting{0}; // renders asking for it; the warm-up steps aside
    std::atomic<bool> retired{false};

    // False when `stop` said so first. An obsolete render leaves at once, so
    // it never holds a pool thread the newest one needs.
    bool lock(const std::function<bool()>& stop)
    {
        ++waiting;
        bool locked = false;
        while (!stop() && !(locked = mutex.try_lock_for(std::chrono::milliseconds(1)))) {
        }
        --waiting;
        return locked;
    }
};

AdjustmentPreviewer::AdjustmentPreviewer(QObject* parent)
    : QObject(parent)
    , m_generation(std::make_shared<std::atomic<quint64>>(0))
{
    VipsRuntime::ensureInitialized();
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, kMaxThreads));
}

AdjustmentPreviewer::~AdjustmentPreviewer()
{
    ++*m_generation;
    m_pool.waitForDone();
}

int AdjustmentPreviewer::proxySide(double fittedDevicePixels)
{
    if (!(fittedDevicePixels > 0))
        return kMaxProxySide;
    return int(std::min<double>(kMaxProxySide, std::ceil(fittedDevicePixels)));
}

int AdjustmentPreviewer::proxyLevel(const QList<QImage>& levels, int side)
{
    int chosen = 0;
    for (int i = 0; i < levels.size(); ++i) {
        if (std::max(levels[i].width(), levels[i].height()) >= side)
            chosen = i;
    }
    return chosen;
}

void AdjustmentPreviewer::setSource(const QImage& proxy)
{
    if (proxy.isNull()) {
        clear();
        return;
    }
    setSource(QList<QImage>{proxy}, proxy.size());
}

void AdjustmentPreviewer::setSource(const QList<QImage>& levels, QSize shown)
{
    clear();
    if (levels.isEmpty() || levels.first().isNull())
        return;
    const int side = shown.isValid() ? proxySide(std::max(shown.width(), shown.height())) : kMaxProxySide;
    const QImage& level = levels[proxyLevel(levels, side)];
    auto source = std::make_shared<Source>();
    source->level = level;
    const bool exact = shown.isValid() && std::max(shown.width(), shown.height()) <= side
                       && shown.width() <= level.width() && shown.height() <= level.height();
    source->size = exact ? shown : level.size();
    m_source = source;
    m_memory = std::make_shared<Memory>();
    warmUp();
}

void AdjustmentPreviewer::clear()
{
    ++*m_generation;
    if (m_memory)
        m_memory->retired = true;
    m_source.reset();
    m_memory.reset();
    m_vipsSource.reset();
}

QSize AdjustmentPreviewer::sourceSize() const
{
    return m_source ? m_source->size : QSize();
}

QImage AdjustmentPreviewer::proxy() const
{
    return m_source ? m_source->get() : QImage();
}

void AdjustmentPreviewer::warmUp()
{
    // Fresh memory costs a page fault per 4 KB when first written, which on
    // the first frames of a drag would cost more than the work itself.
    const std::shared_ptr<Source> source = m_source;
    const std::shared_ptr<Memory> memory = m_memory;
    m_pool.start([source, memory] {
        lowerThisThread();
        const QImage& proxy = source->get();
        for (bool more = true; more;) {
            // A step at a time, a render waiting going first.
            while (memory->waiting > 0 && !memory->retired)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!memory->lock([&] { return memory->retired.load(); }))
                return;
            more = AdjustmentProxyRenderer::warmUp(memory->workspace, proxy.size(), proxy.hasAlphaChannel());
            memory->mutex.unlock();
        }
    });
}

ImageAdjustments AdjustmentPreviewer::colourAndDetail(const ImageAdjustments& a)
{
    ImageAdjustments c = a;
    c.rotationQuarterTurns = 0;
    c.rotationDegrees = 0;
    c.flipHorizontal = false;
    c.flipVertical = false;
    return c;
}

int AdjustmentPreviewer::bandMargin(const ImageAdjustments& adjustments, int longer)
{
    const ImageAdjustments a = adjustments.effective();
    double margin = 0;
    // The plan's gaussians reach 3σ (their mask ends at amplitude 0.011).
    if (a.sharpen > 0)
        margin += 3 * AdjustmentPlan::sharpenSigma(longer);
    if (a.blur > 0)
        margin += 3 * AdjustmentPlan::blurSigma(a, longer);
    return int(std::ceil(margin)) + (margin > 0 ? 1 : 0);
}

std::optional<QImage> AdjustmentPreviewer::renderWhole(const QImage& proxy, const ImageAdjustments& adjustments,
                                                       bool opaque)
{
    VipsRuntime::ensureInitialized();
    try {
        const vips::VImage source = toVips(proxy);
        const AdjustmentPlan plan(colourAndDetail(adjustments),
                                  {source.width(), source.height(), source.bands() == 4, false}, opaque);
        return VipsDecoder::toQImage(plan.apply(source), {}, VipsDecoder::PixelLayout::Rgb32);
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

quint64 AdjustmentPreviewer::request(const ImageAdjustments& adjustments, bool opaque, Done done)
{
    const quint64 mine = ++*m_generation;
    if (!m_source)
        return mine;
    const std::shared_ptr<Source> source = m_source;
    const std::shared_ptr<Memory> memory = m_memory;
    const ImageAdjustments colour = colourAndDetail(adjustments);
    const std::shared_ptr<std::atomic<quint64>> generation = m_generation;
    const std::function<bool()> cancelled = [generation, mine] { return generation->load() != mine; };
    QPointer<AdjustmentPreviewer> self(this);
    QThreadPool* pool = &m_pool;
    const int helpers = m_pool.maxThreadCount() - 1;
    // The pool outlives the task: the destructor waits for it.
    m_pool.start([=] {
        Q_ASSERT(QThread::currentThread() != QCoreApplication::instance()->thread());
        if (cancelled())
            return;
        const QImage& proxy = source->get();
        QImage image;
        {
            if (!memory->lock(cancelled))
                return;
            const std::lock_guard lock(memory->mutex, std::adopt_lock);
            const AdjustmentProxyRenderer renderer(proxy, colour, opaque, &memory->workspace);
            for (int stage = 0; stage < renderer.stageCount() && !cancelled(); ++stage)
                runBanded(pool, helpers, renderer.rowsOf(stage),
                          [&renderer, stage](int top, int rows) { renderer.run(stage, top, rows); }, cancelled);
            if (!cancelled())
                image = renderer.result();
        }
        if (image.isNull())
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, image, done, cancelled] {
                if (self && !cancelled() && done)
                    done(image);
            },
            Qt::QueuedConnection);
    });
    return mine;
}

ImageAdjustments AdjustmentPreviewer::suggestEnhancement() const
{
    if (!m_source)
        return {};
    if (!m_vipsSource)
        m_vipsSource = std::make_shared<const vips::VImage>(toVips(m_source->get()));
    return ImageEnhancer::suggest(*m_vipsSource);
}
