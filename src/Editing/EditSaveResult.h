#pragma once

#include <QString>

#include <optional>

// What an edit save returns: the written file, or the reason it failed.
// A failure has neither path.
struct EditSaveResult {
    std::optional<QString> outputPath;
    // In-place saves: where the replaced file lies now, so the caller can
    // offer undo. Absent for copies and when the Trash gave no location.
    std::optional<QString> trashedOriginalPath;
    std::optional<QString> errorMessage;

    bool succeeded() const { return outputPath.has_value(); }

    static EditSaveResult failure(const QString& message) { return {std::nullopt, std::nullopt, message}; }
    static EditSaveResult written(const QString& output, const std::optional<QString>& trashed = std::nullopt)
    {
        return {output, trashed, std::nullopt};
    }
};
