#pragma once

#include "Services/BatchPlanner.h"

#include <QWidget>

// The finished batch sheet's account of a run: how many succeeded, failed
// or were left by a stop, the notes on skipped steps, the images finished and
// not started after a stop by name, and the failures with their reasons.
class BatchOutcomeView : public QWidget {
public:
    BatchOutcomeView(const BatchSummary& summary, bool replaceUndoRegistered, QWidget* parent);

    // The failure list's reason colour, resolved again for a new palette.
    void refreshColours();
};
