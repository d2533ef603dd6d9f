#pragma once

#include "Models/WatermarkSettings.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QSlider;

// One logo layer of the batch watermark: its thumbnail and file name, a
// delete button, the anchor and four percentage sliders. Every change is
// handed on at once; the row keeps nothing of its own beyond what it shows.
class WatermarkLayerRow : public QWidget {
    Q_OBJECT
public:
    WatermarkLayerRow(const WatermarkLayer& layer, std::function<void(const WatermarkLayer&)> onChange,
                      std::function<void()> onDelete, QWidget* parent = nullptr);

    const QUuid& layerID() const { return m_layer.id; }
    // Shows `layer` (the same id), leaving controls that already match alone.
    void setLayer(const WatermarkLayer& layer);

private:
    struct SliderRow {
        QSlider* slider = nullptr;
        QLabel* value = nullptr;
        double WatermarkLayer::*field = nullptr;
    };
    void addSlider(class QVBoxLayout* layout, const char* label, double WatermarkLayer::*field, int min, int max);
    void refresh();

    WatermarkLayer m_layer;
    std::function<void(const WatermarkLayer&)> m_onChange;
    QLabel* m_thumbnail = nullptr;
    QLabel* m_name = nullptr;
    QComboBox* m_anchor = nullptr;
    QList<SliderRow> m_sliders;
};
