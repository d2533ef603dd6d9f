#pragma once

#include "Editing/RotationCanvasMode.h"

#include <QSize>
#include <QString>

// The non-destructive adjustments of the viewer's adjust mode: turns, flips
// and the colour and detail controls. A plain value; the identity is the
// default-constructed one.
struct ImageAdjustments {
    int rotationQuarterTurns = 0;
    double rotationDegrees = 0;
    RotationCanvasMode rotationCanvasMode = RotationCanvasMode::fullCanvas;
    bool flipHorizontal = false;
    bool flipVertical = false;
    double brightness = 0;
    double contrast = 1;
    double saturation = 1;
    double hueDegrees = 0;
    double redBalance = 0;
    double greenBalance = 0;
    double blueBalance = 0;
    double gamma = 1;
    double sharpen = 0;
    double blur = 0;

    // Degrees plus 90 per quarter turn, reduced modulo 360 with its sign
    // kept; 0 when not finite.
    double totalRotation() const;

    // Nothing to do (the canvas mode does not count). A field that is not
    // finite counts as its identity value.
    bool isIdentity() const;

    // A turn and nothing else: the saved copy is named for the rotation.
    bool isRotationOnly() const;

    // The values the filter chain uses: non-finite fields at their identity,
    // sharpen and blur capped so a stored value cannot make a worker grind.
    ImageAdjustments effective() const;

    // Field by field; a field holding NaN never equals itself.
    bool operator==(const ImageAdjustments&) const = default;

    static constexpr double kMaxSharpen = 8;
    static constexpr double kMaxBlur = 4;
};

// Size of a W × H picture turned by `degrees` clockwise under `mode`.
QSize rotatedCanvasSize(int width, int height, double degrees, RotationCanvasMode mode);

// The user-facing name of a canvas mode as a drop-down offers it (the
// rotation alert's buttons say the same words as titles).
QString title(RotationCanvasMode mode);
