#include "Editing/ImageEncoder.h"

#include "Editing/EncodeHeartbeat.h"

#include "Platform/AtomicFileWriter.h"
#include "Platform/PosixFile.h"
#include "Platform/ProbeChild.h"
#include "Platform/QuitSignals.h"
#include "Utilities/Localization.h"
#include "Utilities/LogText.h"
#include "Utilities/SystemErrorText.h"
#include "Utilities/VipsDecoder.h"
#include "Utilities/VipsRuntime.h"

#include <QBuffer>
#include <QDebug>
#include <QImageWriter>
#include <QMutex>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>
#include <unistd.h>

namespace ImageEncoder {

namespace {

constexpr int kLossyQuality = 92;

QString writeFailed(const QString& reason)
{
    return Localization::format("写入文件失败：%@", reason);
}

// Watches one encode's computation: each step libvips reports (its pixels'
// evaluation, the WebP encoder's progress) is a step a quit waits for, and a
// cancelled token ends the encode at the next one. The kill goes to the image
// being computed, which the WebP encoder's own check looks at, and to ours;
// both are taken back at the end, so an image the operation cache hands out
// again is never found killed.
class EncodeWatch {
public:
    EncodeWatch(const vips::VImage& image, const CancellationToken& token) : m_image(image), m_token(token)
    {
        VipsImage* im = m_image.get_image();
        vips_image_set_progress(im, TRUE);
        m_handler = g_signal_connect(im, "eval", G_CALLBACK(onEval), this);
    }

    ~EncodeWatch()
    {
        VipsImage* im = m_image.get_image();
        g_signal_handler_disconnect(im, m_handler);
        vips_image_set_progress(im, FALSE);
        vips_image_set_kill(im, FALSE);
        if (m_killed) {
            vips_image_set_kill(m_killed, FALSE);
            g_object_unref(m_killed);
        }
    }

    EncodeWatch(const EncodeWatch&) = delete;
    EncodeWatch& operator=(const EncodeWatch&) = delete;

private:
    static void onEval(VipsImage* image, VipsProgress* progress, EncodeWatch* self)
    {
        QuitSignals::noteProgress();
        if (!self->m_token.isCancelled())
            return;
        vips_image_set_kill(image, TRUE);
        if (!progress || !progress->im)
            return;
        vips_image_set_kill(progress->im, TRUE);
        std::lock_guard lock(self->m_mutex);
        if (!self->m_killed)
            self->m_killed = VIPS_IMAGE(g_object_ref(progress->im));
    }

    vips::VImage m_image;
    const CancellationToken& m_token;
    gulong m_handler = 0;
    std::mutex m_mutex;
    VipsImage* m_killed = nullptr;
};

// A libvips target over our own descriptor that remembers the first system
// error, so the user hears "磁盘空间不足" rather than a generic
// failure, and that stops writing once the save is cancelled.
struct DescriptorTarget {
    int fd;
    const CancellationToken* token;
    EncodeHeartbeat::Computing* computing = nullptr;
    int error = 0;
    bool cancelled = false;

    static gint64 write(VipsTargetCustom*, const void* data, gint64 length, DescriptorTarget* self)
    {
        if (self->computing)
            self->computing->done();
        if (self->token->isCancelled()) {
            self->cancelled = true;
            return -1;
        }
        if (const int e = AtomicFileWriter::writeAll(self->fd, static_cast<const char*>(data), length)) {
            if (!self->error)
                self->error = e;
            return -1;
        }
        QuitSignals::noteProgress();
        return length;
    }

    static gint64 read(VipsTargetCustom*, void* data, gint64 length, DescriptorTarget* self)
    {
        for (;;) {
            const ssize_t n = ::read(self->fd, data, size_t(length));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && !self->error)
                self->error = errno;
            return n;
        }
    }

    static gint64 seek(VipsTargetCustom*, gint64 offset, int whence, DescriptorTarget* self)
    {
        const off_t at = ::lseek(self->fd, off_t(offset), whence);
        if (at < 0 && !self->error)
            self->error = errno;
        return at;
    }

    static int end(VipsTargetCustom*, DescriptorTarget*) { return 0; }

    vips::VTarget make()
    {
        VipsTargetCustom* custom = vips_target_custom_new();
        g_signal_connect(custom, "write", G_CALLBACK(&DescriptorTarget::write), this);
        g_signal_connect(custom, "read", G_CALLBACK(&DescriptorTarget::read), this);
        g_signal_connect(custom, "seek", G_CALLBACK(&DescriptorTarget::seek), this);
        g_signal_connect(custom, "end", G_CALLBACK(&DescriptorTarget::end), this);
        return vips::VTarget(VIPS_TARGET(custom));
    }
};

// Pixels and colour profile only: the metadata block is written separately.
vips::VImage withoutMetadata(const vips::VImage& picture)
{
    vips::VImage image = picture.copy();
    const bool pages = image.get_typeof(kPagesField) != 0;
    char** fields = vips_image_get_fields(image.get_image());
    for (char** f = fields; *f; ++f) {
        const QByteArray name(*f);
        const bool header = name == "width" || name == "height" || name == "bands" || name == "format"
            || name == "coding" || name == "interpretation" || name == "xoffset" || name == "yoffset"
            || name == "xres" || name == "yres" || name == "filename";
        const bool animation = pages
            && (name == VIPS_META_PAGE_HEIGHT || name == "delay" || name == "loop" || name == "gif-delay"
                || name == "gif-loop");
        if (!header && !animation && name != VIPS_META_ICC_NAME)
            vips_image_remove(image.get_image(), *f);
    }
    g_strfreev(fields);
    return image;
}

bool hasAlpha(const vips::VImage& image)
{
    return image.bands() == 2 || image.bands() == 4;
}

vips::VImage onWhite(const vips::VImage& image)
{
    if (!hasAlpha(image))
        return image;
    const double max = image.format() == VIPS_FORMAT_USHORT ? 65535 : 255;
    return image.flatten(vips::VImage::option()->set("background", std::vector<double>(image.bands() - 1, max)));
}

const char* saverName(Type type)
{
    switch (type) {
    case Type::jpeg: return "jpegsave_target";
    case Type::png: return "pngsave_target";
    case Type::heic:
    case Type::avif: return "heifsave_target";
    case Type::webp: return "webpsave_target";
    case Type::tiff: return "tiffsave_target";
    case Type::gif: return "gifsave_target";
    case Type::bmp: return nullptr;
    }
    return nullptr;
}


// Whether the HEIF saver writes a 16 x 16 picture (of 16 bits when `bits`
// is given, asked at that depth) with `compression`.
bool heifProbeSaves(VipsForeignHeifCompression compression, int bits = 0)
{
    try {
        const vips::VImage probe =
            bits > 0 ? vips::VImage::black(16, 16, vips::VImage::option()->set("bands", 3))
                           .cast(VIPS_FORMAT_USHORT)
                           .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16))
                     : vips::VImage::black(16, 16, vips::VImage::option()->set("bands", 3))
                           .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                           .cast(VIPS_FORMAT_UCHAR);
        void* data = nullptr;
        size_t length = 0;
        const int failed =
            bits > 0 ? vips_heifsave_buffer(probe.get_image(), &data, &length, "bitdepth", bits, "compression",
                                            compression, nullptr)
                     : vips_heifsave_buffer(probe.get_image(), &data, &length, "compression", compression, nullptr);
        const bool ok = failed == 0 && data && length > 0;
        g_free(data);
        vips_error_clear();
        return ok;
    } catch (const vips::VError&) {
        vips_error_clear();
        return false;
    }
}

constexpr const char* kProbeOption = "--heif-probe";
// A probe writes a 16 x 16 picture: far longer is an encoder that hangs.
constexpr auto kProbeLimit = std::chrono::seconds(60);

VipsForeignHeifCompression compressionOf(Type type)
{
    return type == Type::avif ? VIPS_FOREIGN_HEIF_COMPRESSION_AV1 : VIPS_FOREIGN_HEIF_COMPRESSION_HEVC;
}

struct DepthTrials {
    QMutex mutex;
    DepthTrial trial;
    QString program;
    std::map<Type, int> found;
    // The AV1 check's answer, read without the lock: 0 not known, 1 no, 2 yes.
    std::atomic_int av1{0};
};

DepthTrials& depthTrials()
{
    static DepthTrials trials;
    return trials;
}

// The probe save in the probe program, where an encoder that aborts or
// hangs (Debian's AV1 encoder asserts at some depths) ends only that
// process; in this process where no program is set (tools and tests).
bool probeSaves(const QString& program, Type type, int bits)
{
    if (program.isEmpty())
        return heifProbeSaves(compressionOf(type), bits);
    const ProbeChild::Outcome outcome =
        ProbeChild::run(program,
                        {QString::fromLatin1(kProbeOption), type == Type::avif ? QStringLiteral("avif") : QStringLiteral("heic"),
                         QString::number(bits)},
                        kProbeLimit);
    if (!outcome.exited || outcome.status > 1)
        qWarning().noquote() << QStringLiteral("Lumvex: the %1 encoder probe at %2 bits %3")
                                    .arg(type == Type::avif ? QStringLiteral("AV1") : QStringLiteral("HEVC"))
                                    .arg(bits > 0 ? bits : 8)
                                    .arg(outcome.timedOut ? QStringLiteral("did not finish and was stopped")
                                         : outcome.signal ? QStringLiteral("ended with signal %1").arg(outcome.signal)
                                         : outcome.startError
                                             ? QStringLiteral("could not start: ") + LogText::systemError(outcome.startError)
                                             : QStringLiteral("ended with status %1").arg(outcome.status));
    return outcome.succeeded();
}

// A build of libheif may list AV1 yet have no encoder for it.
bool encodesAv1()
{
    DepthTrials& trials = depthTrials();
    if (const int known = trials.av1.load())
        return known == 2;
    QMutexLocker lock(&trials.mutex);
    if (trials.av1.load() == 0)
        trials.av1.store(probeSaves(trials.program, Type::avif, 0) ? 2 : 1);
    return trials.av1.load() == 2;
}

std::optional<QString> writeBmp(const vips::VImage& picture, int fd)
{
    const std::optional<QImage> image = VipsDecoder::toQImage(onWhite(picture));
    if (!image)
        return writeFailed(Localization::text("渲染失败"));
    // Encoded in memory and written by us, so a failed write has its errno.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !QImageWriter(&buffer, "bmp").write(*image))
        return writeFailed(Localization::text("编码失败"));
    if (const int error = AtomicFileWriter::writeAll(fd, bytes.constData(), bytes.size()))
        return writeFailed(SystemErrorText::of(error));
    return std::nullopt;
}

} // namespace

Type typeForExtension(const QString& extension)
{
    if (extension == QLatin1String("png"))
        return Type::png;
    if (extension == QLatin1String("heic") || extension == QLatin1String("heif"))
        return Type::heic;
    if (extension == QLatin1String("webp"))
        return Type::webp;
    if (extension == QLatin1String("tiff") || extension == QLatin1String("tif"))
        return Type::tiff;
    if (extension == QLatin1String("bmp"))
        return Type::bmp;
    if (extension == QLatin1String("avif"))
        return Type::avif;
    return Type::jpeg;
}

int bitsPerChannel(Type type, bool sixteenBitPicture)
{
    if (!sixteenBitPicture)
        return 8;
    switch (type) {
    case Type::png:
    case Type::tiff: return 16;
    case Type::heic:
    case Type::avif: return heifEncoderBits(type);
    case Type::jpeg:
    case Type::webp:
    case Type::bmp:
    case Type::gif: return 8;
    }
    return 8;
}

int heifEncoderBits(Type type)
{
    if (type != Type::heic && type != Type::avif)
        return 8;
    DepthTrials& trials = depthTrials();
    // Held through the trial: two saves at once try the encoder once.
    QMutexLocker lock(&trials.mutex);
    if (const auto it = trials.found.find(type); it != trials.found.end())
        return it->second;
    int bits = 8;
    for (int candidate : {12, 10}) {
        if (trials.trial ? trials.trial(type, candidate) : probeSaves(trials.program, type, candidate)) {
            bits = candidate;
            break;
        }
    }
    trials.found[type] = bits;
    return bits;
}

void setDepthTrial(DepthTrial trial)
{
    DepthTrials& trials = depthTrials();
    QMutexLocker lock(&trials.mutex);
    trials.trial = std::move(trial);
    trials.found.clear();
}

void setProbeProgram(const QString& program)
{
    DepthTrials& trials = depthTrials();
    QMutexLocker lock(&trials.mutex);
    trials.program = program;
    trials.found.clear();
    trials.av1.store(0);
}

std::optional<int> answerProbe(int argc, char** argv, const DepthTrial& save)
{
    if (argc < 2 || std::strcmp(argv[1], kProbeOption) != 0)
        return std::nullopt;
    // An encoder that aborts leaves no core and no crash record.
    ProbeChild::enterChild();
    // The depths the usage names: 0, or 8 to 16.
    const auto isBits = [](const char* text) {
        const std::string_view digits(text);
        if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        const int bits = std::atoi(text);
        return bits == 0 || (bits >= 8 && bits <= 16);
    };
    if (argc != 4 || (std::strcmp(argv[2], "heic") != 0 && std::strcmp(argv[2], "avif") != 0) || !isBits(argv[3])) {
        std::fprintf(stderr, "usage: %s %s heic|avif BITS (0 for the 8-bit check, else 8 to 16)\n", argv[0], kProbeOption);
        return 2;
    }
    const Type type = std::strcmp(argv[2], "avif") == 0 ? Type::avif : Type::heic;
    const int bits = std::atoi(argv[3]);
    if (save)
        return save(type, bits) ? 0 : 1;
    if (!VipsRuntime::ensureInitialized())
        return 2;
    return heifProbeSaves(compressionOf(type), bits) ? 0 : 1;
}

int qualityPercent(double quality)
{
    if (!std::isfinite(quality))
        return 100;
    const double percent = std::clamp(quality * 100, 1.0, 100.0);
    const double nearest = std::round(percent);
    // Truncated, so 0.999 shows and writes 99, but never a whole number
    // lost to binary rounding.
    return int(std::abs(percent - nearest) < 1e-9 ? nearest : std::trunc(percent));
}

bool canWrite(Type type)
{
    const char* saver = saverName(type);
    if (saver && vips_type_find("VipsOperation", saver) == 0)
        return false;
    return type != Type::avif || encodesAv1();
}

std::optional<QString> encode(const vips::VImage& picture, const EditMetadata& metadata, Type type, int fd,
                              const QString& path, const CancellationToken& token, std::optional<double> quality)
{
    const int q = quality ? qualityPercent(*quality) : kLossyQuality;
    if (!canWrite(type))
        return Localization::text("当前系统不支持输出此格式");
    const int width = picture.width();
    const int height = picture.height();
    if (type == Type::bmp)
        return writeBmp(picture, fd);

    // libvips keeps one error text for the whole process, and loads that
    // succeed leave notes in it too (its HEIF loader notes a seek past the
    // end of every file it reads): emptied here, the log shows this save's
    // own reason, not a stale "source: bad seek".
    vips_error_clear();
    // Until the first write: WebP and HEIF compute the whole file first.
    EncodeHeartbeat::Computing computing;
    DescriptorTarget sink{fd, &token, &computing};
    try {
        vips::VImage image = withoutMetadata(picture);
        const EncodeWatch watch(image, token);
        const bool sixteen = image.format() == VIPS_FORMAT_USHORT;
        // The savers take the depth from the interpretation: 16-bit values
        // marked as 8-bit sRGB would be cut to 8 bits.
        if (sixteen && image.interpretation() == VIPS_INTERPRETATION_sRGB)
            image = image.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
        vips::VTarget target = sink.make();
        switch (type) {
        case Type::jpeg:
            onWhite(image).jpegsave_target(target, vips::VImage::option()->set("Q", q));
            break;
        case Type::png: image.pngsave_target(target); break;
        case Type::webp: image.webpsave_target(target, vips::VImage::option()->set("Q", q)); break;
        case Type::tiff:
            image.tiffsave_target(target, vips::VImage::option()->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE));
            break;
        case Type::heic:
        case Type::avif: {
            // The HEIF saver takes EXIF as data; nothing can edit the file afterwards.
            const QByteArray exif = metadata.exifBlock(width, height);
            if (!exif.isEmpty()) {
                image.set(VIPS_META_EXIF_NAME, nullptr, const_cast<char*>(exif.constData()), size_t(exif.size()));
                // The saver rewrites the orientation tag from this field.
                image.set(VIPS_META_ORIENTATION, 1);
            }
            const int bits = bitsPerChannel(type, sixteen);
            // An encoder with 8 bits alone gets the top byte of each value,
            // not values cut off at 255.
            if (sixteen && bits == 8) {
                const VipsInterpretation eight = image.interpretation() == VIPS_INTERPRETATION_GREY16
                                                     ? VIPS_INTERPRETATION_B_W
                                                     : VIPS_INTERPRETATION_sRGB;
                image = image.cast(VIPS_FORMAT_UCHAR, vips::VImage::option()->set("shift", true))
                            .copy(vips::VImage::option()->set("interpretation", eight));
            }
            image.heifsave_target(target, vips::VImage::option()
                                              ->set("Q", q)
                                              ->set("bitdepth", bits)
                                              ->set("compression", type == Type::avif ? VIPS_FOREIGN_HEIF_COMPRESSION_AV1
                                                                                      : VIPS_FOREIGN_HEIF_COMPRESSION_HEVC));
            // The saver may not pass a failed write on: the target's own note decides.
            if (sink.error)
                return writeFailed(SystemErrorText::of(sink.error));
            if (sink.cancelled)
                return writeFailed(SystemErrorText::of(ECANCELED));
            return std::nullopt;
        }
        case Type::gif:
            // Without metadata: GIF has no place for it.
            image.gifsave_target(target);
            if (sink.error)
                return writeFailed(SystemErrorText::of(sink.error));
            if (sink.cancelled)
                return writeFailed(SystemErrorText::of(ECANCELED));
            return std::nullopt;
        case Type::bmp: break;
        }
    } catch (const vips::VError& e) {
        if (sink.error)
            return writeFailed(SystemErrorText::of(sink.error));
        if (sink.cancelled || token.isCancelled())
            return writeFailed(SystemErrorText::of(ECANCELED));
        // The library's own text is English and for developers.
        qWarning("Lumvex: saving failed: %s", e.what());
        return writeFailed(Localization::text("编码失败"));
    }
    if (sink.error)
        return writeFailed(SystemErrorText::of(sink.error));
    if (const auto error = metadata.writeInto(path, width, height))
        return writeFailed(*error);
    return std::nullopt;
}

} // namespace ImageEncoder
