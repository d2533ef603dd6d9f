#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <optional>

// Turns the crash handler's pending reports into stored JSON reports in
// <state>/Diagnostics ("diagnostic-<stamp>-<hash>.json"), never the same
// report twice, keeping the 20 newest, for the diagnostics export.
class DiagnosticsCollector {
public:
    static constexpr int kKeep = 20;
    static constexpr qint64 kPendingLimit = 1024 * 1024; // bigger is not one of ours
    static constexpr qint64 kUnparsedLimit = 64 * 1024;

    static DiagnosticsCollector& shared();

    // Returns at once; the work runs on the collector's own low-priority
    // thread, once per process.
    void start();
    // Waits for the work started (quit, tests).
    void waitForDone();

    static QString directory();
    static QString pendingDirectory();

    // "diagnostic-*.json" in `folder`, ascending by name (oldest first).
    static QStringList storedFiles(const QString& folder);
    // Removes all but the newest `keep`; the first failure stops it.
    // The number removed, or nothing with `error` set.
    static std::optional<int> prune(const QString& folder, int keep, QString* error = nullptr);
    // Stores `json`: its path; nothing when the same report is already
    // stored (no error) or the write failed (`error` set).
    static std::optional<QString> save(const QByteArray& json, const QDateTime& timestamp, const QString& folder,
                                       QString* error = nullptr);
    static QString fileStamp(const QDateTime& time);

    // One pending crash text as a report; text that is not ours is kept
    // as text, capped.
    static QJsonObject reportFromCrashText(const QByteArray& text, const QDateTime& fileTime);
    // Works through `pending` into `stored` (what start() runs).
    static void collect(const QString& pending, const QString& stored);

private:
    DiagnosticsCollector();
    QThreadPool m_pool;
    QMutex m_mutex;
    bool m_started = false;
};
