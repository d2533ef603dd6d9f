/*
 * Collects typed characters into a prefix, measuring each pause from the previous call.
 */
#include "App/Browser/TypeSelectBuffer.h"

QString TypeSelectBuffer::append(const QString& characters, quint64 timestamp)
{
    // A pause of exactly 1000 ms still continues the prefix.
    if (timestamp < m_lastTime || timestamp - m_lastTime > pauseMilliseconds)
        m_text.clear();
    m_lastTime = timestamp;
    m_text += characters;
    return m_text;
}
