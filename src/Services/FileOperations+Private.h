#pragma once

#include "Services/FileOperations.h"

// Shared between the FileOperations source files only.
namespace FileOperations::detail {

QString copyFailureReason(int code);

struct CopyOutcome {
    std::optional<Error> error;
    bool createdTarget = false; // a failed copy left something at the target
};

// copyItemSkippingMACL, also telling whether a failed copy wrote anything.
CopyOutcome copyItem(const QString& source, const QString& target, const CancellationToken& token,
                     const std::function<void(qint64)>& progress);

// The reason a failure gives inside a longer text: a copy failure's own
// reason, otherwise the error's description.
QString reasonOf(const Error& error);

[[noreturn]] void rethrow(const Error& error);

} // namespace FileOperations::detail
