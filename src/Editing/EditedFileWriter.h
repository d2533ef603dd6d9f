#pragma once

#include "Editing/EditSaveResult.h"
#include "Platform/TemporaryLock.h"

#include <QString>

#include <functional>
#include <optional>
#include <sys/types.h>

// Writes an edited picture as a hidden temporary file beside where it goes
// and moves it into place with a rename that never replaces anything, so no
// partial file ever carries a visible name and no existing file is lost.
namespace EditedFileWriter {

// Fills the new file open at `fd` (whose path is `path`); the user-facing
// error on failure.
using Encode = std::function<std::optional<QString>(int fd, const QString& path)>;

struct Temporary {
    QString path;                 // set on success
    std::optional<QString> error; // "写入文件失败：…" or the encoder's text
    int systemError = 0;          // errno when the file itself failed
    TemporaryLock lock;           // held while the file waits to be placed
};

// A complete, flushed temporary file in `folder` with permission bits `mode`,
// claimed until the Temporary goes. On failure nothing is left behind.
Temporary writeTemporary(const QString& folder, mode_t mode, const Encode& encode);

struct Placed {
    QString path;  // where the file now lies, on success
    int error = 0; // errno of the failed rename
};

// Moves `temporary` into `folder` under the first name `nameFor(0)`,
// `nameFor(1)`… that is free at the rename. The temporary file is removed on
// failure.
Placed placeAtFirstFreeName(const QString& temporary, const QString& folder,
                            const std::function<QString(int n)>& nameFor);

// A copy beside `source` named stem + `suffix` (then " (1)", " (2)"…) with
// the source's extension and the permission bits `mode`.
EditSaveResult saveCopy(const QString& source, const QString& suffix, mode_t mode, const Encode& encode);

} // namespace EditedFileWriter
