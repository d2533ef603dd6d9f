#pragma once

#include "Views/Common/WindowChrome.h"

// A themed shell's bar that drags the window: it places its parts again on
// every resize and repaints when the palette changes.
class ThemedBar : public WindowDragArea {
    Q_OBJECT
public:
    using WindowDragArea::WindowDragArea;

protected:
    // Places the bar's parts for its current size.
    virtual void relayout() = 0;

    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
};
