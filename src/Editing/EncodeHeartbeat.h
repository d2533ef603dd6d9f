#pragma once

#include "Platform/ThreadProgress.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <sys/types.h>
#include <thread>

// Encodes still computing in memory, before their first write (WebP and HEIF
// encode the whole picture first, for seconds or minutes, and libvips reports
// nothing meanwhile): a quit waits for them while they work, and only then.
// Each beat looks at the processor time of the threads that may compute one:
// the encoding threads themselves and libvips's workers, where the savers run
// their encoders and which start the encoders' own threads (those take their
// starter's name). Time they used since the last beat is a step; a
// computation blocked on a read from a dead mount or on a lock uses none,
// however long it has run.
class EncodeHeartbeat {
public:
    // Each beat while an encode computes: whether its threads worked since
    // the one before.
    using Beat = std::function<void(bool worked)>;

    EncodeHeartbeat(std::chrono::milliseconds interval, Beat beat);
    // Stops the beats and joins their thread.
    ~EncodeHeartbeat();
    EncodeHeartbeat(const EncodeHeartbeat&) = delete;
    EncodeHeartbeat& operator=(const EncodeHeartbeat&) = delete;

    // The process's: a beat each second, whose work is a step for the quit
    // (QuitSignals::noteProgress). Never destroyed: its thread may outlive
    // the exit handlers.
    static EncodeHeartbeat& shared();

    // One encode computing on the thread that makes it, until done() or its end.
    class Computing {
    public:
        explicit Computing(EncodeHeartbeat& heartbeat = shared());
        ~Computing() { done(); }
        Computing(const Computing&) = delete;
        Computing& operator=(const Computing&) = delete;
        void done();

    private:
        EncodeHeartbeat* m_heartbeat;
        pid_t m_thread;
    };

private:
    void begin(pid_t thread);
    void end(pid_t thread);
    void run();
    // Looks at every thread that may compute an encode; true when one used
    // the processor since it was last looked at. Under the lock.
    bool look();

    const std::chrono::milliseconds m_interval;
    const Beat m_beat;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Encoding threads and how many encodes each computes.
    std::map<pid_t, int> m_computing;
    // What each thread had done when last looked at.
    std::map<pid_t, ThreadProgress::Reading> m_seen;
    bool m_stopping = false;
    std::thread m_thread;
};
