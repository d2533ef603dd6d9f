#pragma once

#include <QByteArray>
#include <QString>

// A regular file opened for reading by us, so that no library ever sees (and
// parses) its name. Symbolic links are followed; folders, devices, FIFOs and
// sockets are refused without blocking. Move-only; closes on destruction.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    static ReadOnlyFile open(const QString& path);

    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile();

    bool isOpen() const { return m_fd >= 0; }
    // Why open() failed: the system's error number (ENOENT, EACCES …), or 0
    // when the file opened or is no regular file.
    int openError() const { return m_openError; }
    int descriptor() const { return m_fd; }
    qint64 size() const { return m_size; }

    // A name of this open file for libraries that only take names:
    // /proc/self/fd/N reopens our own file (even if renamed or replaced since)
    // and holds nothing a library could read as options, URLs or flags.
    QByteArray descriptorPath() const;

    // Up to `length` bytes at `offset` (fewer at the end of the file); the
    // descriptor's own position is left alone.
    QByteArray readAt(qint64 offset, qint64 length) const;

    // Runs before every open(), on the thread that opens: tests stand in for
    // a file on a dead mount, whose open never returns, with a hook that
    // waits. None in the application.
    using OpenHook = void (*)(const QString& path);
    static void setOpenHook(OpenHook hook);

private:
    int m_fd = -1;
    qint64 m_size = 0;
    int m_openError = 0;
};
