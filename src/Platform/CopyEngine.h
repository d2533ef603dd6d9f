#pragma once

#include "Utilities/Cancellation.h"

#include <QString>
#include <QtGlobal>

#include <functional>

// Copies a file, symbolic link or folder tree without touching the source and
// without ever replacing an existing item.
namespace CopyEngine {

struct Result {
    int error = 0; // errno of the first failure, 0 on success
    bool createdTarget = false; // something now lies at the target because of this copy
};

// Called with the number of bytes just written.
using Progress = std::function<void(qint64)>;

// Regular files go through copy_file_range (read/write where that is not
// available), then their extended attributes (one by one; one that fails is
// left out), mode and times. Symbolic links are copied as links. Folders are
// copied recursively; a folder that holds the copy's own target is not
// descended into. Stops at the first error and leaves what it wrote.
// EEXIST when the target exists, before anything is written; ECANCELED when
// `token` is cancelled.
Result copy(const QString& source, const QString& target,
            const CancellationToken& token = CancellationToken::never(), const Progress& progress = {});

} // namespace CopyEngine
