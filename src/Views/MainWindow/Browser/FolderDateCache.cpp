/*
 * Reads the folders' dates on a private thread pool and delivers them through a future watcher to
 * the object's own thread. Each changed request raises a generation number, so only the latest
 * request's answer is stored.
 */
#include "Views/MainWindow/Browser/FolderDateCache.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

FolderDateCache::FolderDateCache(QObject* parent)
    : QObject(parent)
{
    m_pool.setMaxThreadCount(2);
}

FolderDateCache::~FolderDateCache()
{
    ++m_generation;
    // Drops reads still queued, then waits for running ones, so a slow read delays destruction.
    m_pool.clear();
    m_pool.waitForDone();
}

void FolderDateCache::request(const QStringList& folders)
{
    if (folders == m_folders)
        return;
    m_folders = folders;
    const quint64 generation = ++m_generation;
    const bool hadDates = !m_dates.isEmpty();
    m_dates.clear();
    if (hadDates)
        Q_EMIT datesChanged();
    if (folders.isEmpty())
        return;
    auto* watcher = new QFutureWatcher<QHash<QString, double>>(this);
    connect(watcher, &QFutureWatcher<QHash<QString, double>>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // An older generation has been superseded, and result() may only be called once a result
        // exists.
        if (generation != m_generation || watcher->future().resultCount() == 0)
            return;
        m_dates = watcher->result();
        Q_EMIT datesChanged();
    });
    // The list is captured by value, so the worker touches no members.
    watcher->setFuture(QtConcurrent::run(&m_pool, [folders] {
        QHash<QString, double> dates;
        dates.reserve(folders.size());
        for (const QString& folder : folders) {
            const QDateTime modified = QFileInfo(folder).lastModified();
            if (modified.isValid())
                dates.insert(folder, double(modified.toMSecsSinceEpoch()) / 1000.0);
        }
        return dates;
    }));
}
