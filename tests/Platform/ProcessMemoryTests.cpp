#include "Platform/ProcessMemory.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// A large block freed while a later small one lives on goes back to the
// system at once, even after other large blocks were freed before (which is
// what makes glibc keep them in its heaps by default).
TEST(ProcessMemoryTest, FreedLargeBlocksLeaveTheProcess)
{
    ProcessMemory::configure();
    constexpr size_t kLarge = 24u << 20;
    void* earlier = std::malloc(kLarge + (4u << 20));
    ASSERT_TRUE(earlier);
    std::memset(earlier, 1, kLarge);
    std::free(earlier);

    const long before = residentKiB();
    void* block = std::malloc(kLarge);
    ASSERT_TRUE(block);
    std::memset(block, 1, kLarge);
    void* after = std::malloc(4096);
    std::memset(after, 1, 4096);
    EXPECT_GE(residentKiB() - before, long(kLarge / 1024) * 3 / 4);
    std::free(block);
    EXPECT_LT(residentKiB() - before, long(kLarge / 1024) / 4);
    std::free(after);
}

} // namespace
