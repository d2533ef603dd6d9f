#pragma once

#include "Services/VideoTransform.h"

#include <QString>
#include <QTransform>

#include <optional>

// How a display matrix shows the picture, to the nearest quarter turn: an
// optional mirror (left to right, done first), then clockwise quarter turns.
// Skewed or scaled matrices keep their nearest turn and their mirror.
struct VideoOrientation {
    int quarterTurns = 0; // 0…3, clockwise
    bool mirrored = false;

    static VideoOrientation from(const std::optional<DisplayMatrix>& matrix);
    // The stream's matrix with `turns` more clockwise quarter turns, as the
    // preview shows it and the turned copy stores it.
    static VideoOrientation turned(const std::optional<DisplayMatrix>& matrix, int turns);

    bool isIdentity() const { return quarterTurns == 0 && !mirrored; }
    bool swapsSides() const { return quarterTurns % 2 == 1; }

    // The player's video filter chain that shows the decoded picture this way
    // ("lavfi-hflip,lavfi-transpose=dir=clock"), empty for the identity.
    QString filterChain() const;

    // The same for an upright QImage (y down): mirror, then turn.
    QTransform imageTransform() const;

    friend bool operator==(const VideoOrientation&, const VideoOrientation&) = default;
};
