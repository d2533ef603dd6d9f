#pragma once

#include "Views/MainWindow/Shell/ThemedViewerBar.h"

// The Aurora bar over the viewer or the comparison: the back capsule and,
// while an image is viewed, the information panel's toggle capsule, with
// their shadows painted by the bar on the content panel.
class AuroraViewerBar : public ThemedViewerBar {
    Q_OBJECT
public:
    static constexpr int barHeight = 46;

    explicit AuroraViewerBar(AppState& state, QWidget* parent = nullptr);

    // The back key's title as painted (elided only when the bar runs out of room).
    QString shownBackTitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void relayout() override;
};
