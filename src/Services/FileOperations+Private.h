#pragma once

#include "Platform/AtomicFileWriter.h"
#include "Services/FileOperations.h"

// Shared between the FileOperations source files only.
namespace FileOperations::detail {

QString copyFailureReason(int code);

struct CopyOutcome {
    std::optional<Error> error;
    QString finalPath;               // where the copy lies, on success
    std::optional<QString> leftover; // a failed copy's temporary item that could not be removed
};

// copyItemSkippingMACL with the naming of the final rename and the step run
// right before it (CopyEngine::copy), telling where the copy went and what a
// failed one left behind.
CopyOutcome copyItem(const QString& source, const QString& target, const CancellationToken& token,
                     const std::function<void(qint64)>& progress,
                     AtomicFileWriter::Naming naming = AtomicFileWriter::Naming::exact,
                     const std::function<int()>& beforePlacing = {});

// The reason a failure gives inside a longer text: a copy failure's own
// reason, otherwise the error's description.
QString reasonOf(const Error& error);

[[noreturn]] void rethrow(const Error& error);

} // namespace FileOperations::detail
