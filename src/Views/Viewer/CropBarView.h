#pragma once

#include "Views/Viewer/ViewerCapsule.h"

class ImageCanvasState;
class QLabel;
class QPushButton;

// The bottom bar of crop mode: the hint, "取消" and "应用裁剪" (enabled with a
// usable selection); while the crop is being saved, "正在保存…" and both
// buttons locked.
class CropBarView : public ViewerCapsule {
    Q_OBJECT
public:
    explicit CropBarView(ImageCanvasState& canvas, QWidget* parent = nullptr);

    QLabel* hint() const { return m_hint; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* applyButton() const { return m_apply; }

Q_SIGNALS:
    void cancelRequested();
    void applyRequested();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void applyColours();

    ImageCanvasState& m_canvas;
    QLabel* m_hint = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
    // Hidden, the bar is left as it is; it catches up as it shows.
    bool m_behind = false;
};
