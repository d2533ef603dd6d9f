#include "Platform/StateDirectory.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace StateDirectory {

std::string nativePath()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // XDG base directories must be absolute; a relative value is ignored.
    if (state && state[0] == '/')
        return std::string(state) + "/Lumvex";
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] ? home : "/tmp") + "/.local/state/Lumvex";
}

QString path()
{
    return QFile::decodeName(nativePath().c_str());
}

int make(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(path.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0) {
        if (const int e = make(QFile::decodeName(path.left(slash))))
            return e;
    }
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

} // namespace StateDirectory
