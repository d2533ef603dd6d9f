#pragma once

#include <QPointF>
#include <QRectF>
#include <QUuid>
#include <QWidget>

class WatermarkEditorModel;

// The editor's canvas: the picture fitted into the column and centred, each
// layer drawn over it as the saved file will show it, with its outline, the
// handles of a selected layer and the rubber band. One widget paints
// everything; presses are hit-tested against the model's geometry (handles
// of selected layers first, then the topmost layer). A drag on a layer moves
// the selection, on a handle scales or turns its layer, on empty picture
// area draws a rubber band; a click selects, with Shift or Ctrl toggles, and
// on empty picture area clears the selection. With the focus, the arrow keys
// move the selected layers and "+" and "-" size them.
class WatermarkCanvasView : public QWidget {
    Q_OBJECT
public:
    explicit WatermarkCanvasView(WatermarkEditorModel& model, QWidget* parent = nullptr);

    // The fitted picture in widget coordinates.
    QRectF imageRect() const;
    QSizeF canvasSize() const { return imageRect().size(); }
    // A canvas point (origin at the picture's top-left) in widget coordinates.
    QPointF toWidget(QPointF canvasPoint) const { return canvasPoint + imageRect().topLeft(); }

    QSize minimumSizeHint() const override { return {200, 200}; }

    WatermarkEditorModel& model() const { return m_model; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Gesture { none, layer, rotate, resize, band };

    void paintLayerChrome(QPainter& painter, QSizeF canvas);
    void finishGesture(QPointF canvasPoint, Qt::KeyboardModifiers modifiers);

    WatermarkEditorModel& m_model;
    Gesture m_gesture = Gesture::none;
    bool m_dragging = false;
    QUuid m_target;
    QPointF m_pressAt; // canvas coordinates
};
