#pragma once

#include <QString>

// How an edit is saved: a new file beside the source under a suffixed name,
// or in place of the source, which goes to the Trash.
enum class EditSaveMode { copy, overwrite };

inline QString rawValue(EditSaveMode mode)
{
    return mode == EditSaveMode::copy ? QStringLiteral("copy") : QStringLiteral("overwrite");
}
