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

// Writes every page of a block in a way the compiler cannot drop with the
// block (a block written and freed at once may otherwise never be made).
void touch(void* block, size_t size, int value)
{
    std::memset(block, value, size);
    asm volatile("" : : "r"(block) : "memory");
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

// While held, a freed large block stays in the process and the next one of
// its size reuses its pages (no fresh ones to fault in); holds nest, and the
// last release hands the pages back and restores the policy above.
TEST(ProcessMemoryTest, HeldLargeBlocksAreReusedUntilTheLastRelease)
{
    ProcessMemory::configure();
    constexpr size_t kLarge = 24u << 20;
    constexpr long kLargeKiB = long(kLarge / 1024);
    ProcessMemory::holdLargeBlocks();
    ProcessMemory::holdLargeBlocks();
    EXPECT_TRUE(ProcessMemory::holdsLargeBlocks());

    const long before = residentKiB();
    void* block = std::malloc(kLarge);
    ASSERT_TRUE(block);
    touch(block, kLarge, 1);
    std::free(block);
    const long freed = residentKiB();
    EXPECT_GE(freed - before, kLargeKiB * 3 / 4);
    void* again = std::malloc(kLarge);
    ASSERT_TRUE(again);
    touch(again, kLarge, 2);
    EXPECT_LT(residentKiB() - freed, kLargeKiB / 4);
    std::free(again);

    ProcessMemory::releaseLargeBlocks();
    EXPECT_TRUE(ProcessMemory::holdsLargeBlocks());
    EXPECT_GE(residentKiB() - before, kLargeKiB * 3 / 4);
    ProcessMemory::releaseLargeBlocks();
    EXPECT_FALSE(ProcessMemory::holdsLargeBlocks());
    EXPECT_LT(residentKiB() - before, kLargeKiB / 4);
    // A release too many changes nothing.
    ProcessMemory::releaseLargeBlocks();
    EXPECT_FALSE(ProcessMemory::holdsLargeBlocks());

    // Large blocks are mapped on their own again.
    void* mapped = std::malloc(kLarge);
    ASSERT_TRUE(mapped);
    touch(mapped, kLarge, 3);
    void* after = std::malloc(4096);
    touch(after, 4096, 1);
    const long touched = residentKiB();
    std::free(mapped);
    EXPECT_LT(residentKiB(), touched - kLargeKiB * 3 / 4);
    std::free(after);
}

} // namespace
