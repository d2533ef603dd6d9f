/*
 * Runs programs in child processes and reports how they ended, either in one blocking call or as
 * an exchange of lines. run() spawns, waits up to a limit, kills on timeout and reaps.
 * Conversation::start() spawns a child holding one end of a socket pair; send() and next() then
 * trade bytes and lines, and finish() collects the outcome. Both ways end in reaped(), the one
 * place that calls waitpid. After it the pid no longer belongs to the child, so a conversation
 * sets m_reaped and signals it no more.
 */
#include "Platform/ProbeChild.h"

#include "Platform/LibraryTrialAnswer.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ProbeChild {

namespace {

using Clock = std::chrono::steady_clock;

// Blocks until the child is gone, without a limit of its own, so callers come here once it has
// ended or been sent SIGKILL.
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
        // A failed wait (ECHILD, say) is reported here too, so startError alone does not prove
        // that nothing ran.
        outcome.startError = errno;
        return outcome;
    }
    if (WIFEXITED(status)) {
        // A child that exits with 0 just as the limit passes still counts as timed out: exited
        // stays false, and so does succeeded().
        outcome.exited = !timedOut;
        outcome.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    return outcome;
}

// Takes a deadline rather than a duration, so that restarting after a signal does not lengthen the
// wait. Once the deadline has passed it still polls once with 0 and reports what is ready.
int pollFor(pollfd* fds, nfds_t count, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // A negative timeout would make poll wait forever: 20 ms past the deadline gives -20,
        // clamped to 0. The upper bound keeps the value within an int.
        const int polled = ::poll(fds, count, int(std::clamp<std::chrono::milliseconds::rep>(left, 0, 1 << 30)));
        if (polled >= 0 || errno != EINTR)
            return polled;
    }
}

// argv and envp kept alive for posix_spawn.
struct Command {
    std::vector<QByteArray> storage;
    std::vector<char*> argv;
    std::vector<QByteArray> environmentStorage;
    std::vector<char*> envp;

    Command(const QString& program, const QStringList& arguments, const QList<QByteArray>& added)
    {
        storage.push_back(QFile::encodeName(program));
        for (const QString& argument : arguments)
            storage.push_back(argument.toUtf8());
        // Pointers are taken only when storage is complete. data() also detaches from any shared
        // copy, so argv points at bytes this object owns.
        for (QByteArray& a : storage)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (const QByteArray& entry : added)
            environmentStorage.push_back(entry);
        for (char** e = environ; e && *e; ++e) {
            const QByteArray entry(*e);
            // The name keeps its '=', so "PATH=/bin" gives "PATH=" and an added "PATHS=x" does not
            // replace it. An entry without '=' gives an empty name, which every string starts
            // with; the isEmpty() test below keeps such an entry.
            const QByteArray name = entry.left(entry.indexOf('=') + 1);
            const bool replaced = std::any_of(added.begin(), added.end(), [&name](const QByteArray& a) {
                return !name.isEmpty() && a.startsWith(name);
            });
            if (!replaced)
                environmentStorage.push_back(entry);
        }
        for (QByteArray& e : environmentStorage)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }
};

// Signals the application ignores or blocks are the child's defaults.
struct DefaultSignals {
    posix_spawnattr_t attributes;
    DefaultSignals()
    {
        // A blocked mask and ignored signals both survive exec, so a child would otherwise inherit
        // them from whichever thread spawned it.
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attributes, &all);
        // Without these flags posix_spawn disregards the mask and the default set stored above.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~DefaultSignals() { posix_spawnattr_destroy(&attributes); }
};

// Resetting to -1 makes a second call harmless; the failure path and the destructor both rely on
// that.
void closeIfOpen(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Above the descriptor numbers a child is given.
constexpr int kHighDescriptor = 10;

// `fd` moved to kHighDescriptor or above, still closed on exec.
bool moveHigh(int& fd)
{
    if (fd >= kHighDescriptor)
        return true;
    // Takes the lowest free number from 10 up. On failure `fd` is untouched and still the caller's
    // to close.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kHighDescriptor);
    if (moved < 0)
        return false;
    ::close(fd);
    fd = moved;
    return true;
}

} // namespace

Outcome run(const QString& program, const QStringList& arguments, std::chrono::milliseconds limit)
{
    Command command(program, arguments, {});
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    DefaultSignals signals;
    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno. argv[0] doubles as the path,
    // and PATH is not searched.
    const int started = ::posix_spawn(&pid, command.argv[0], &actions, &signals.attributes, command.argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        Outcome outcome;
        outcome.startError = started;
        return outcome;
    }

    // A descriptor that becomes readable when the child ends: waited for
    // with the limit, without a signal handler of our own.
    const auto deadline = Clock::now() + limit;
    const int handle = int(::syscall(SYS_pidfd_open, pid, 0));
    if (handle < 0) {
        // A kernel without pidfd: looked at every few milliseconds.
        for (;;) {
            siginfo_t info{};
            // WNOWAIT leaves the child to be reaped by reaped(), which needs its status. With
            // WNOHANG the call also returns 0 when nothing has ended, so only si_pid, zeroed
            // beforehand, tells the two apart.
            if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
                return reaped(pid, false);
            if (Clock::now() >= deadline) {
                ::kill(pid, SIGKILL);
                return reaped(pid, true);
            }
            ::usleep(5000);
        }
    }
    pollfd ready{handle, POLLIN, 0};
    const int polled = pollFor(&ready, 1, deadline);
    ::close(handle);
    const bool timedOut = polled == 0;
    if (timedOut)
        ::kill(pid, SIGKILL);
    return reaped(pid, timedOut);
}

void enterChild()
{
    LibraryTrialAnswer::enterChild();
}

// Descriptors stay in the local arrays until the spawn has succeeded, so fail() can close them at
// any step; the eventfd belongs to `child` from the start and goes with its destructor. `error` is
// written only on failure.
std::unique_ptr<Conversation> Conversation::start(const QString& program, const QStringList& arguments, Options options,
                                                  int* error)
{
    std::unique_ptr<Conversation> child(new Conversation);
    int channel[2] = {-1, -1};
    int errors[2] = {-1, -1};
    // `code` is passed by value, so the errno read by the caller is not disturbed by the closes
    // here.
    const auto fail = [&](int code) -> std::unique_ptr<Conversation> {
        for (int* pair : {channel, errors})
            for (int i = 0; i < 2; ++i)
                closeIfOpen(pair[i]);
        *error = code;
        return nullptr;
    };
    // Below 3 the channel would replace a standard stream; from 10 up it could land on one of the
    // ends moved there.
    if (options.channel < 3 || options.channel >= kHighDescriptor)
        return fail(EINVAL);
    // A socket, not a pipe: a send to a child that has ended fails instead
    // of raising SIGPIPE.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        return fail(errno);
    if (options.onErrorLine && ::pipe2(errors, O_CLOEXEC) != 0)
        return fail(errno);
    // The child's ends above every number it is given, so that no
    // redirection below overwrites one before it is moved.
    if (!moveHigh(channel[1]) || (errors[1] >= 0 && !moveHigh(errors[1])))
        return fail(errno);
    child->m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (child->m_wake < 0)
        return fail(errno);

    Command command(program, arguments, options.environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (errors[1] >= 0)
        posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    // dup2 gives the child a copy without close-on-exec. The originals carry the flag and vanish
    // at exec.
    posix_spawn_file_actions_adddup2(&actions, channel[1], options.channel);
    DefaultSignals signals;
    const int started =
        ::posix_spawn(&child->m_pid, command.argv[0], &actions, &signals.attributes, command.argv.data(), command.envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While this process held the child's ends, reading the channel or the errors would never
    // reach their end.
    closeIfOpen(channel[1]);
    closeIfOpen(errors[1]);
    if (started != 0) {
        // The pid is unspecified after a failed spawn; -1 makes kill() in the destructor do
        // nothing.
        child->m_pid = -1;
        return fail(started);
    }
    child->m_channel = channel[0];
    child->m_sending = true;
    child->m_errors = errors[0];
    child->m_onErrorLine = std::move(options.onErrorLine);
    child->m_errorLineShowsProgress = std::move(options.errorLineShowsProgress);
    return child;
}

Conversation::~Conversation()
{
    closeInput();
    // What it still wrote is not passed on: onErrorLine may write into an
    // owner that is being destroyed around this conversation.
    closeIfOpen(m_errors);
    m_onErrorLine = nullptr;
    // Waits for the child to be reaped, unless finish() or next() did that already. With m_errors
    // closed, drainErrors() finds nothing to read.
    kill();
    closeIfOpen(m_channel);
    closeIfOpen(m_errors);
    closeIfOpen(m_wake);
}

// The socket may take only part of the bytes, hence the loop, and it blocks while the socket's
// buffer is full. After closeInput() any non-empty send returns false.
bool Conversation::send(const QByteArray& bytes)
{
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0 && m_sending) {
        const ssize_t sent = ::send(m_channel, at, size_t(left), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        at += sent;
        left -= sent;
    }
    return left == 0;
}

void Conversation::closeInput()
{
    // Only the sending half is shut: the child reads an end of input while its answers can still
    // arrive.
    if (m_sending)
        ::shutdown(m_channel, SHUT_WR);
    m_sending = false;
}

void Conversation::stop()
{
    if (m_wake >= 0) {
        // The eventfd's counter is never read back, so it stays readable: a stop() made before
        // next() starts to wait is not lost.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }
}

void Conversation::kill()
{
    // A reaped pid may already belong to another process, so it must not be signalled.
    if (m_reaped || m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    m_outcome = reaped(m_pid, false);
    m_reaped = true;
    drainErrors();
}

void Conversation::drainErrors()
{
    // The child has ended: all it wrote is in the pipe. (Something it
    // started may still hold the pipe open, so nothing is waited for.)
    while (m_errors >= 0) {
        pollfd ready{m_errors, POLLIN, 0};
        if (::poll(&ready, 1, 0) <= 0 || !readErrors())
            break;
    }
}

// One read per call, returning false once the pipe is closed. The pipe is a blocking one, so
// callers poll first.
bool Conversation::readErrors()
{
    char chunk[4096];
    const ssize_t got = ::read(m_errors, chunk, sizeof chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (got <= 0) {
        // A last line without a newline is still passed on when the pipe ends.
        if (!m_errorBuffer.isEmpty() && m_onErrorLine)
            m_onErrorLine(m_errorBuffer);
        m_errorBuffer.clear();
        closeIfOpen(m_errors);
        return false;
    }
    m_errorBuffer.append(chunk, got);
    if (!m_errorLineShowsProgress)
        m_errorProgress = true;
    // m_onErrorLine needs no test here: start() opens the pipe only when it is set. The callback
    // must not destroy the conversation, whose buffer is still in use.
    const auto passOn = [this](const QByteArray& line) {
        m_onErrorLine(line);
        if (m_errorLineShowsProgress && m_errorLineShowsProgress(line))
            m_errorProgress = true;
    };
    // With "ab\ncd\ne" the loop passes on "ab" and "cd" and leaves `from` at 6; removing 6 bytes
    // keeps "e" for the next read.
    qsizetype from = 0;
    for (qsizetype end; (end = m_errorBuffer.indexOf('\n', from)) >= 0; from = end + 1)
        passOn(m_errorBuffer.mid(from, end - from));
    m_errorBuffer.remove(0, from);
    // A line without end is passed on in pieces.
    if (m_errorBuffer.size() > 64 * 1024) {
        passOn(m_errorBuffer);
        m_errorBuffer.clear();
    }
    return true;
}

// Lines already buffered are handed out first, so one read may serve several calls, and they come
// before Ended or Stopped.
Conversation::Heard Conversation::next(QByteArray* line, std::chrono::milliseconds quiet)
{
    auto deadline = Clock::now() + quiet;
    for (;;) {
        const qsizetype end = m_outputBuffer.indexOf('\n');
        if (end >= 0 || m_outputBuffer.size() > 64 * 1024) {
            const qsizetype taken = end >= 0 ? end : m_outputBuffer.size();
            *line = m_outputBuffer.left(taken);
            // A newline at 5 takes 5 bytes and removes 6. An overlong piece without one has no
            // newline to skip, so min() stops at the size.
            m_outputBuffer.remove(0, std::min(taken + 1, m_outputBuffer.size()));
            return Heard::Line;
        }
        // Bytes left without a closing newline are not returned as a line once the output has
        // ended.
        if (m_outputEnded || m_channel < 0)
            return Heard::Ended;
        pollfd fds[3] = {{m_channel, POLLIN, 0}, {m_wake, POLLIN, 0}, {m_errors, POLLIN, 0}};
        const int polled = pollFor(fds, m_errors >= 0 ? 3 : 2, deadline);
        if (polled < 0)
            return Heard::Ended;
        // Looked at before the output, so a stop wins over bytes that arrived in the same poll.
        if (fds[1].revents) {
            kill();
            return Heard::Stopped;
        }
        if (polled == 0) {
            kill();
            return Heard::Quiet;
        }
        if (m_errors >= 0 && fds[2].revents) {
            m_errorProgress = false;
            readErrors();
            // Other error output leaves the deadline alone, so a child that only prints unrelated
            // messages is not kept alive by them.
            if (m_errorProgress)
                deadline = Clock::now() + quiet;
        }
        if (fds[0].revents) {
            char chunk[4096];
            const ssize_t got = ::read(m_channel, chunk, sizeof chunk);
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (got <= 0)
                m_outputEnded = true;
            else
                m_outputBuffer.append(chunk, got);
            deadline = Clock::now() + quiet;
        }
    }
}

// Returns the stored outcome if next() already killed the child. The channel is not read here, so
// a child with much left to say should first be heard to Ended.
Outcome Conversation::finish(std::chrono::milliseconds limit)
{
    if (m_reaped)
        return m_outcome;
    closeInput();
    const auto deadline = Clock::now() + limit;
    const int handle = int(::syscall(SYS_pidfd_open, m_pid, 0));
    for (;;) {
        // Its errors are read meanwhile: a child writing to a full pipe
        // would never end.
        pollfd fds[2] = {{handle, POLLIN, 0}, {m_errors, POLLIN, 0}};
        const bool waitsForErrors = m_errors >= 0;
        // Without a pidfd the poll starts at the errors entry. With neither descriptor, count is 0
        // and a 5 ms sleep takes its place.
        pollfd* first = handle >= 0 ? fds : fds + 1;
        const nfds_t count = nfds_t((handle >= 0 ? 1 : 0) + (waitsForErrors ? 1 : 0));
        // Without a pidfd nothing wakes the poll when the child ends, so waitid below gets its
        // turn at least every 5 ms or so.
        const auto step = handle >= 0 ? deadline : std::min(deadline, Clock::now() + std::chrono::milliseconds(5));
        const int polled = count > 0 ? pollFor(first, count, step) : (::usleep(5000), 0);
        if (waitsForErrors && fds[1].revents)
            readErrors();
        siginfo_t info{};
        const bool ended = (handle >= 0 && polled > 0 && fds[0].revents)
            || (handle < 0 && ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == m_pid);
        if (ended) {
            m_outcome = reaped(m_pid, false);
            m_reaped = true;
            drainErrors();
            break;
        }
        // Checked after `ended`, so a child found to have ended is not reported as late.
        if (Clock::now() >= deadline) {
            kill();
            // kill() stores an outcome with timedOut false, so the flag has to be set after it.
            m_outcome.timedOut = true;
            break;
        }
    }
    if (handle >= 0)
        ::close(handle);
    return m_outcome;
}

} // namespace ProbeChild
