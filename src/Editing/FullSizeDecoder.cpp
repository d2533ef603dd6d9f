#include "Editing/FullSizeDecoder.h"

#include "Utilities/InputLimits.h"
#include "Utilities/Localization.h"
#include "Utilities/VipsRuntime.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FullSizeDecoder {

namespace {

QString unreadable()
{
    return Localization::text("无法读取图片");
}

QString undecodable()
{
    return Localization::text("解码失败");
}

bool withinCeiling(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= InputLimits::kMaxSide && height <= InputLimits::kMaxSide
        && width * height <= InputLimits::kMaxDecodePixels;
}

// The loaders edits accept; anything else (PDF, SVG, FITS…) is not a picture
// the editors write back, whatever its name says.
bool isEditableLoader(const char* name)
{
    static const char* const allowed[] = {"VipsForeignLoadJpegSource", "VipsForeignLoadPngSource",
                                          "VipsForeignLoadWebpSource", "VipsForeignLoadTiffSource",
                                          "VipsForeignLoadHeifSource"};
    for (const char* a : allowed)
        if (name && std::strcmp(name, a) == 0)
            return true;
    return false;
}

QByteArray blob(const vips::VImage& image, const char* field)
{
    if (image.get_typeof(field) == 0)
        return {};
    size_t length = 0;
    const void* data = image.get_blob(field, &length);
    return QByteArray(static_cast<const char*>(data), qsizetype(length));
}

struct KillOnCancel {
    const CancellationToken* token;
};

void onEval(VipsImage* image, VipsProgress*, void* data)
{
    if (static_cast<KillOnCancel*>(data)->token->isCancelled())
        vips_image_set_kill(image, TRUE);
}

// BMP has no libvips loader that reads a descriptor: Qt's reader does.
std::variant<vips::VImage, QString> decodeBmp(int fd)
{
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return unreadable();
    QImageReader reader(&file, "bmp");
    if (!reader.canRead())
        return unreadable();
    const QSize size = reader.size();
    if (!withinCeiling(size.width(), size.height()))
        return undecodable();
    QImage image = reader.read();
    if (image.isNull())
        return undecodable();
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int bands = image.hasAlphaChannel() ? 4 : 3;
    std::vector<uchar> packed(size_t(image.width()) * size_t(image.height()) * size_t(bands));
    const size_t row = size_t(image.width()) * size_t(bands);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(packed.data() + size_t(y) * row, image.constScanLine(y), row);
    return vips::VImage::new_from_memory(packed.data(), packed.size(), image.width(), image.height(), bands,
                                         VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .copy_memory();
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::variant<DecodedPicture, QString> decode(const QString& path, const CancellationToken& token)
{
    if (!VipsRuntime::ensureInitialized())
        return undecodable();
    // Non-blocking, so a FIFO named like a picture cannot hold the open.
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return unreadable();

    DecodedPicture out;
    out.mode = st.st_mode & 07777;
    vips::VImage image;
    char magic[2] = {};
    if (::pread(fd.get(), magic, 2, 0) == 2 && magic[0] == 'B' && magic[1] == 'M') {
        auto bmp = decodeBmp(fd.get());
        if (auto* error = std::get_if<QString>(&bmp))
            return *error;
        image = std::get<vips::VImage>(bmp);
        out.metadata = EditMetadata::read(fd.get());
    } else {
        try {
            vips::VSource source = vips::VSource::new_from_descriptor(fd.get());
            if (!isEditableLoader(vips_foreign_find_load_source(source.get_source()))) {
                vips_error_clear();
                return unreadable();
            }
            image = vips::VImage::new_from_source(source, "",
                                                  vips::VImage::option()->set("access", VIPS_ACCESS_RANDOM)->set(
                                                      "fail_on", VIPS_FAIL_ON_TRUNCATED));
        } catch (const vips::VError&) {
            return unreadable();
        }
        if (!withinCeiling(image.width(), image.height()))
            return undecodable();
        out.metadata = EditMetadata::read(fd.get(), blob(image, VIPS_META_EXIF_NAME), blob(image, VIPS_META_XMP_NAME),
                                          blob(image, VIPS_META_IPTC_NAME));
    }

    try {
        vips::VImage upright = image.autorot();
        KillOnCancel kill{&token};
        vips_image_set_progress(upright.get_image(), TRUE);
        g_signal_connect(upright.get_image(), "eval", G_CALLBACK(onEval), &kill);
        out.image = upright.copy_memory();
        g_signal_handlers_disconnect_by_data(upright.get_image(), &kill);
        // The HEIF loader's profile lives only as long as the loader: keep a copy.
        const QByteArray profile = blob(out.image, VIPS_META_ICC_NAME);
        if (!profile.isEmpty())
            vips_image_set_blob_copy(out.image.get_image(), VIPS_META_ICC_NAME, profile.constData(), size_t(profile.size()));
    } catch (const vips::VError&) {
        return undecodable();
    }
    if (token.isCancelled())
        return undecodable();
    return out;
}

vips::VImage toRgb(const vips::VImage& input)
{
    vips::VImage image = input;
    const VipsInterpretation kind = image.interpretation();
    const bool sixteen = image.format() == VIPS_FORMAT_USHORT;
    if (kind == VIPS_INTERPRETATION_CMYK && image.get_typeof(VIPS_META_ICC_NAME) != 0) {
        image = image.icc_transform("srgb", vips::VImage::option()->set("embedded", true)->set(
                                                "depth", sixteen ? 16 : 8));
    } else if (kind == VIPS_INTERPRETATION_CMYK) {
        image = image.icc_transform("srgb", vips::VImage::option()->set("input_profile", "cmyk"));
    } else if (!((kind == VIPS_INTERPRETATION_sRGB || kind == VIPS_INTERPRETATION_RGB16) && image.bands() >= 3)) {
        image = image.colourspace(sixteen ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB);
        // A grey profile no longer describes these pixels.
        image.remove(VIPS_META_ICC_NAME);
    }
    if (image.format() != VIPS_FORMAT_UCHAR && image.format() != VIPS_FORMAT_USHORT)
        image = image.cast(VIPS_FORMAT_UCHAR);
    if (image.bands() > 4)
        image = image.extract_band(0, vips::VImage::option()->set("n", 4));
    return image;
}

} // namespace FullSizeDecoder
