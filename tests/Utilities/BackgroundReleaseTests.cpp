/*
 * Checks when a list given up by its owner is destroyed on the spot and when on a pool thread.
 * Each element records where it was created and counts its destruction, so the static counters
 * tell how many went and whether a thread other than the test's did it.
 */
#include "Utilities/BackgroundRelease.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Counts its destructions and notes whether any ran on another thread.
struct Tracked {
    static inline std::atomic<int> destroyed{0};
    static inline std::atomic<bool> elsewhere{false};
    QThread* home = QThread::currentThread();
    ~Tracked()
    {
        ++destroyed;
        if (QThread::currentThread() != home)
            elsewhere = true;
    }
};

} // namespace

TEST(BackgroundRelease, OnlyALargeListHeldAloneIsFreedOnAPoolThread)
{
    struct Case {
        qsizetype size;
        bool sharedElsewhere;
        int destroyedHere;   // before release returns
        bool onPoolThread;
    };
    const qsizetype large = BackgroundRelease::kMinimumSize;
    const Case cases[] = {
        {large, false, 0, true},
        {large - 1, false, int(large - 1), false},
        {large, true, 0, false},
    };
    for (const Case& c : cases) {
        Tracked::destroyed = 0;
        Tracked::elsewhere = false;
        QList<Tracked> list(c.size);
        // The copy shares the list's storage, so releasing the first holder only drops a reference
        // and destroys nothing.
        const QList<Tracked> other = c.sharedElsewhere ? list : QList<Tracked>();
        Tracked::destroyed = 0; // the temporaries of the fill
        BackgroundRelease::release(std::move(list));
        // In the pool case the worker may already be destroying elements, so the count at this
        // moment is not predictable.
        if (!c.onPoolThread) {
            EXPECT_EQ(Tracked::destroyed, c.destroyedHere) << c.size;
        }
        QThreadPool::globalInstance()->waitForDone();
        EXPECT_EQ(Tracked::elsewhere, c.onPoolThread) << c.size;
        if (c.sharedElsewhere)
            EXPECT_EQ(other.size(), c.size); // the other holder's list is whole
        else
            EXPECT_EQ(Tracked::destroyed, c.size);
    }
}
