#pragma once

#include "Views/MainWindow/Shell/ViewerStatusCapsule.h"

#include <memory>

class GlassUnderlay;

// The Aurora status capsule over the viewer and the comparison, where the
// action dock's is put away: the same frosted capsule with its shadow, text
// and wrapping, above the viewer's bars.
class AuroraViewerStatus : public ViewerStatusCapsule {
    Q_OBJECT
public:
    AuroraViewerStatus(AppState& state, QWidget* parent);
    ~AuroraViewerStatus() override;

protected:
    QSize capsuleSize(const QString& text, int room) const override;
    void paintCapsule(QPainter& painter, const QRectF& capsule, const QString& text) override;
    int reach() const override;

private:
    QFont textFont() const;

    std::unique_ptr<GlassUnderlay> m_underlay;
};
