#pragma once

#include "Views/MainWindow/Shell/ViewerStatusCapsule.h"

// The Pop status capsule over the viewer and the comparison, where the
// header's is put away: the same accent capsule in the same type, on one
// line where the message fits, else on two of about equal width with only
// its name shortened, above the viewer's bars.
class PopViewerStatus : public ViewerStatusCapsule {
    Q_OBJECT
public:
    PopViewerStatus(AppState& state, QWidget* parent);

    // The text as drawn, its lines joined by "\n".
    QString shownText() const;

protected:
    QSize capsuleSize(const QString& text, int room) const override;
    void paintCapsule(QPainter& painter, const QRectF& capsule, const QString& text) override;

private:
    QStringList linesFor(const QString& text, int room) const;
    QFont textFont() const;

    mutable QStringList m_lines; // as last measured
};
