#pragma once

#include "App/Editor/CropReading.h"
#include "App/Editor/CropSelection.h"

#include <QWidget>

#include <functional>

// The crop mode's layer over the canvas's viewport: dims the picture outside
// the rectangle, draws its border, thirds, corner handles and its size in the
// file's pixels, and takes the mouse for drawing, moving and resizing it.
// Swallows the wheel so the picture neither zooms nor steps meanwhile.
// Focused, the arrows move the rectangle (the first selects the whole
// picture) and Ctrl with the arrows moves its right and bottom edges, a
// point a step, ten with Shift; its border turns to the focus colour. Its
// description tells a reader where it stands and what the last key moved,
// and, as it takes the focus, what the keys do.
class CropOverlayView : public QWidget {
    Q_OBJECT
public:
    explicit CropOverlayView(QWidget* parent = nullptr);

    // Where the picture lies now; asked before each event and paint.
    std::function<EditCanvasMapping()> mapping;
    // Told whether a usable selection exists.
    std::function<void(bool)> onSelectionChanged;

    // No selection, no drag; reports false (each start of crop mode).
    void reset();
    // While a save runs the rectangle stays as it is.
    void setLocked(bool locked);

    const CropSelection& selection() const;
    // In decoded pixels, for the save.
    std::optional<QRectF> decodedSelection() const { return m_selection.decodedSelection(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void sync() const;
    void report(std::optional<bool> usable, CropReading::Moved moved = CropReading::Moved::nothing);
    void describe(CropReading::Moved moved = CropReading::Moved::nothing);
    // The frame in the file's pixels, if there is one.
    std::optional<QRect> pixelRect() const;
    static QString sizeText(QSize pixels);

    mutable CropSelection m_selection;
    bool m_locked = false;
    // A key was pressed since the focus came: the keys need no telling.
    bool m_keysTold = false;
};
