/*
 * Names the window themes, gives each a fixed string and lists them in a compile-time array for
 * code that goes through EnumCases.
 */
#pragma once

#include "Utilities/RawValueEnum.h"

#include <array>

// The window themes, in the order the pickers list them.
enum class ThemeKind { classic, aurora, pop, clay };

inline QString rawValue(ThemeKind kind)
{
    switch (kind) {
    case ThemeKind::classic: return QStringLiteral("classic");
    case ThemeKind::aurora: return QStringLiteral("aurora");
    case ThemeKind::pop: return QStringLiteral("pop");
    case ThemeKind::clay: return QStringLiteral("clay");
    }
    // Reached only by a value outside the four enumerators; gives a null string.
    return {};
}

template <>
struct EnumCases<ThemeKind> {
    static constexpr std::array all { ThemeKind::classic, ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay };
};
