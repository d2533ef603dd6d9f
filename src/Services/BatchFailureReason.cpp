/*
 * Finds words for a failed read or write by looking at the file or folder again after the failure.
 * The read check goes from plain file-system facts through the sniffed format and the RAW decoder
 * to the picture's header, and the first step that explains the failure gives the text; damage is
 * what remains when none does. The texts are localized for display, and an empty optional means no
 * cause was recognised.
 */
#include "Services/BatchFailureReason.h"

#include "Platform/PosixFile.h"
#include "Services/RawImage.h"
#include "Utilities/ImageInput.h"
#include "Utilities/ImageSniffer.h"
#include "Utilities/Localization.h"
#include "Utilities/SystemErrorText.h"
#include "Utilities/VipsDecoder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vips/vips.h>

namespace BatchFailureReason {

// Asks libvips at run time, since a libvips build may lack some format libraries: an operation
// that is not registered is looked up as type 0.
bool canReadFormat(ImageFormat format)
{
    const char* loader = nullptr;
    switch (format) {
    case ImageFormat::Jpeg: loader = "jpegload_source"; break;
    case ImageFormat::Png: loader = "pngload_source"; break;
    case ImageFormat::Gif: loader = "gifload_source"; break;
    case ImageFormat::WebP: loader = "webpload_source"; break;
    case ImageFormat::Tiff: loader = "tiffload_source"; break;
    case ImageFormat::Heif: loader = "heifload_source"; break;
    case ImageFormat::Svg: loader = "svgload_source"; break;
    case ImageFormat::Jxl: loader = "jxlload_source"; break;
    case ImageFormat::Bmp:
    case ImageFormat::Raw: return true; // Qt's reader and LibRaw are linked in
    case ImageFormat::Unknown: return false;
    }
    // The formats without a loader name have returned above, so `loader` is not null here.
    return vips_type_find("VipsOperation", loader) != 0;
}

QString tooLarge()
{
    return Localization::text("图片尺寸超出处理上限");
}

QString cannotRead(const QString& why)
{
    return Localization::format("无法读取：%@", why);
}

QString cannotWrite(int error)
{
    return Localization::format("写入失败：%@", SystemErrorText::of(error));
}

QString outOfMemory()
{
    return Localization::text("内存不足，无法处理这张图片");
}

QString unsupportedLayout()
{
    return cannotRead(Localization::text("不支持这张图片的存储方式（位深、通道或压缩方式）"));
}

QString unsupportedCamera(const QString& camera)
{
    if (camera.isEmpty())
        return cannotRead(Localization::text("RAW 解码器不支持拍摄这个文件的相机"));
    return cannotRead(Localization::format("RAW 解码器不支持这款相机（%@）", camera));
}

std::optional<QString> fromLibraryText(const QString& text)
{
    // The words libvips and the format libraries under it use.
    static const char* const memory[] = {"out of memory", "insufficient memory", "memory allocation",
                                         "unable to allocate", "cannot allocate", "not enough memory"};
    static const char* const layout[] = {"unsupported", "not supported", "not implemented",
                                         "not a whole number of bytes", "unimplemented"};
    // Words of damage that may come with "unsupported" ("Unsupported marker
    // type" is how libjpeg meets a corrupt stream).
    static const char* const damage[] = {"marker", "premature end", "truncated", "corrupt", "read error", "crc"};
    // Memory words are tried first, so a message that names both a shortage and a layout is
    // reported as the shortage.
    for (const char* words : memory) {
        if (text.contains(QLatin1String(words), Qt::CaseInsensitive))
            return outOfMemory();
    }
    for (const char* words : damage) {
        if (text.contains(QLatin1String(words), Qt::CaseInsensitive))
            return std::nullopt;
    }
    for (const char* words : layout) {
        if (text.contains(QLatin1String(words), Qt::CaseInsensitive))
            return unsupportedLayout();
    }
    return std::nullopt;
}

QString readFailure(const QString& path)
{
    return readFailure(path, canReadFormat);
}

QString readFailure(const QString& path, const std::function<bool(ImageFormat)>& canRead)
{
    // O_NONBLOCK keeps the open from hanging on a pipe that has no writer; O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = ::open(PosixFile::encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return cannotRead(SystemErrorText::of(errno));
    struct stat st {};
    // Kept before the close, which may overwrite errno.
    const int statError = ::fstat(fd, &st) == 0 ? 0 : errno;
    ::close(fd);
    if (statError)
        return cannotRead(SystemErrorText::of(statError));
    // A folder can be opened read-only without error, so it is turned away here.
    if (!S_ISREG(st.st_mode))
        return cannotRead(Localization::text("这不是图片文件，或扩展名和实际格式不符"));
    if (st.st_size == 0)
        return cannotRead(Localization::text("文件是空的"));
    const std::optional<ImageInput> input = ImageInput::open(path);
    if (!input)
        return cannotRead(Localization::text("这不是图片文件，或扩展名和实际格式不符"));
    if (!canRead(input->format()))
        return cannotRead(Localization::format("系统不支持读取这种格式（%@）",
                                               QString::fromLatin1(ImageSniffer::nameOf(input->format())).toUpper()));
    // A damaged RAW file leaves the switch for the general text below it; when the RAW decoder
    // names no failure, the header check still runs.
    if (input->format() == ImageFormat::Raw) {
        if (const auto raw = RawImage::failure(*input)) {
            switch (raw->kind) {
            case RawImage::Failure::Kind::unsupportedCamera: return unsupportedCamera(raw->camera);
            case RawImage::Failure::Kind::outOfMemory: return outOfMemory();
            case RawImage::Failure::Kind::tooLarge: return tooLarge();
            case RawImage::Failure::Kind::damaged: break;
            }
            return cannotRead(Localization::text("文件不完整或已损坏"));
        }
    }
    // With a readable header the size is the one cause left to test. Without one, the library's
    // message is searched for a known reason.
    if (const auto header = VipsDecoder::readHeader(*input, false)) {
        if (!ImageSniffer::withinCeiling(header->size, input->format(), true))
            return tooLarge();
    } else if (const auto why = VipsDecoder::headerFailure(*input)) {
        if (const auto reason = fromLibraryText(*why))
            return *reason;
    }
    return cannotRead(Localization::text("文件不完整或已损坏"));
}

// Compares with the localized texts themselves, so the wording here must stay equal to what the
// decoders return, such as the text BatchPicture::load falls back to.
bool saysOnlyThatReadingFailed(const QString& error)
{
    return error == Localization::text("无法读取图片") || error == Localization::text("解码失败");
}

std::optional<QString> writeFailure(const QString& folder)
{
    const QByteArray name = PosixFile::encoded(folder);
    // Creating a file in a folder needs both write and search permission on it.
    if (::access(name.constData(), W_OK | X_OK) != 0)
        return cannotWrite(errno);
    struct statvfs fs {};
    if (::statvfs(name.constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY))
        return cannotWrite(EROFS);
    // Less than 1 MiB available counts as full: 200 free blocks of 4096 bytes are 819200 bytes,
    // below 1048576, so the text for ENOSPC is given. A failing statvfs is passed over.
    if (::statvfs(name.constData(), &fs) == 0 && qint64(fs.f_bavail) * qint64(fs.f_frsize) < (qint64(1) << 20))
        return cannotWrite(ENOSPC);
    return std::nullopt;
}

} // namespace BatchFailureReason
