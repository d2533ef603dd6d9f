#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QThreadPool>

// The subfolders' modification dates, read off the main thread (a slow
// mount must not freeze the window) and kept until the subfolders change.
class FolderDateCache : public QObject {
    Q_OBJECT
public:
    explicit FolderDateCache(QObject* parent = nullptr);
    ~FolderDateCache() override;

    // Starts reading when `folders` differ from the last request; the old
    // dates are dropped at once.
    void request(const QStringList& folders);
    // Seconds since 1970; a folder not read yet or unreadable is absent.
    const QHash<QString, double>& dates() const { return m_dates; }

Q_SIGNALS:
    void datesChanged();

private:
    QStringList m_folders;
    QHash<QString, double> m_dates;
    quint64 m_generation = 0;
    QThreadPool m_pool;
};
