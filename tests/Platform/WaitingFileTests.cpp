#include "Platform/WaitingFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <future>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace TestSupport;

// A thread held in a system call on a file that never answers is named by
// that file: the open of a FIFO no writer opens (by the name it was given,
// as the loader gives it), and then the read of it (by its descriptor). A
// thread in no such call, and one that is gone, name nothing.
TEST(WaitingFile, NamesTheFileAHeldOpenOrReadWaitsOn)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString fifo = scratch.filePath(QStringLiteral("libLLVM-15.so.1"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    std::atomic<pid_t> tid{0};
    std::atomic_bool opened{false};
    std::thread reader([&] {
        tid = pid_t(::gettid());
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_CLOEXEC);
        opened = true;
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(fd, &byte, 1);
        ::close(fd);
    });
    ASSERT_TRUE(waitUntil([&] { return tid.load() != 0 && WaitingFile::of(tid) == fifo; }))
        << "the open: " << WaitingFile::of(tid).toStdString();

    // A writer lets the open go; the read then waits for a byte.
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_TRUE(waitUntil([&] { return opened.load() && WaitingFile::of(tid) == fifo; }))
        << "the read: " << WaitingFile::of(tid).toStdString();
    ASSERT_EQ(::write(writer, "x", 1), 1);
    ::close(writer);
    const pid_t gone = tid;
    reader.join();

    EXPECT_TRUE(WaitingFile::of(gone).isEmpty());

    // Waiting on a lock, not a file.
    std::promise<void> go;
    std::atomic<pid_t> waiter{0};
    std::thread waiting([&, started = go.get_future()]() mutable {
        waiter = pid_t(::gettid());
        started.wait();
    });
    ASSERT_TRUE(waitUntil([&] { return waiter.load() != 0; }));
    EXPECT_TRUE(WaitingFile::of(waiter).isEmpty());
    go.set_value();
    waiting.join();
}
