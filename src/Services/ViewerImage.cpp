/*
 * Builds the mip levels a decoded picture is drawn from, and chooses among them. make() takes the
 * image as level 0 and calls halved() on the last level until it is small enough; halved() may
 * share the rows out among threads. A null image or a cancellation yields nullptr, not a partly
 * built object. Once made, levelFor() picks the level for a drawing scale by way of levelScale().
 */
#include "Services/ViewerImage.h"

#include "Models/ImageRecord.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

ViewerImageKey ViewerImageKey::of(const ImageRecord& record)
{
    return ViewerImageKey{record.path, record.modifiedAt, record.fileSize};
}

size_t qHash(const ViewerImageKey& key, size_t seed) noexcept
{
    // Covers the same fields as operator==, so equal keys hash alike.
    return qHashMulti(seed, key.path, key.modifiedAt, key.fileSize);
}

namespace {

// Rows [from, to) of the half of `source` into the rows at `out`, `stride`
// bytes apart.
void halveRows(const QImage& source, uchar* out, qsizetype stride, int from, int to)
{
    const int w = source.width();
    const int h = source.height();
    for (int y = from; y < to; ++y) {
        const uchar* row0 = source.constScanLine(2 * y);
        // With an odd height the last row is paired with itself: for h = 5, y = 2 reads row 4
        // twice.
        const uchar* row1 = source.constScanLine(std::min(2 * y + 1, h - 1));
        uchar* dst = out + y * stride;
        // Whole pairs first, byte by byte (premultiplied channels average
        // like any other), which the compiler vectorises.
        const int pairs = w / 2;
        for (int x = 0; x < pairs; ++x) {
            const uchar* a = row0 + 8 * x;
            const uchar* b = row1 + 8 * x;
            uchar* d = dst + 4 * x;
            // Adding 2 before the shift rounds to nearest: 1, 2, 2, 2 give 9 >> 2 = 2, where plain
            // truncation would give 1.
            for (int c = 0; c < 4; ++c)
                d[c] = uchar((unsigned(a[c]) + a[c + 4] + b[c] + b[c + 4] + 2) >> 2);
        }
        if (w % 2 == 1) {
            const uchar* a = row0 + 4 * (w - 1);
            const uchar* b = row1 + 4 * (w - 1);
            uchar* d = dst + 4 * pairs;
            for (int c = 0; c < 4; ++c)
                d[c] = uchar((unsigned(a[c]) + b[c] + 1) >> 1);
        }
    }
}

} // namespace

QImage ViewerImage::halved(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage::Format format = image.format();
    // halveRows() steps by four bytes per pixel, which both formats have; premultiplied alpha
    // keeps the colour of transparent pixels from bleeding into the average.
    const QImage source = (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied)
                              ? image
                              : image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                              : QImage::Format_RGB32);
    // Rounding up means a side of 1 stays 1 and never becomes 0.
    const int hw = (source.width() + 1) / 2;
    const int hh = (source.height() + 1) / 2;
    QImage out(hw, hh, source.format());
    if (out.isNull())
        return {};
    // A large level in bands on a few threads: the rows are independent,
    // and one thread alone waits on memory (and on its first touch).
    constexpr qint64 kPixelsPerThread = 1 << 20;
    // A 4000×3000 result holds 11 full shares and is capped at 4 threads, or fewer on fewer cores;
    // hardware_concurrency() may answer 0, which the inner clamp raises to 1.
    const int threads = int(std::clamp<qint64>(qint64(hw) * hh / kPixelsPerThread, 1,
                                                std::clamp(std::thread::hardware_concurrency(), 1u, 4u)));
    // Taken once before the threads start: bits() may detach, so the workers write through the
    // plain pointer only.
    uchar* bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    std::vector<std::thread> helpers;
    // Neighbouring bands share their bound, so no row is missed or written twice: 10 rows on 3
    // threads split as 0–3, 3–6, 6–10. `i` is captured by value because the loop goes on changing
    // it.
    for (int i = 1; i < threads; ++i)
        helpers.emplace_back([&, i] { halveRows(source, bits, stride, hh * i / threads, hh * (i + 1) / threads); });
    halveRows(source, bits, stride, 0, hh / threads);
    // The helpers refer to locals of this call, so all must end before it returns.
    for (std::thread& helper : helpers)
        helper.join();
    return out;
}

std::shared_ptr<const ViewerImage> ViewerImage::make(ViewerImageKey key, QImage image,
                                                     std::optional<QSizeF> originalPixelSize, int smallestSide,
                                                     const std::function<bool()>& isCancelled,
                                                     std::optional<QSizeF> documentSize)
{
    if (image.isNull())
        return nullptr;
    // The constructor is private, out of reach of std::make_shared.
    std::shared_ptr<ViewerImage> made(new ViewerImage);
    made->m_key = std::move(key);
    made->m_originalPixelSize = originalPixelSize;
    // Never smaller than the pixels held.
    made->m_documentSize = documentSize && documentSize->width() >= image.width()
                                   && documentSize->height() >= image.height()
                               ? *documentSize
                               : QSizeF(image.size());
    // Moved from only here, after the document size has read its dimensions.
    made->m_levels.append(std::move(image));
    // At least 1, because halving a 1×1 level gives 1×1 again and a floor of 0 would never be
    // reached.
    const int floor = std::max(1, smallestSide);
    for (;;) {
        const QImage& last = made->m_levels.constLast();
        if (std::max(last.width(), last.height()) <= floor)
            break;
        if (isCancelled && isCancelled())
            return nullptr;
        QImage next = halved(last);
        // A level that cannot be allocated ends the chain but keeps those already made, unlike a
        // cancellation.
        if (next.isNull())
            break;
        made->m_levels.append(std::move(next));
    }
    // Summed once, as the levels no longer change; the loader's cache adds and subtracts this same
    // figure.
    for (const QImage& level : std::as_const(made->m_levels))
        made->m_bytes += level.sizeInBytes();
    return made;
}

bool ViewerImage::isReduced() const
{
    const QSize size = image().size();
    // One pixel of difference counts as rounding: 1999 wide for a document of 2000 is not reduced.
    return m_documentSize.width() > size.width() + 1 || m_documentSize.height() > size.height() + 1;
}

double ViewerImage::imageScale(double magnification) const
{
    const QSize size = image().size();
    // A 1500 pixel wide image standing for 6000, drawn at 0.25, gives 0.25 · 6000 / 1500 = 1.
    return size.width() >= size.height() ? magnification * m_documentSize.width() / size.width()
                                         : magnification * m_documentSize.height() / size.height();
}

double ViewerImage::levelScale(int level) const
{
    if (level <= 0 || level >= m_levels.size())
        return 1.0;
    // Along the longer side: a level of a thin image keeps its one column.
    const QSize size = m_levels[level].size();
    const QSize full = m_levels.front().size();
    return full.width() >= full.height() ? double(size.width()) / full.width()
                                         : double(size.height()) / full.height();
}

int ViewerImage::levelFor(double scale) const
{
    // Levels only shrink, so the first one too small ends the search. For a 1000 pixel wide image
    // at 0.3, level 1 gives 0.3 / 0.5 = 0.6 and is taken, level 2 gives 0.3 / 0.25 = 1.2 and stops
    // it. The 1e-9 absorbs floating-point error when the scale matches a level exactly.
    int chosen = 0;
    for (int level = 1; level < m_levels.size(); ++level) {
        // Device pixels per pixel of this level.
        if (scale / levelScale(level) > 1.0 + 1e-9)
            break;
        chosen = level;
    }
    return chosen;
}
