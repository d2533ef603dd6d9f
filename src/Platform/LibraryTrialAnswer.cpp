#include "Platform/LibraryTrialAnswer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include <dlfcn.h>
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

int answer(int argc, char** argv)
{
    enterChild();
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s %s (library names or paths on standard input, one a line)\n", argv[0], kOption);
        return 2;
    }
    const auto say = [](const std::string& line) {
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, line.data(), line.size());
    };
    std::string pending;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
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
