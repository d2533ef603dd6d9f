#pragma once

#include <QHashFunctions>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct ImageRecord;

// One version of a file as its record knows it. Decoded pictures are kept
// under it, so a file edited or replaced on disk (another time or size)
// never shows the pixels of its earlier version.
struct ViewerImageKey {
    QString path;
    double modifiedAt = 0; // seconds since 1970, as the folder listing reads it
    qint64 fileSize = 0;

    static ViewerImageKey of(const ImageRecord& record);
    bool operator==(const ViewerImageKey&) const = default;
};

size_t qHash(const ViewerImageKey& key, size_t seed = 0) noexcept;

// A picture decoded for the viewer: the image (RGB32, or premultiplied
// ARGB32 with alpha) and its mip levels, each half the one before by a 2×2
// box, the last one at most `smallestSide` on its longer side. Immutable
// once made, so threads and caches share it freely.
//
// A reduced picture (decoded for the screen it is fitted to) stands for a
// larger one: its document size is the full decode's, and it is drawn
// stretched over that until the full decode replaces it.
class ViewerImage {
public:
    // Builds the levels of `image`; nothing when `isCancelled` answers true
    // on the way or the image is null.
    static std::shared_ptr<const ViewerImage> make(ViewerImageKey key, QImage image,
                                                   std::optional<QSizeF> originalPixelSize, int smallestSide,
                                                   const std::function<bool()>& isCancelled = {},
                                                   std::optional<QSizeF> documentSize = {});

    const ViewerImageKey& key() const { return m_key; }
    const QImage& image() const { return m_levels.front(); }
    // Level 0 is image(); every next one half the one before.
    const QList<QImage>& levels() const { return m_levels; }
    // The size of the picture this one stands for, in decoded pixels: the
    // image's own size unless reduced.
    QSizeF documentSize() const { return m_documentSize; }
    // Fewer pixels than the document: a full decode has more to show.
    bool isReduced() const;
    // Device pixels per pixel of image() when the document is drawn at
    // `magnification` device pixels per document pixel.
    double imageScale(double magnification) const;
    // The file's full pixel size, orientation applied, from its header;
    // absent when the header gives none.
    std::optional<QSizeF> originalPixelSize() const { return m_originalPixelSize; }
    // Bytes of pixels held by all levels.
    qint64 bytes() const { return m_bytes; }

    // Size of `level` over the size of image(), along the longer side.
    double levelScale(int level) const;
    // The level to draw from at `scale` device pixels per pixel of image():
    // the smallest one that still has at least one pixel per device pixel,
    // which leaves a scale in (0.5, 1] for it; level 0 when magnified.
    int levelFor(double scale) const;

    // Half of `image` (rounded up) by averaging 2×2 blocks, the last odd
    // row or column with itself. For RGB32 and premultiplied ARGB32.
    static QImage halved(const QImage& image);

private:
    ViewerImage() = default;

    ViewerImageKey m_key;
    QList<QImage> m_levels;
    std::optional<QSizeF> m_originalPixelSize;
    QSizeF m_documentSize;
    qint64 m_bytes = 0;
};
