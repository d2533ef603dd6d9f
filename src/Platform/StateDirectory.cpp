#include "Platform/StateDirectory.h"

#include "Platform/PrivateFiles.h"

#include <QFile>

#include <cstdlib>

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
    return PrivateFiles::makeOwnFolder(folder, path());
}

} // namespace StateDirectory
