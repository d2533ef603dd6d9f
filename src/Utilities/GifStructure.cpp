/*
 * Walks a GIF block by block and compares each frame's rectangle with the canvas, skipping colour
 * tables and compressed data unread. The reader only moves forward and each call consumes bytes,
 * so the order of calls must mirror the file's layout. End of data comes back as -1 or false; once
 * the header is through, it ends the walk with the canvas size, since the frames seen so far
 * fitted.
 */
#include "Utilities/GifStructure.h"

#include "Platform/ReadOnlyFile.h"

#include <QByteArray>

namespace GifStructure {

namespace {

// Sequential reads through a window of the file.
class Reader {
public:
    explicit Reader(const ReadOnlyFile& file) : m_file(file) {}

    // Gives 0 to 255, or -1 when no more can be read. m_offset is the file position of the
    // window's start, so it advances by the spent window's length before the next read.
    int byte()
    {
        if (m_index >= m_window.size()) {
            m_offset += m_window.size();
            m_window = m_file.readAt(m_offset, 64 * 1024);
            m_index = 0;
            if (m_window.isEmpty())
                return -1;
        }
        return uchar(m_window[m_index++]);
    }
    int le16()
    {
        const int lo = byte(), hi = byte();
        // Low byte first: 0x40 then 0x01 gives 320.
        return lo < 0 || hi < 0 ? -1 : lo | hi << 8;
    }
    bool skip(qint64 count)
    {
        while (count > 0) {
            const qint64 inWindow = std::min<qint64>(count, m_window.size() - m_index);
            m_index += qsizetype(inWindow);
            count -= inWindow;
            // byte() loads the next window and consumes one byte itself, hence the decrement
            // below. With 10 bytes left, skipping 15 takes 10, then 1, then 4.
            if (count > 0 && byte() < 0)
                return false;
            if (count > 0)
                --count;
        }
        return true;
    }
    // Data sub-blocks up to their zero-length terminator.
    bool skipSubBlocks()
    {
        for (;;) {
            const int length = byte();
            if (length < 0)
                return false;
            if (length == 0)
                return true;
            if (!skip(length))
                return false;
        }
    }

private:
    const ReadOnlyFile& m_file;
    QByteArray m_window;
    qsizetype m_index = 0;
    qint64 m_offset = 0;
};

} // namespace

std::optional<QSize> canvasIfFramesFit(const ReadOnlyFile& file)
{
    const QByteArray head = file.readAt(0, 6);
    if (head != "GIF87a" && head != "GIF89a")
        return std::nullopt;
    Reader in(file);
    in.skip(6);
    const int width = in.le16(), height = in.le16(), packed = in.byte();
    if (width <= 0 || height <= 0 || packed < 0 || in.le16() < 0)
        return std::nullopt;
    // The low three bits n mean 2 << n colours of three bytes: 6 bytes for n = 0, 768 for n = 7.
    if ((packed & 0x80) && !in.skip(3 * (2 << (packed & 7))))
        return std::nullopt;
    for (;;) {
        switch (in.byte()) {
        case 0x21: // extension: label, then sub-blocks
            if (in.byte() < 0 || !in.skipSubBlocks())
                return QSize(width, height); // cut short: decoders stop here too
            break;
        case 0x2C: { // image descriptor
            // Declarators are evaluated left to right, so the reads follow the file. The flags
            // come last, so testing them alone catches an end of data in the earlier fields.
            const int left = in.le16(), top = in.le16(), w = in.le16(), h = in.le16(), flags = in.byte();
            if (flags < 0)
                return QSize(width, height);
            // Each value is at most 65535, so the sums cannot overflow an int.
            if (left + w > width || top + h > height)
                return std::nullopt;
            if ((flags & 0x80) && !in.skip(3 * (2 << (flags & 7))))
                return QSize(width, height);
            if (in.byte() < 0 || !in.skipSubBlocks()) // LZW code size, then the data
                return QSize(width, height);
            break;
        }
        default: // trailer, or anything a decoder would stop at
            return QSize(width, height);
        }
    }
}

} // namespace GifStructure
