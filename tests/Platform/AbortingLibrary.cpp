// For the trial's tests: a library that aborts the moment it is opened, as
// one whose constructor crashes does, after saying what the process that
// opened it allows: "core-limit N dumpable D", to the file
// LUMVEX_ABORTING_REPORT names, else to standard error.
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

[[gnu::constructor]] void abortAsOpened()
{
    rlimit core{};
    ::getrlimit(RLIMIT_CORE, &core);
    char line[128];
    const int length = std::snprintf(line, sizeof line, "core-limit %lld dumpable %d\n",
                                     static_cast<long long>(core.rlim_cur), ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0));
    int fd = STDERR_FILENO;
    if (const char* report = std::getenv("LUMVEX_ABORTING_REPORT"))
        fd = ::open(report, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0 && length > 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, line, size_t(length));
    }
    std::abort();
}

} // namespace
