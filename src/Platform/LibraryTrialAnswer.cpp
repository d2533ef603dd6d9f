/*
 * Serves a line conversation over one inherited descriptor: names come in, each goes to dlopen,
 * and one line goes back for each. answer() restricts the process before it looks at its
 * arguments, then reads until the end of input or a read error and leaves by _exit. Handles are
 * kept open, so a later name meets whatever earlier ones loaded.
 */
#include "Platform/LibraryTrialAnswer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace LibraryTrialAnswer {

void enterChild()
{
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
}

void printUsage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s %s FD (library names or paths read from descriptor FD, one a line; an answer written to it "
                 "for each)\n",
                 program, kOption);
}

int answer(int argc, char** argv)
{
    enterChild();
    int channel = -1;
    // At most three characters, digits only, keeps atoi within 0 to 999: "-1" or "12x" leaves
    // channel at -1 and ends in the usage line.
    if (argc == 3 && argv[2][0] != '\0' && std::strlen(argv[2]) < 4
        && std::strspn(argv[2], "0123456789") == std::strlen(argv[2]))
        channel = std::atoi(argv[2]);
    // Never a standard stream: what the libraries print goes there.
    if (channel <= STDERR_FILENO || ::fcntl(channel, F_GETFD) < 0) {
        printUsage(argv[0]);
        return 2;
    }
    // Nothing a library starts keeps the conversation open.
    ::fcntl(channel, F_SETFD, FD_CLOEXEC);
    const auto say = [channel](const std::string& line) {
        [[maybe_unused]] const ssize_t written = ::write(channel, line.data(), line.size());
    };
    // Holds an unfinished line between reads: after "a.so\nb" the first name is answered and "b"
    // waits for its newline.
    std::string pending;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(channel, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        pending.append(chunk, size_t(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string name = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!::dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL)) {
                const char* why = ::dlerror();
                std::string text = std::string("failed ") + (why ? why : name.c_str());
                // Line breaks in the loader's message become spaces, since the reader takes one
                // line as one answer.
                for (char& c : text)
                    if (c == '\n')
                        c = ' ';
                say(text + '\n');
            } else {
                say("opened\n");
            }
        }
    }
    // The libraries' own ends are not run: the trial is over.
    ::_exit(0);
}

} // namespace LibraryTrialAnswer
