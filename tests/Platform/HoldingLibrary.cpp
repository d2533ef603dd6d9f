// For the trial's tests: a library whose constructor never returns, so
// that a trial is certainly running while it is opened. It opens the FIFO
// LUMVEX_HOLDING_FIFO names (waiting for its reader), writes its process
// id there, and waits for ever. With LUMVEX_HOLDING_CHATTER it instead
// keeps printing a line on its standard error, ten a second, for ever.
// Without either it does nothing.
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

[[gnu::constructor]] void holdAsOpened()
{
    if (std::getenv("LUMVEX_HOLDING_CHATTER")) {
        const char line[] = "still getting ready\n";
        for (;;) {
            [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, sizeof line - 1);
            ::usleep(100000);
        }
    }
    const char* fifo = std::getenv("LUMVEX_HOLDING_FIFO");
    if (!fifo)
        return;
    const int fd = ::open(fifo, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char line[32];
    const int length = std::snprintf(line, sizeof line, "%d\n", int(::getpid()));
    [[maybe_unused]] const ssize_t written = ::write(fd, line, size_t(length));
    for (;;)
        ::pause();
}

} // namespace
