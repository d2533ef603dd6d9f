// For the quit's tests: a library whose constructor works for a while, as a
// large library's first load from a cold disk or a driver's does. It says
// "ready" on standard output as it starts, so a quit can come while it is
// being opened.
#include <chrono>
#include <unistd.h>

namespace {

[[gnu::constructor]] void workAsOpened()
{
    const char line[] = "ready\n";
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, line, sizeof line - 1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    volatile unsigned long long sum = 0;
    while (std::chrono::steady_clock::now() < until) {
        for (int i = 0; i < 10000; ++i)
            sum = sum + unsigned(i);
    }
}

} // namespace
