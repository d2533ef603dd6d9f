#pragma once

// Background threads give way to the interface. Linux ignores QThread
// priorities under the normal scheduler, so the thread's nice value is
// raised instead.
namespace ThreadPriority {

// Nice values of the kinds of background work, lower runs first.
constexpr int thumbnails = 10;
constexpr int background = 15;

// Raises the calling thread's nice value to `niceness` once per thread.
void lowerCurrentThread(int niceness);

} // namespace ThreadPriority
