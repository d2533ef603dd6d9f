#pragma once

#include "Models/ImageRecord.h"

#include <QCache>
#include <QColor>
#include <QImage>
#include <QThreadPool>
#include <QWidget>

#include <optional>

class ThumbnailCache;

// What lies behind the viewer's picture. Classic and Clay: the viewer's
// background colour. Aurora and Pop: the wall colour, over it the shown
// image's small thumbnail blurred, livelier and stretched to fill, and the
// theme's veil over both. The wash is made off the main thread and kept per
// file version and blur radius.
//
// The canvas paints its own pixels (it moves them when panning), so it asks
// the backdrop to paint the parts around the picture: paintArea().
class ViewerBackdrop : public QWidget {
    Q_OBJECT
public:
    static constexpr int thumbnailPixelSize = 128;

    explicit ViewerBackdrop(ThumbnailCache& cache, QWidget* parent = nullptr);
    ~ViewerBackdrop() override;

    void setRecord(const std::optional<ImageRecord>& record);

    // One colour all over (the canvas may then move it with the picture).
    bool isUniform() const;
    // The wash of the shown record, when one is made.
    const QImage& wash() const { return m_wash; }
    // No wash being made (one may still be on its way to this thread).
    bool isIdle() const { return m_pool.activeThreadCount() == 0; }
    // Paints `rect` (in this widget's coordinates) as the backdrop looks there.
    void paintArea(QPainter& painter, const QRect& rect);

Q_SIGNALS:
    // The look changed (a wash arrived, another theme): repaint what shows it.
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool tinted() const;
    QColor plainColour() const;
    void requestWash();
    void invalidate();
    const QImage& composite();

    ThumbnailCache& m_cache;
    std::optional<ImageRecord> m_record;
    QString m_washKey;     // what m_wash or the request under way is for
    quint64 m_serial = 0;
    QImage m_wash;
    QCache<QString, QImage> m_washes{16};
    QImage m_composite;    // wall, wash and veil at this size and pixel ratio
    QThreadPool m_pool;
};
