#pragma once

#include <QSet>
#include <QString>

#include <mutex>

// The temporaries of compressions still being written, so an orderly quit
// can remove them even if a run could not be joined. A killed run's
// temporary goes with the next sweep of stale temporaries.
class PartialOutputs {
public:
    static PartialOutputs& shared();

    void add(const QString& path);
    void remove(const QString& path);
    // Deletes every registered file (failures ignored) and forgets them.
    void removeAllFiles();
    QSet<QString> paths() const;

private:
    mutable std::mutex m_lock;
    QSet<QString> m_paths;
};
