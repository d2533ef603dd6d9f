#pragma once

#include "Views/Viewer/ImageCanvasView.h"

class FailurePlaceholder;

// One side of the comparison: the viewer's canvas with the whole picture
// fitted (small ones enlarged). A drag, Ctrl with the wheel, a pinch or a
// double-click is reported, so the other side can follow; the plain wheel
// and the scroll bars move this side only.
class CompareCanvasView : public ImageCanvasView {
    Q_OBJECT
public:
    explicit CompareCanvasView(QWidget* parent = nullptr);

    // Takes the other side's place and scale, without reporting it back.
    void mirrorFrom(const CompareCanvasView& source);

    // The picture could not be decoded: "无法预览该文件" instead of a blank,
    // or what `error` (the decode's system error number) says instead.
    void showFailure(int error = 0);
    bool isShowingFailure() const;

Q_SIGNALS:
    void transformedByUser();

protected:
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void placeFailure();

    FailurePlaceholder* m_failure = nullptr;
};
