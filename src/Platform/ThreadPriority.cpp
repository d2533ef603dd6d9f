#include "Platform/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

void ThreadPriority::lowerCurrentThread(int niceness)
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    const id_t self = id_t(gettid());
    // Never raised: a process started under `nice` keeps its lower level.
    if (getpriority(PRIO_PROCESS, self) < niceness)
        setpriority(PRIO_PROCESS, self, niceness);
}
