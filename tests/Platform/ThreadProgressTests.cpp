#include "Platform/ThreadProgress.h"

#include "Gate.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <ctime>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

std::chrono::nanoseconds ownCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Computes until this thread has had `amount` of CPU.
void spin(std::chrono::nanoseconds amount)
{
    const auto until = ownCpu() + amount;
    volatile unsigned sink = 0;
    while (ownCpu() < until)
        for (int i = 0; i < 1000; ++i)
            sink = sink + unsigned(i);
}

// The thread sits in the system call `number` (it is waiting, not on its
// way there).
bool waitsIn(pid_t thread, long number)
{
    QFile account(QStringLiteral("/proc/self/task/%1/syscall").arg(thread));
    if (!account.open(QIODevice::ReadOnly))
        return false;
    return account.readAll().split(' ').value(0) == QByteArray::number(qlonglong(number));
}

} // namespace

// What tells work from a wait: CPU time past the noise, or bytes moved with
// next to no CPU (a slow read); a thread waiting on a lock shows neither,
// however long the wait; one that has ended is told apart.
TEST(ThreadProgress, TellsWorkAndBytesFromAWait)
{
    std::atomic<pid_t> id{0};
    TestSupport::Gate go;
    TestSupport::Gate computed;
    TestSupport::Gate end;
    int toThread[2];
    int fromThread[2];
    ASSERT_EQ(::pipe(toThread), 0);
    ASSERT_EQ(::pipe(fromThread), 0);
    std::thread worker([&] {
        id = ThreadProgress::currentThread();
        go.pass();
        spin(20ms);
        computed.open();
        char byte[64];
        // Reads a message and answers it: bytes, and hardly any CPU.
        const ssize_t got = ::read(toThread[0], byte, sizeof byte);
        EXPECT_EQ(::write(fromThread[1], byte, size_t(got)), got);
        end.pass();
    });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return id != 0 && waitsIn(id, SYS_futex); }));

    ThreadProgress watched(id);
    EXPECT_FALSE(watched.ended());
    spin(30ms); // time passes for the waiting thread, on this one's clock
    EXPECT_FALSE(watched.check()) << "a thread waiting on a lock counted as working";
    EXPECT_GE(watched.quietFor(), 30ms);

    go.open();
    computed.pass();
    EXPECT_TRUE(watched.check()) << "20 ms of computing not seen";
    EXPECT_EQ(watched.quietFor(), std::chrono::steady_clock::duration::zero());
    EXPECT_FALSE(watched.check()) << "the same work counted twice";

    ASSERT_TRUE(TestSupport::waitUntil([&] { return waitsIn(id, SYS_read); }));
    watched.check(); // what it did on its way into the read
    const ThreadProgress::Reading before = *ThreadProgress::ofThread(id);
    ASSERT_EQ(::write(toThread[1], "sixteen bytes ok", 16), 16);
    char answer[64];
    ASSERT_EQ(::read(fromThread[0], answer, sizeof answer), 16);
    const ThreadProgress::Reading after = *ThreadProgress::ofThread(id);
    EXPECT_EQ(after.bytes - before.bytes, 32u);
    EXPECT_TRUE(watched.check()) << "bytes read and written not seen";

    end.open();
    worker.join();
    EXPECT_FALSE(watched.check());
    EXPECT_TRUE(watched.ended());
    EXPECT_FALSE(ThreadProgress::ofThread(id));
    for (const int fd : {toThread[0], toThread[1], fromThread[0], fromThread[1]})
        ::close(fd);
}

// A whole process reads the same way: this one is working (the test runs),
// one that is gone reads as nothing.
TEST(ThreadProgress, ReadsAProcess)
{
    const std::optional<ThreadProgress::Reading> self = ThreadProgress::ofProcess(::getpid());
    ASSERT_TRUE(self);
    EXPECT_GT(self->cpu, 0ns);
    EXPECT_GT(self->bytes, 0u);
    ThreadProgress watched = ThreadProgress::forProcess(::getpid());
    spin(5ms);
    EXPECT_TRUE(watched.check());

    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(ThreadProgress::ofProcess(child));
}
