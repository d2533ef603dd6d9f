/*
 * Maps each canvas choice to a fixed text name and lists both for code that walks the cases.
 */
#pragma once

#include "Utilities/RawValueEnum.h"

#include <array>

// How a rotated image fills its canvas.
enum class RotationCanvasMode { fullCanvas, cropToFill };

inline QString rawValue(RotationCanvasMode mode)
{
    switch (mode) {
    case RotationCanvasMode::fullCanvas: return QStringLiteral("fullCanvas");
    case RotationCanvasMode::cropToFill: return QStringLiteral("cropToFill");
    }
    // Null string, reached only by a value cast from outside the enumerators.
    return {};
}

template <>
struct EnumCases<RotationCanvasMode> {
    static constexpr std::array all { RotationCanvasMode::fullCanvas, RotationCanvasMode::cropToFill };
};
