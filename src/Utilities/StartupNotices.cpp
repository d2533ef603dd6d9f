/*
 * Keeps the notice list behind a mutex and emits changed() only after releasing it, because a
 * directly connected slot that calls notices() would otherwise deadlock.
 */
#include "Utilities/StartupNotices.h"

#include "Utilities/InEnglish.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStartup, "com.corvan.lumvex.Startup")

StartupNotices& StartupNotices::shared()
{
    static StartupNotices* const instance = new StartupNotices;
    return *instance;
}

QStringList StartupNotices::notices() const
{
    QMutexLocker lock(&m_mutex);
    QStringList out;
    for (const Notice& n : m_notices)
        out.append(n.text);
    return out;
}

void StartupNotices::post(const std::function<QString()>& say, const QString& key)
{
    // Runs before the lock is taken, so the callback may itself use this object.
    const QString text = say();
    {
        QMutexLocker lock(&m_mutex);
        // A repeated key returns before the log and the signal; notices without a key are added
        // each time.
        if (!key.isEmpty()) {
            for (const Notice& n : std::as_const(m_notices)) {
                if (n.key == key)
                    return;
            }
        }
        m_notices.append({text, key});
    }
    // Until a window shows it, the log is where the user can find it.
    qCWarning(lcStartup).noquote() << Localization::inEnglish(say);
    Q_EMIT changed();
}

bool StartupNotices::withdraw(const QString& key)
{
    // Unkeyed notices all carry an empty key, so without this check they would all be removed.
    if (key.isEmpty())
        return false;
    {
        QMutexLocker lock(&m_mutex);
        const qsizetype removed = m_notices.removeIf([&](const Notice& n) { return n.key == key; });
        if (removed == 0)
            return false;
    }
    Q_EMIT changed();
    return true;
}

void StartupNotices::clear()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_notices.isEmpty())
            return;
        m_notices.clear();
    }
    Q_EMIT changed();
}
