#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include <sys/types.h>

// Whether a thread of this process, or another process, is still doing
// work, from the kernel's account of it: its CPU time (/proc/…/schedstat,
// else the ticks of /proc/…/stat) and the bytes it read and wrote
// (/proc/…/io). A call blocked for good in the kernel (a share that stopped
// answering) shows neither; a slow one that computes or reads shows both.
// Reading costs two small files; nothing here touches the watched thread.
class ThreadProgress {
public:
    struct Reading {
        std::chrono::nanoseconds cpu{0};
        std::uint64_t bytes = 0; // read and written, caches included
    };

    // Between two readings, less CPU than this, or than kLeastShare of the
    // time between them, is the noise of a wait (a wake-up to look at a
    // clock), not work; a thread at work gets far more even on a machine
    // busy many times over.
    static constexpr std::chrono::microseconds kLeastWork{200};
    static constexpr int kLeastSharePercent = 1;

    // The kernel's id of the calling thread.
    static pid_t currentThread();
    // Nothing once the thread or process has ended (or /proc cannot be read).
    static std::optional<Reading> ofThread(pid_t thread);
    static std::optional<Reading> ofProcess(pid_t process);
    // Work between two readings of one thread or process `apart` in time:
    // any byte, or CPU past the noise.
    static bool advanced(const Reading& before, const Reading& after, std::chrono::steady_clock::duration apart);

    // Watches one thread of this process (or, by forProcess, one process)
    // from now: the first reading is taken here.
    explicit ThreadProgress(pid_t thread);
    static ThreadProgress forProcess(pid_t process);

    // Reads again: true when it worked since the last check (or the start),
    // which then counts as its last progress.
    bool check();
    // Time since the last progress seen, as of the last check().
    std::chrono::steady_clock::duration quietFor() const;
    // The last check() found it gone.
    bool ended() const { return m_ended; }

private:
    ThreadProgress(pid_t id, bool process);
    std::optional<Reading> read() const;

    pid_t m_id;
    bool m_process;
    bool m_ended = false;
    Reading m_last;
    std::chrono::steady_clock::time_point m_progressAt;
    std::chrono::steady_clock::time_point m_checkedAt;
};
