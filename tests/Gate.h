#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace TestSupport {

// Holds the threads that pass it until the test opens it, so that "the main
// thread did not wait for this" is a fact, not a time: a caller that waited
// would never see it open. A ceiling keeps a faulty build from hanging; a
// gate that gave way to it says so, and the test fails.
class Gate {
public:
    explicit Gate(std::chrono::seconds ceiling = std::chrono::seconds(30)) : m_ceiling(ceiling) {}

    void pass()
    {
        std::unique_lock lock(m_mutex);
        if (!m_cv.wait_for(lock, m_ceiling, [this] { return m_open; })) {
            m_gaveWay = true;
            m_open = true;
            m_cv.notify_all();
        }
    }

    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }

    // Opened by its ceiling, not by the test.
    bool gaveWay() const
    {
        const std::lock_guard lock(m_mutex);
        return m_gaveWay;
    }

private:
    const std::chrono::seconds m_ceiling;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
    bool m_gaveWay = false;
};

} // namespace TestSupport
