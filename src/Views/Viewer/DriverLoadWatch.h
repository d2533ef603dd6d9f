#pragma once

#include <QObject>

// The graphics driver's loads in this process. A load holds the dynamic
// loader's lock, so no thread can start meanwhile, and one may never
// return. Interface thread only.
class DriverLoadWatch : public QObject {
    Q_OBJECT
public:
    static DriverLoadWatch& shared();

    // Before a load starts: the shared thread pool's threads are all started
    // now and kept until the loads return, so that painting (Qt spreads
    // large fills and scaled images over them) and work handed to the pool
    // meanwhile need no new thread.
    void starting();
    // A load returned, given up on or not.
    void ended();

    // Loads given up on that are still running. mpv asked to play a file
    // meanwhile would wait with its core locked, and so would the next call
    // made to it here.
    bool held() const { return m_held > 0; }
    void givenUp();
    // The load given up on returned.
    void returned();

Q_SIGNALS:
    // No given-up load is left.
    void freed();

private:
    DriverLoadWatch() = default;
    int m_held = 0;
    int m_loading = 0;
    int m_expiry = 0;
};
