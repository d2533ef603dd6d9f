#pragma once

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>

#include <deque>
#include <optional>

// The application's own log lines ("com.corvan.lumvex.*" categories), kept
// as JSON lines {t, l, pid, c, m} in <state>/log/lumvex.jsonl, rotated to
// lumvex.1.jsonl at 2 MiB, and the newest 5000 of this process in memory.
// Other messages (plain qInfo, Qt's own) are passed on but never stored:
// they may name files.
class LogStore {
public:
    struct Entry {
        QDateTime time;
        QString level; // "info", "notice", "error", "fault"
        qint64 pid = 0;
        QString category;
        QString message;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    static constexpr qint64 kRotateBytes = 2 * 1024 * 1024;
    static constexpr int kMessageLimit = 2048;
    static constexpr int kMemoryEntries = 5000;
    static constexpr qint64 kLineLimit = 64 * 1024;
    static constexpr qint64 kReadLimit = 4 * 1024 * 1024;
    static inline const QString kCategoryPrefix = QStringLiteral("com.corvan.lumvex.");

    explicit LogStore(const QString& directory);

    // The process's store, writing under the state directory; installs the
    // Qt message handler (once).
    static LogStore& shared();
    static void install();

    // Stores one message when its category is ours and its level is kept.
    void record(QtMsgType type, const QString& category, const QString& message);

    QList<Entry> memoryEntries() const;
    QString directory() const { return m_directory; }
    QString currentFile() const;

    // Entries since `since` from the stored files (older file first); bad,
    // partial and over-long lines are skipped, at most 4 MiB read per file.
    static QList<Entry> readFiles(const QString& directory, const QDateTime& since);
    static std::optional<Entry> parseLine(const QByteArray& line);

private:
    void append(const QByteArray& line);

    QString m_directory;
    mutable QMutex m_mutex;
    int m_fd = -1;
    qint64 m_size = 0;
    bool m_narrowed = false; // the files an older Lumvex left open to others
    std::deque<Entry> m_memory;
};
