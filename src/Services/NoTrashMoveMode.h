#pragma once

#include "Utilities/RawValueEnum.h"

#include <array>

// What happens to a source moved off a volume that has no Trash.
enum class NoTrashMoveMode { deleteOriginal, backupToLocalTrash };

inline QString rawValue(NoTrashMoveMode mode)
{
    switch (mode) {
    case NoTrashMoveMode::deleteOriginal: return QStringLiteral("deleteOriginal");
    case NoTrashMoveMode::backupToLocalTrash: return QStringLiteral("backupToLocalTrash");
    }
    return {};
}

template <>
struct EnumCases<NoTrashMoveMode> {
    static constexpr std::array all { NoTrashMoveMode::deleteOriginal, NoTrashMoveMode::backupToLocalTrash };
};
