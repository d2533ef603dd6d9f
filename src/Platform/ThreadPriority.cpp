/*
 * Sets the nice value of the calling thread; the thread's first call wins.
 */
#include "Platform/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

void ThreadPriority::lowerCurrentThread(int niceness)
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    setpriority(PRIO_PROCESS, id_t(gettid()), niceness);
}
