/*
 * Shared helpers for the test program: they put fixture files on disk, probe what the system
 * permits, wait for asynchronous work and measure event loop stalls. Waiting is built on
 * waitUntil(), which keeps the calling thread's Qt events running while it polls a condition;
 * waitUntilQuiet(), returnsWhileHeld() and endProgram() all go through it. Three functions frame
 * the whole run: permissions are bound first, the save listener is added after GoogleTest is
 * initialised, and endProgram() takes the result of the tests.
 */
#include "TestSupport.h"

#include "Platform/PosixFile.h"
#include "Services/FolderScanner.h"
#include "Services/ThumbnailCache.h"
#include "Utilities/LeftBehind.h"
#include "Utilities/JsonSettingsFormat.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

// Creates missing parent folders and replaces existing content. A failed ASSERT leaves just this
// function, so the calling test goes on, marked as failed.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened distinct from an empty one in comparisons.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Takes the name as raw bytes and passes them straight to open(), so a test can create names that
// are not valid UTF-8. The folder must exist already, and O_EXCL makes an existing name a failure.
void writeFileNamed(const QString& folder, const QByteArray& name, const QByteArray& bytes)
{
    const QByteArray path = folder.toUtf8() + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    ::close(fd);
    ASSERT_EQ(written, ssize_t(bytes.size()));
}

TreeRemover::~TreeRemover()
{
    PosixFile::removeTree(path);
}

namespace {
class SaveWaiter : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { JsonSettingsFormat::waitForSaves(); }
};
} // namespace

// GoogleTest's listener list takes ownership of the appended object, so nothing here deletes it.
void waitForSavesAfterEachTest()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new SaveWaiter);
}

// Root normally passes file mode checks through these capabilities, which would defeat tests that
// expect a refusal. Capabilities belong to a thread and are inherited by the threads it starts, so
// this must run before any other thread exists.
void bindPermissionsForTheWholeProcess()
{
    if (::geteuid() != 0)
        return;
    // Only reading and writing: a test may still set the times of a file
    // it gave to another user. Out of the bounding set too: a root child
    // would get them back at exec.
    constexpr int kAccessOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};
    for (const int cap : kAccessOverrides)
        ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface carries 64 capability bits in two 32-bit elements, so capget
    // writes both.
    __user_cap_data_struct data[2] {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    for (const int cap : kAccessOverrides) {
        // CAP_DAC_READ_SEARCH is 2, for example: element 2 / 32 = 0, bit 1 << 2 = 4.
        const quint32 bit = 1u << (cap % 32);
        data[cap / 32].effective &= ~bit;
        data[cap / 32].permitted &= ~bit;
        data[cap / 32].inheritable &= ~bit;
    }
    ::syscall(SYS_capset, &header, data);
}

bool permissionsBind()
{
    // A probe that cannot run proves nothing: it fails the test that asked.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        ADD_FAILURE() << "permissions cannot be probed: " << dir.errorString().toStdString();
        return false;
    }
    const QByteArray locked = QFile::encodeName(dir.filePath(QStringLiteral("locked")));
    if (::mkdir(locked.constData(), 0) != 0) {
        ADD_FAILURE() << "permissions cannot be probed: mkdir " << locked.constData() << ": " << std::strerror(errno);
        return false;
    }
    // Opening a directory of mode 0 for reading succeeds only for a process that overrides
    // permissions.
    const int fd = ::open(locked.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    const bool readable = fd >= 0;
    ::rmdir(locked.constData());
    return !readable;
}

bool entryExists(const QString& path)
{
    // lstat does not follow links, so a dangling symlink counts as existing.
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

void setModificationTime(const QString& path, double seconds)
{
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time untouched.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(seconds);
    // The fraction becomes nanoseconds: 12.25 gives 12 s and 250000000 ns.
    times[1].tv_nsec = long((seconds - double(time_t(seconds))) * 1e9);
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// The condition is tested before the clock, so it runs at least once even with a zero timeout.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

int endProgram(int status)
{
    // No thumbnail worker may still write while the exit handlers run.
    ThumbnailCache::stopShared(std::chrono::seconds(30));
    if (!waitUntil([] { return LeftBehind::count() == 0; }, std::chrono::seconds(30))) {
        // _Exit skips exit handlers and static destructors, which could pull state from under work
        // still running. It need not flush stdio either, hence the explicit flush.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

// Looks through the threads of a process, the current one when pid is 0, for one that the kernel
// reports asleep in a FIFO open, waiting for the other end.
bool waitsOnAFifo(qint64 pid)
{
    const QDir tasks(pid ? QStringLiteral("/proc/%1/task").arg(pid) : QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile channel(tasks.filePath(task + QStringLiteral("/wchan")));
        if (channel.open(QIODevice::ReadOnly) && channel.readAll().trimmed() == "wait_for_partner")
            return true;
    }
    return false;
}

bool waitUntilQuiet(const std::function<bool()>& quiet, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // One deadline covers all rounds. With a timeout of 500 ms and 620 ms elapsed, the clamp
        // gives 0, which still lets waitUntil() test once.
        const auto left = std::chrono::milliseconds(std::max<qint64>(0, timeout.count() - timer.elapsed()));
        if (!waitUntil(quiet, left))
            return false;
        // Deferred deletes and queued results alike.
        QCoreApplication::sendPostedEvents(nullptr, 0);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Delivering events may have started new work, so the condition must hold after the
        // delivery as well.
        if (quiet())
            return true;
    }
}

// Runs the call on its own thread and tells whether it came back within the ceiling without help.
// Otherwise release() is invoked repeatedly from the calling thread until the call ends, because
// the thread uses this function's locals and must be joined before they go.
bool returnsWhileHeld(const std::function<void()>& call, const std::function<void()>& release,
                      std::chrono::milliseconds ceiling)
{
    std::atomic_bool returned {false};
    std::thread thread([&] {
        call();
        returned = true;
    });
    const bool byItself = waitUntil([&] { return returned.load(); }, ceiling);
    if (!byItself) {
        // Again at each turn: a call may open the held thing more than once.
        waitUntil([&] {
            if (!returned)
                release();
            return returned.load();
        }, std::chrono::hours(1));
    }
    thread.join();
    return byItself;
}

void releaseFifo(const QString& path)
{
    // Opening the write end lets a blocked reader's open complete. With O_NONBLOCK the open fails
    // at once when there is no reader, instead of blocking.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
}

ImageRecord recordAt(const QString& path)
{
    ImageRecord r;
    r.path = path;
    r.filename = path.section(QLatin1Char('/'), -1);
    r.format = FolderScanner::formatOf(r.filename);
    return r;
}

// The length counts the data alone, while the checksum covers type and data. With 13 data bytes
// the length field is 00 00 00 0D and the chunk takes 4 + 4 + 13 + 4 = 25 bytes.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    const QByteArray body = type + data;
    quint32 crc = 0xFFFFFFFFu;
    for (char c : body) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    auto be32 = [](quint32 v) {
        const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    return be32(quint32(data.size())) + body + be32(crc);
}

// Construct this on the thread to be measured: thread-self is resolved at open, so the descriptor
// stays with that thread's statistics. Its event loop must run for the timer to fire.
StallMeter::StallMeter()
    : m_timer(std::make_unique<QTimer>())
    , m_schedstat(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC))
{
    m_timer->setTimerType(Qt::PreciseTimer);
    m_lastWait = runQueueWait();
    m_clock.start();
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
        const qint64 now = m_clock.elapsed();
        const qint64 wait = runQueueWait();
        const qint64 waited = (wait - m_lastWait) / 1000000;
        // Takes the 1 ms interval and the wait for a processor off the gap between ticks, so a
        // busy machine is not counted as a stall. Ticks at 9 and 50 ms with 10 ms waited give 50 -
        // 9 - 1 - 10 = 30.
        m_worst = std::max(m_worst, now - m_last - 1 - waited);
        m_last = now;
        m_lastWait = wait;
    });
    m_timer->start(1);
}

StallMeter::~StallMeter()
{
    if (m_schedstat >= 0)
        ::close(m_schedstat);
}

// Reading at offset 0 gets fresh figures from the same descriptor each time. On failure it returns
// 0; if the file never opened, nothing is subtracted from the gaps.
qint64 StallMeter::runQueueWait() const
{
    // "<time on a processor> <time waiting on a run queue> <slices>", in ns;
    // the wait is added when the thread gets a processor again.
    char text[128] = {};
    // One byte less than the buffer keeps the text terminated for sscanf.
    if (m_schedstat < 0 || ::pread(m_schedstat, text, sizeof text - 1, 0) <= 0)
        return 0;
    unsigned long long running = 0, waiting = 0;
    if (std::sscanf(text, "%llu %llu", &running, &waiting) != 2)
        return 0;
    return qint64(waiting);
}

} // namespace TestSupport
