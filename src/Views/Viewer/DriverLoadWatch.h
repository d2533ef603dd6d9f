#pragma once

#include <QObject>

// Graphics-driver loads given up on that are still running. Such a load
// holds the dynamic loader's lock, so no thread can start in the process
// meanwhile; mpv asked to play a file would wait with its core locked, and
// so would the next call made to it here. Interface thread only.
class DriverLoadWatch : public QObject {
    Q_OBJECT
public:
    static DriverLoadWatch& shared();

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
};
