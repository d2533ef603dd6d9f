// For the trial's tests: a library that talks as it is opened, as some do
// from their constructors: a line that is no answer on the standard output
// and the standard error, and a word without an end of line after it.
#include <unistd.h>

namespace {

[[gnu::constructor]] void talkAsOpened()
{
    const char out[] = "hello from a library's constructor\nfailed to find a config file, using defaults\nopened";
    const char err[] = "a warning from a library's constructor\n";
    [[maybe_unused]] const ssize_t a = ::write(STDOUT_FILENO, out, sizeof out - 1);
    [[maybe_unused]] const ssize_t b = ::write(STDERR_FILENO, err, sizeof err - 1);
}

} // namespace
