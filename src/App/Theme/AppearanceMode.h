/*
 * Defines the appearance choice, its text form and the list of its cases.
 */
#pragma once

#include "Utilities/RawValueEnum.h"

#include <array>

// Light, dark, or whatever the desktop prefers.
enum class AppearanceMode { system, light, dark };

inline QString rawValue(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::system: return QStringLiteral("system");
    case AppearanceMode::light: return QStringLiteral("light");
    case AppearanceMode::dark: return QStringLiteral("dark");
    }
    // Reached only by a value outside the enum.
    return {};
}

template <>
struct EnumCases<AppearanceMode> {
    // A new case must be added here by hand.
    static constexpr std::array all { AppearanceMode::system, AppearanceMode::light, AppearanceMode::dark };
};
