/*
 * Works out which arguments survive a relaunch and replaces the running program through execv,
 * which keeps the process id.
 */
#include "App/Settings/RelaunchArguments.h"

#include <cerrno>
#include <climits>
#include <vector>

#include <unistd.h>

namespace RelaunchArguments {

QStringList forRelaunch(const QStringList& original, const QStringList& remaining)
{
    if (original.isEmpty())
        return {};
    QStringList out{original.first()};
    // `remaining` is `original` with the toolkit's options taken out, order
    // kept: what does not match in turn is one of them.
    qsizetype next = 1;
    // With original {app, -style, fusion, a.png} and remaining {app, a.png}, the two options match
    // nothing and are kept, while a.png matches and is dropped.
    for (qsizetype i = 1; i < original.size(); ++i) {
        if (next < remaining.size() && remaining.at(next) == original.at(i))
            ++next;
        else
            out << original.at(i);
    }
    return out;
}

std::string executablePath()
{
    char buffer[PATH_MAX + 1];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return {};
    return std::string(buffer, size_t(n));
}

int exec(const std::string& path, const QStringList& arguments)
{
    std::vector<std::string> storage;
    storage.reserve(size_t(arguments.size()));
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit().toStdString());
    // Pointers are taken only once `storage` is full, as a reallocation could move the strings.
    std::vector<char*> argv;
    for (std::string& s : storage)
        argv.push_back(s.data());
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    return errno;
}

} // namespace RelaunchArguments
