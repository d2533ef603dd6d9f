#pragma once

#include "Services/LogStore.h"
#include "Utilities/Cancellation.h"

#include <QDateTime>
#include <QString>

// The archive a user sends with a problem report: a system summary, our own
// log lines of the last 48 hours and the stored crash reports, with the home
// folder and the user's names blanked out. Nothing is uploaded.
struct zip_error; // the archive library's error record

namespace DiagnosticsExporter {

inline constexpr int kLogEntryLimit = 5000;
inline constexpr qint64 kLogWindowSeconds = 48 * 3600;
inline constexpr qint64 kReportLimit = 1024 * 1024;

struct LogExcerpt {
    QString source;
    QString text;
};

// What is blanked: the home folder ("~"), the full and account names
// ("<user>", when longer than two characters).
struct Privacy {
    QString home;
    QString fullName;
    QString account;
    static Privacy current();
};
QString scrub(const QString& text, const Privacy& privacy);
// The same on bytes that are not UTF-8 (a report cut mid-character).
QByteArray scrubBytes(const QByteArray& bytes, const Privacy& privacy);

LogExcerpt format(const QList<LogStore::Entry>& entries, const QString& source, const Privacy& privacy);
// The stored log files since `since`; the current process's lines when
// none can be read.
LogExcerpt readLogs(const QDateTime& since, const QString& logDirectory, const QList<LogStore::Entry>& memory,
                    const Privacy& privacy);

QString systemInfo(const QDateTime& now);
QString suggestedFileName(const QDateTime& now);
// The folder inside the archive: the archive's own file name without its
// extension, cleaned into one plain folder name; the stamp of `now` when
// nothing is left.
QString archiveFolderName(const QString& destination, const QDateTime& now);

struct Result {
    QString path;   // the archive, on success
    QString source; // where the log lines came from
    QString error;  // the reason, on failure
    QString englishError; // the same for the log
    bool cancelled = false;
};

// Builds the archive in memory and places it at `destination` through a
// hidden temporary: a file already there goes to the Trash first (when it
// cannot, the archive takes a free name beside it).
Result writeArchive(const QString& destination, const QString& diagnosticsDirectory, const QString& logDirectory,
                    const QList<LogStore::Entry>& memory, const QDateTime& now, const CancellationToken& token,
                    const Privacy& privacy = Privacy::current());

// Why the archive library failed, for the user: the system's reason when
// there is one, else the library's error number.
QString zipReason(const zip_error* failure);
// The zip's bytes for a list of (archive path, content); folders end in "/".
// `englishError`, when given, takes the reason in English for the log.
QByteArray zip(const QList<QPair<QString, QByteArray>>& entries, QString* error, QString* englishError = nullptr);

} // namespace DiagnosticsExporter
