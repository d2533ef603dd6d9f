#pragma once

#include <QWidget>

class QPainter;
class ThumbnailImageView;

// Where a themed information panel paints the focused file's thumbnail: a
// fixed-height band as wide as the panel, repainted whenever the loading
// view's picture changes. Subclasses draw the frame and the picture.
class InfoThumbnailFrame : public QWidget {
public:
    InfoThumbnailFrame(ThumbnailImageView* source, int height, QWidget* parent);

protected:
    // The loaded picture; null while it loads and when it fails.
    const QImage& image() const;
    // The picture's size fitted into `area`, centred in it, on whole device
    // pixels and at least one of them on each side.
    QRectF fitted(const QRectF& area) const;
    // Draws the picture fitted into `area` (within the painter's clip).
    void drawPicture(QPainter& painter, const QRectF& area) const;

private:
    ThumbnailImageView* m_source;
};
