#include "Editing/EditedFileWriter.h"

#include "Utilities/DerivedName.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/PosixFile.h"
#include "Utilities/Localization.h"
#include "Utilities/SystemErrorText.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace EditedFileWriter {

namespace {

QString writeFailed(int error)
{
    return Localization::format("写入文件失败：%@", SystemErrorText::of(error));
}

} // namespace

Temporary writeTemporary(const QString& folder, mode_t mode, const Encode& encode)
{
    Temporary out;
    QString path;
    QByteArray name;
    int fd = -1;
    for (int attempt = 0;; ++attempt) {
        path = AtomicFileWriter::temporaryPathBeside(folder + QStringLiteral("/x"));
        name = PosixFile::encoded(path);
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            out.systemError = errno;
            out.error = writeFailed(errno);
            return out;
        }
        // Claimed before anything is written: a scan of the folder never
        // takes it for one a killed save left.
        if (TemporaryLock::claim(fd, out.lock))
            break;
        ::close(fd);
        if (attempt == 2) {
            out.systemError = ENOENT;
            out.error = writeFailed(ENOENT);
            return out;
        }
    }
    // The source's bits, whatever the umask.
    if (::fchmod(fd, mode & 0777) != 0) {
        out.systemError = errno;
        out.error = writeFailed(errno);
    }
    if (!out.error)
        out.error = encode(fd, path);
    // Flushed before anything else happens to the user's files.
    if (!out.error && ::fsync(fd) != 0) {
        out.systemError = errno;
        out.error = writeFailed(errno);
    }
    // Delayed write errors (quota, network file systems) show up at close.
    if (::close(fd) != 0 && !out.error && errno != EINTR) {
        out.systemError = errno;
        out.error = writeFailed(errno);
    }
    if (out.error) {
        ::unlink(name.constData());
        out.lock.release();
        return out;
    }
    out.path = path;
    return out;
}

Placed placeAtFirstFreeName(const QString& temporary, const QString& folder,
                            const std::function<QString(int n)>& nameFor)
{
    for (int n = 0;; ++n) {
        const QString candidate = folder + QLatin1Char('/') + nameFor(n);
        // Taken names are skipped without trying; a name taken after the test
        // makes the rename fail with EEXIST and the next one is tried.
        if (PosixFile::exists(candidate))
            continue;
        const AtomicFileWriter::Result placed = AtomicFileWriter::place(temporary, candidate);
        if (placed.error == 0)
            return {placed.finalPath, 0};
        if (placed.error != EEXIST) {
            ::unlink(PosixFile::encoded(temporary).constData());
            return {QString(), placed.error};
        }
    }
}

EditSaveResult saveCopy(const QString& source, const QString& suffix, mode_t mode, const Encode& encode)
{
    const QFileInfo info(source);
    const QString folder = info.absolutePath();
    const Temporary temporary = writeTemporary(folder, mode, encode);
    if (temporary.error)
        return EditSaveResult::failure(*temporary.error);
    const QString stem = info.completeBaseName();
    const QString extension = info.suffix();
    const Placed placed = placeAtFirstFreeName(temporary.path, folder, [&](int n) {
        return DerivedName::candidate(stem, suffix, n, extension);
    });
    if (placed.error)
        return EditSaveResult::failure(writeFailed(placed.error));
    return EditSaveResult::written(placed.path);
}

} // namespace EditedFileWriter
