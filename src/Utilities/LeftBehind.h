#pragma once

#include <atomic>

// Threads the process stopped waiting for whose work may never end: a
// library load at a file that never answers (it holds the dynamic loader's
// lock, which the exit handlers take), a video library's end joining a read
// on a mount that went away (it still uses what the exit handlers free).
// While one is left, the process ends without its exit handlers. A mark
// counts from its making to its end, on any thread.
namespace LeftBehind {

inline std::atomic_int& counter()
{
    static std::atomic_int count{0};
    return count;
}

inline int count()
{
    return counter().load();
}

class Mark {
public:
    Mark() { counter().fetch_add(1); }
    ~Mark() { counter().fetch_sub(1); }
    Mark(const Mark&) = delete;
    Mark& operator=(const Mark&) = delete;
};

} // namespace LeftBehind
