/*
 * Defines the kinds of markup annotation, with a text key for each and a list of them all.
 */
#pragma once

#include "Utilities/RawValueEnum.h"

#include <array>

// What a markup annotation is.
enum class MarkupTool { arrow, rectangle, ellipse, freehand, text };

inline QString rawValue(MarkupTool tool)
{
    switch (tool) {
    case MarkupTool::arrow: return QStringLiteral("arrow");
    case MarkupTool::rectangle: return QStringLiteral("rectangle");
    case MarkupTool::ellipse: return QStringLiteral("ellipse");
    case MarkupTool::freehand: return QStringLiteral("freehand");
    case MarkupTool::text: return QStringLiteral("text");
    }
    // Reached only by a value outside the enumerators, for example one cast from an integer; it
    // gives a null string.
    return {};
}

template <>
struct EnumCases<MarkupTool> {
    // Written by hand: a new tool has to be added here as well as in rawValue.
    static constexpr std::array all{MarkupTool::arrow, MarkupTool::rectangle, MarkupTool::ellipse, MarkupTool::freehand,
                                    MarkupTool::text};
};

// The user-facing name of a tool.
QString title(MarkupTool tool);
