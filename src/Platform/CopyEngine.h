#pragma once

#include "Platform/AtomicFileWriter.h"
#include "Utilities/Cancellation.h"

#include <QString>
#include <QtGlobal>

#include <functional>

// Copies a file, symbolic link or folder tree without touching the source and
// without ever replacing an existing item.
namespace CopyEngine {

struct Result {
    int error = 0;     // errno of the first failure, 0 on success
    QString finalPath; // where the copy lies, on success
    QString leftover;  // our hidden temporary item, when a failed copy could not remove it
};

// Called with the number of bytes just written.
using Progress = std::function<void(qint64)>;

// Regular files go through copy_file_range (read/write where that is not
// available), then their extended attributes (one by one; one that fails is
// left out), mode and times. Symbolic links are copied as links. Folders are
// copied recursively; a folder that holds the copy's own target is not
// descended into.
// The copy is made as a hidden temporary item beside the target and placed
// whole by AtomicFileWriter::place, so a killed or failed copy never leaves a
// partial item under a real name. On failure or cancel it stops at once and
// removes only its temporary item.
// EEXIST when the target exists, before anything is written (and, with
// `Naming::exact`, when the name is taken while copying); ECANCELED when
// `token` is cancelled.
// `beforePlacing`, when given, runs once the copy is whole, right before it
// takes its name, and may clear that name (a replaced item goes to the Trash
// there), so a taken target is not refused up front; an errno it returns
// stops the copy like any other failure.
Result copy(const QString& source, const QString& target,
            const CancellationToken& token = CancellationToken::never(), const Progress& progress = {},
            AtomicFileWriter::Naming naming = AtomicFileWriter::Naming::exact,
            const std::function<int()>& beforePlacing = {});

} // namespace CopyEngine
