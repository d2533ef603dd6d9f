#pragma once

#include "Editing/ImageAdjustments.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <array>

#include <string>
#include <variant>
#include <vector>

namespace vips {
class VImage;
}

// The filter chain of an adjustment set as a list of libvips operations and
// their arguments, made for one picture's size and layout. `apply` runs it in
// process; `commands` gives the same steps as `vips` command lines, so the
// benchmark can compare the two on equal terms.
//
// Working values are the picture's samples scaled to 0…65535 (float between
// steps), so 8-bit and 16-bit sources take the same path and are rounded once
// at their own depth at the end. Alpha is left alone by the colour steps.
class AdjustmentPlan {
public:
    struct Input {
        int width = 0;
        int height = 0;
        bool hasAlpha = false; // three colour bands, plus alpha when set
        bool sixteenBit = false;
    };

    // Argument values. `Slot` names an earlier result (0 is the input).
    struct Slot {
        int index = 0;
    };
    struct Enum {
        int value = 0;
        std::string nick;
    };
    struct Matrix {
        int width = 0;
        int height = 0;
        std::vector<double> values; // row by row
    };
    struct Interpolator {
        std::string name;
    };
    struct Output {};
    using Value = std::variant<bool, double, int, Enum, std::vector<double>, Slot, std::vector<Slot>, Matrix, Interpolator,
                               Output>;

    struct Argument {
        std::string name;
        Value value;
        bool positional = true;
    };
    struct Step {
        std::string operation;
        std::vector<Argument> arguments;
        int output = 0; // the slot this step fills
    };

    AdjustmentPlan(const ImageAdjustments& adjustments, const Input& input, bool opaqueBackground);

    // Brightness, contrast, saturation, hue and channel balance as one
    // matrix and offset on samples in 0…1.
    struct ColourMix {
        std::array<std::array<double, 3>, 3> matrix {};
        std::array<double, 3> offset {};
    };
    static ColourMix colourMix(const ImageAdjustments& adjustments);
    // The gaussians' sigmas in pixels for a picture whose longer side is
    // `longer` (`adjustments` as effective() gives them).
    static double sharpenSigma(int longer);
    static double blurSigma(const ImageAdjustments& adjustments, int longer);
    // Where the gaussians' masks end (relative amplitude).
    static constexpr double kMaskMinimum = 0.011;

    const std::vector<Step>& steps() const { return m_steps; }
    int resultSlot() const { return m_result; }
    QSize outputSize() const { return m_size; }

    // Runs the steps on `input` (three or four bands of the plan's depth).
    // Throws vips::VError.
    vips::VImage apply(const vips::VImage& input) const;

    // One `vips` command line per step (without the program name): slot i
    // lives in `folder`/r<i>.v, slot 0 is read from `inputPath`; matrices are
    // written into `folder`. Returns the path of the result, or nothing when
    // a matrix file cannot be written.
    std::optional<QString> writeCommands(const QString& inputPath, const QString& folder,
                                         std::vector<QStringList>* commands) const;

private:
    std::vector<Step> m_steps;
    int m_result = 0;
    QSize m_size;
};
