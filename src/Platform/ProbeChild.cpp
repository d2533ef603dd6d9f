#include "Platform/ProbeChild.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ProbeChild {

namespace {

Outcome reaped(pid_t pid, bool timedOut)
{
    Outcome outcome;
    outcome.timedOut = timedOut;
    int status = 0;
    pid_t got;
    do {
        got = ::waitpid(pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        outcome.startError = errno;
        return outcome;
    }
    if (WIFEXITED(status)) {
        outcome.exited = !timedOut;
        outcome.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    return outcome;
}

} // namespace

Outcome run(const QString& program, const QStringList& arguments, std::chrono::milliseconds limit)
{
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments)
        storage.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Signals the application ignores or blocks are the child's defaults.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int started = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (started != 0) {
        Outcome outcome;
        outcome.startError = started;
        return outcome;
    }

    // A descriptor that becomes readable when the child ends: waited for
    // with the limit, without a signal handler of our own.
    const int handle = int(::syscall(SYS_pidfd_open, pid, 0));
    if (handle < 0)
        return reaped(pid, false);
    pollfd ready{handle, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int polled = 0;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        polled = ::poll(&ready, 1, int(std::max<std::chrono::milliseconds::rep>(0, left.count())));
        if (polled >= 0 || errno != EINTR)
            break;
    }
    ::close(handle);
    const bool timedOut = polled == 0;
    if (timedOut)
        ::kill(pid, SIGKILL);
    return reaped(pid, timedOut);
}

} // namespace ProbeChild
