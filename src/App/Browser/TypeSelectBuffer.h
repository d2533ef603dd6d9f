#pragma once

#include <QString>

// The prefix typed so far for type-to-select. Each grid and each list owns
// one, so switching presentations starts afresh.
class TypeSelectBuffer {
public:
    // Appends characters typed at `timestamp` (milliseconds) and returns the
    // whole prefix. More than a second since the last key starts a new prefix;
    // so does a time stamp earlier than the last one (a wrapped or reset event
    // clock), which would otherwise keep the old prefix forever.
    QString append(const QString& characters, quint64 timestamp);

    const QString& text() const { return m_text; }
    quint64 lastTime() const { return m_lastTime; }

    static constexpr quint64 pauseMilliseconds = 1000;

private:
    QString m_text;
    quint64 m_lastTime = 0;
};
