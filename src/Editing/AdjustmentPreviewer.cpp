#include "Editing/AdjustmentPreviewer.h"

#include "Editing/AdjustmentPlan.h"
#include "Editing/ImageEnhancer.h"
#include "Utilities/VipsDecoder.h"
#include "Utilities/VipsRuntime.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <vips/vips8>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

constexpr int kMaxProxySide = 1600;
constexpr int kMaxThreads = 6;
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

// One band of rows [top, top + rows) of `source`, rendered with `margin`
// rows of context on each side, written into `out`'s rows.
bool renderBand(const vips::VImage& source, const AdjustmentPlan& plan, int top, int rows, int margin, QImage& out,
                const VipsDecoder::CancelCheck& cancelled)
{
    const int from = std::max(0, top - margin);
    const int to = std::min(source.height(), top + rows + margin);
    vips::VImage band = source.crop(0, from, source.width(), to - from);
    vips::VImage rendered = plan.apply(band).crop(0, top - from, source.width(), rows);
    const std::optional<QImage> pixels = VipsDecoder::toQImage(rendered, cancelled, VipsDecoder::PixelLayout::Rgb32);
    if (!pixels || pixels->width() != out.width() || pixels->height() != rows)
        return false;
    const QImage converted = pixels->format() == out.format() ? *pixels : pixels->convertToFormat(out.format());
    const size_t bytes = size_t(out.bytesPerLine());
    for (int y = 0; y < rows; ++y)
        std::memcpy(out.scanLine(top + y), converted.constScanLine(y), std::min(bytes, size_t(converted.bytesPerLine())));
    return true;
}

// The plan's blur of `image` (RGB32 or premultiplied ARGB32) at `sigma`
// pixels: above 4 on a copy shrunk by 2^k to σ ≤ 4, enlarged back, which
// a preview cannot tell apart and which costs a fraction.
std::optional<QImage> blurred(const QImage& image, double sigma, const VipsDecoder::CancelCheck& cancelled)
{
    // Every channel blurs alike, premultiplied alpha included, so the bytes
    // go through as four bands whatever their order.
    vips::VImage in = vips::VImage::new_from_memory(const_cast<uchar*>(image.constBits()), size_t(image.sizeInBytes()),
                                                    image.bytesPerLine() / 4, image.height(), 4, VIPS_FORMAT_UCHAR);
    int shrink = 1;
    while (sigma / shrink > 4 && std::min(image.width(), image.height()) / (shrink * 2) >= 8)
        shrink *= 2;
    vips::VImage small = shrink > 1 ? in.shrink(shrink, shrink) : in;
    vips::VImage soft = small.gaussblur(sigma / shrink, vips::VImage::option()
                                                            ->set("min_ampl", 0.011)
                                                            ->set("precision", VIPS_PRECISION_FLOAT));
    if (shrink > 1)
        soft = soft.resize(double(in.width()) / soft.width(),
                           vips::VImage::option()->set("vscale", double(in.height()) / soft.height())
                               ->set("kernel", VIPS_KERNEL_LINEAR));
    soft = soft.cast(VIPS_FORMAT_UCHAR).crop(0, 0, in.width(), in.height());
    VipsDecoder::stopWhenCancelled(soft, cancelled);
    size_t length = 0;
    void* bytes = soft.write_to_memory(&length);
    if (!bytes)
        return std::nullopt;
    QImage out(image.size(), image.format());
    const size_t row = size_t(image.bytesPerLine());
    for (int y = 0; y < image.height() && (y + 1) * row <= length; ++y)
        std::memcpy(out.scanLine(y), static_cast<const uchar*>(bytes) + size_t(y) * row,
                    std::min(row, size_t(out.bytesPerLine())));
    g_free(bytes);
    return out;
}

} // namespace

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
    ++*m_generation;
    if (proxy.isNull()) {
        clear();
        return;
    }
    m_source = std::make_shared<const vips::VImage>(toVips(proxy));
    m_sourceSize = proxy.size();
    m_sourceHasAlpha = proxy.hasAlphaChannel();
}

void AdjustmentPreviewer::clear()
{
    ++*m_generation;
    m_source.reset();
    m_sourceSize = {};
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
        margin += 3 * std::max(0.0015 * longer, 1.0);
    if (a.blur > 0)
        margin += 3 * 0.01 * longer * a.blur;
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
    const std::shared_ptr<const vips::VImage> source = m_source;
    const int width = m_sourceSize.width(), height = m_sourceSize.height();
    const ImageAdjustments colour = colourAndDetail(adjustments);
    const bool alphaOut = m_sourceHasAlpha && !opaque;
    const bool sourceAlpha = m_sourceHasAlpha;
    // A wide blur runs once on a shrunk copy after the bands, not in them.
    const double blurSigma = 0.01 * std::max(width, height) * colour.effective().blur;
    const bool blurAfter = blurSigma > 4;
    ImageAdjustments banded = colour;
    if (blurAfter)
        banded.blur = 0;

    struct Job {
        QImage out;
        std::atomic<int> remaining{0};
        std::atomic<bool> failed{false};
        // Made by the first band that needs it: the gamma table alone is
        // 65536 powers, too much for the main thread on every slider step.
        std::once_flag planned;
        std::unique_ptr<const AdjustmentPlan> plan;
    };
    auto job = std::make_shared<Job>();
    job->out = QImage(width, height, alphaOut ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (job->out.isNull())
        return mine;
    const int bands = std::clamp(height / kMinBandRows, 1, m_pool.maxThreadCount());
    const int margin = bandMargin(banded, std::max(width, height));
    job->remaining = bands;
    const std::shared_ptr<std::atomic<quint64>> generation = m_generation;
    QPointer<AdjustmentPreviewer> self(this);
    auto cancelled = [generation, mine] { return generation->load() != mine; };

    for (int i = 0; i < bands; ++i) {
        const int top = int(qint64(height) * i / bands);
        const int rows = int(qint64(height) * (i + 1) / bands) - top;
        m_pool.start([=] {
            Q_ASSERT(QThread::currentThread() != QCoreApplication::instance()->thread());
            if (!cancelled() && !job->failed) {
                try {
                    std::call_once(job->planned, [&] {
                        job->plan = std::make_unique<const AdjustmentPlan>(
                            banded, AdjustmentPlan::Input{width, height, sourceAlpha, false}, opaque);
                    });
                    if (!renderBand(*source, *job->plan, top, rows, margin, job->out, cancelled))
                        job->failed = true;
                } catch (const vips::VError&) {
                    vips_error_clear();
                    job->failed = true;
                }
            }
            if (--job->remaining > 0)
                return;
            if (cancelled() || job->failed)
                return;
            if (blurAfter) {
                try {
                    std::optional<QImage> soft = blurred(job->out, blurSigma, cancelled);
                    if (!soft || cancelled())
                        return;
                    job->out = std::move(*soft);
                } catch (const vips::VError&) {
                    vips_error_clear();
                    return;
                }
            }
            QMetaObject::invokeMethod(
                self.data(),
                [self, job, done, cancelled] {
                    if (self && !cancelled() && done)
                        done(job->out);
                },
                Qt::QueuedConnection);
        });
    }
    return mine;
}

ImageAdjustments AdjustmentPreviewer::suggestEnhancement() const
{
    if (!m_source)
        return {};
    return ImageEnhancer::suggest(*m_source);
}
