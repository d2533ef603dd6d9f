/*
 * Loads a stored file whole, parses its JSON under limits, and moves an unusable file out of the
 * way. These are separate steps that the caller joins: read() reports a missing file apart from an
 * unreadable one, and parseJson() returns nothing on bad input, but neither calls setAside(). That
 * one renames the file and posts the outcome to StartupNotices, taking the reason for a failed
 * rename from SystemErrorText.
 */
#include "Utilities/StoredFile.h"

#include "Platform/PosixFile.h"
#include "Utilities/Localization.h"
#include "Utilities/StartupNotices.h"
#include "Utilities/SystemErrorText.h"

#include <QJsonParseError>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace StoredFile {

Contents read(const QString& path)
{
    Contents contents;
    const int fd = ::open(PosixFile::encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only ENOENT counts as absent; a file that exists but may not be opened, for example, is
        // unreadable.
        contents.state = errno == ENOENT ? Contents::State::absent : Contents::State::unreadable;
        return contents;
    }
    // Stays the answer unless every check and read below succeeds.
    contents.state = Contents::State::unreadable;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= InputLimits::kMaxStoredFileBytes) {
        QByteArray bytes;
        bytes.resize(qsizetype(st.st_size));
        qsizetype done = 0;
        bool failed = false;
        // Reads one byte past the size it had, to notice a file that grew.
        char probe = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            // Zero here means the file ended before the size fstat gave, so it shrank meanwhile
            // and the partial bytes are dropped.
            if (n <= 0) {
                failed = true;
                break;
            }
            done += n;
        }
        if (!failed && ::read(fd, &probe, 1) == 0) {
            contents.state = Contents::State::read;
            contents.bytes = std::move(bytes);
        }
    }
    ::close(fd);
    return contents;
}

bool nestsWithin(const QByteArray& json, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : json) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            // With a limit of 2, [[1]] passes, while [[[1]]] is refused at its third bracket.
            if (++depth > limit)
                return false;
            break;
        case ']':
        case '}': --depth; break;
        default: break;
        }
    }
    return true;
}

std::optional<QJsonDocument> parseJson(const QByteArray& json)
{
    // Both checks come before Qt's parser runs, so it is not given oversized or too deeply nested
    // input.
    if (json.size() > InputLimits::kMaxStoredFileBytes || !nestsWithin(json))
        return std::nullopt;
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

std::optional<QString> setAside(const QString& path)
{
    const QString base = path + QStringLiteral(".unreadable");
    int result = EEXIST;
    QString aside;
    // Only EEXIST moves on to the next name, up to "-999"; another error ends the loop at once. If
    // every name is taken, EEXIST remains and is reported as the failure.
    for (int n = 1; result == EEXIST && n < 1000; ++n) {
        aside = n == 1 ? base : base + QStringLiteral("-%1").arg(n);
        result = PosixFile::renameNoReplace(path, aside);
    }
    if (result != 0) {
        StartupNotices::shared().post([path, result] {
            return Localization::format("“%@”无法读取，已改用默认设置；原文件没能移开（%@）。", path,
                                        SystemErrorText::of(result));
        });
        return std::nullopt;
    }
    StartupNotices::shared().post([path, aside] {
        return Localization::format("“%@”无法读取，已改用默认设置；原文件已改名保留为“%@”。", path, aside);
    });
    return aside;
}

} // namespace StoredFile
