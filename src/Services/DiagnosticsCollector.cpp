/*
 * Turns crash texts left in a pending folder into JSON reports in a stored folder, and limits how
 * many of those are kept. start() queues collect() once, on a one-thread pool at lowered priority.
 * collect() takes the pending files oldest first, parses each with reportFromCrashText(), hands
 * the JSON to save() and finally calls prune(). A pending file is unlinked once its report is
 * stored or found to be there already; when saving fails it stays, so a later start tries it
 * again.
 */
#include "Services/DiagnosticsCollector.h"

#include "Platform/AtomicFileWriter.h"
#include "Platform/PosixFile.h"
#include "Utilities/InEnglish.h"
#include "Utilities/LogText.h"
#include "Utilities/SystemErrorText.h"
#include "Platform/StateDirectory.h"
#include "Platform/ThreadPriority.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QLoggingCategory>
#include <QMutexLocker>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcDiagnostics, "com.corvan.lumvex.Diagnostics")

namespace {

// The first 6 bytes of the SHA-256, written as 12 hex digits: short enough for a file name, and
// what save() compares to recognise a report it already holds.
QString hashOf(const QByteArray& json)
{
    return QString::fromLatin1(QCryptographicHash::hash(json, QCryptographicHash::Sha256).left(6).toHex());
}

QStringList pendingFiles(const QString& folder)
{
    // QDir::System also lists fifos and broken links, so collect() gets to see them and drop them.
    QStringList names = QDir(folder).entryList({QStringLiteral("crash-*.txt")}, QDir::Files | QDir::System,
                                               QDir::Name);
    // crash-<epoch>-<pid>: by time, then pid, as numbers.
    auto key = [](const QString& name) {
        // Removing ".txt" from crash-1700000000-42.txt leaves the key (1700000000, 42). Compared
        // as text, pid 9 would sort after pid 10. A part that is absent or not a number counts as
        // 0.
        const QStringList parts = name.chopped(4).split(QLatin1Char('-'));
        return std::make_pair(parts.value(1).toLongLong(), parts.value(2).toLongLong());
    };
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return key(a) < key(b); });
    return names;
}

} // namespace

DiagnosticsCollector::DiagnosticsCollector()
{
    m_pool.setMaxThreadCount(1);
}

DiagnosticsCollector& DiagnosticsCollector::shared()
{
    // Never deleted, so the pool's destructor, which waits for running work, does not run at exit.
    static DiagnosticsCollector* const collector = new DiagnosticsCollector;
    return *collector;
}

QString DiagnosticsCollector::directory()
{
    return StateDirectory::path() + QStringLiteral("/Diagnostics");
}

QString DiagnosticsCollector::pendingDirectory()
{
    return StateDirectory::path() + QStringLiteral("/crashes");
}

void DiagnosticsCollector::start()
{
    {
        // The lock covers just the flag: of several callers at once, one finds it unset and queues
        // the work, and the others return.
        QMutexLocker lock(&m_mutex);
        if (m_started)
            return;
        m_started = true;
    }
    // The paths are worked out on the calling thread and copied into the task, which uses no
    // member of the collector.
    const QString pending = pendingDirectory(), stored = directory();
    m_pool.start([pending, stored] {
        ThreadPriority::lowerCurrentThread(10);
        collect(pending, stored);
    });
}

void DiagnosticsCollector::waitForDone()
{
    m_pool.waitForDone();
}

QString DiagnosticsCollector::fileStamp(const QDateTime& time)
{
    // The C locale keeps the digits the same for every user language, and the fixed width makes
    // text order follow local time, which storedFiles() relies on.
    return QLocale::c().toString(time.toLocalTime(), QStringLiteral("yyyyMMdd-HHmmss"));
}

QStringList DiagnosticsCollector::storedFiles(const QString& folder)
{
    QStringList out;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        // Matches the names save() gives, so prune() does not touch other files in the folder.
        if (name.startsWith(QLatin1String("diagnostic-")) && name.endsWith(QLatin1String(".json")))
            out.append(QDir(folder).filePath(name));
    }
    std::sort(out.begin(), out.end()); // plain text order: by stamp
    return out;
}

std::optional<int> DiagnosticsCollector::prune(const QString& folder, int keep, QString* error)
{
    const QStringList files = storedFiles(folder);
    if (files.size() <= keep)
        return 0;
    // The list starts with the oldest stamp, so the excess is taken from the front: 12 files with
    // keep at 10 lose indexes 0 and 1.
    const int excess = int(files.size()) - keep;
    for (int i = 0; i < excess; ++i) {
        // A file that is already gone counts as removed. Any other failure ends the loop, and the
        // files unlinked before it stay deleted.
        if (::unlink(QFile::encodeName(files.at(i)).constData()) != 0 && errno != ENOENT) {
            if (error)
                *error = SystemErrorText::of(errno);
            return std::nullopt;
        }
    }
    return excess;
}

// Returns the written path, or nothing in two cases: a failure, which fills `error`, and a
// duplicate, which leaves it untouched. Callers need `error` to start empty to tell them apart.
std::optional<QString> DiagnosticsCollector::save(const QByteArray& json, const QDateTime& timestamp,
                                                  const QString& folder, QString* error)
{
    if (const int failure = StateDirectory::make(QDir::cleanPath(QDir(folder).absolutePath())); failure != 0) {
        if (error)
            *error = SystemErrorText::of(failure);
        return std::nullopt;
    }
    const QString hash = hashOf(json);
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
    const QString tail = QLatin1Char('-') + hash + QStringLiteral(".json");
    // Compares the content hash and ignores the stamp. If an earlier run stored a report but did
    // not get to unlink its source, the same text hashes alike and is not stored twice.
    if (std::any_of(names.cbegin(), names.cend(), [&](const QString& n) { return n.endsWith(tail); }))
        return std::nullopt;
    const QString target =
        QDir(folder).filePath(QStringLiteral("diagnostic-") + fileStamp(timestamp) + tail);
    // Mode 0600 lets only the owner read the report.
    const AtomicFileWriter::Result result = AtomicFileWriter::write(target, json, 0600);
    if (result.error != 0) {
        if (error)
            *error = SystemErrorText::of(result.error);
        return std::nullopt;
    }
    return result.finalPath;
}

// Yields a report for any input: text without the expected first line is kept raw, cut at
// kUnparsedLimit bytes. Both paths set "time", which collect() needs for the file name.
QJsonObject DiagnosticsCollector::reportFromCrashText(const QByteArray& text, const QDateTime& fileTime)
{
    QJsonObject report {{QStringLiteral("source"), QStringLiteral("crash handler")}};
    if (!text.startsWith("Lumvex crash report\n")) {
        report.insert(QStringLiteral("time"), fileTime.toSecsSinceEpoch());
        report.insert(QStringLiteral("unparsed"), QString::fromUtf8(text.left(kUnparsedLimit)));
        return report;
    }
    QJsonArray frames;
    bool inBacktrace = false;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines.at(i));
        // Once the backtrace has begun, each non-empty line is a frame, even one that contains ":
        // " and would otherwise look like a field.
        if (inBacktrace) {
            if (!line.isEmpty())
                frames.append(line);
            continue;
        }
        if (line == QLatin1String("backtrace:")) {
            inBacktrace = true;
            continue;
        }
        const qsizetype colon = line.indexOf(QLatin1String(": "));
        // Skips lines without a separator (-1) and those with an empty key (0).
        if (colon <= 0)
            continue;
        const QString key = line.left(colon), value = line.mid(colon + 2);
        if (key == QLatin1String("signal")) {
            // A value of "11 SIGSEGV" gives signal 11 and signalName "SIGSEGV".
            report.insert(QStringLiteral("signal"), value.section(QLatin1Char(' '), 0, 0).toInt());
            report.insert(QStringLiteral("signalName"), value.section(QLatin1Char(' '), 1));
        } else if (key == QLatin1String("time") || key == QLatin1String("pid") || key == QLatin1String("code")) {
            report.insert(key, value.toLongLong());
        } else if (key == QLatin1String("address") || key == QLatin1String("version")
                   || key == QLatin1String("fatal")) {
            // Kept as text, so an address stays as it was written.
            report.insert(key, value);
        }
    }
    if (!report.contains(QStringLiteral("time")))
        report.insert(QStringLiteral("time"), fileTime.toSecsSinceEpoch());
    report.insert(QStringLiteral("backtrace"), frames);
    return report;
}

void DiagnosticsCollector::collect(const QString& pending, const QString& stored)
{
    QStringList names = pendingFiles(pending);
    // A crash loop: only the newest reports are worth keeping.
    while (names.size() > kKeep)
        ::unlink(QFile::encodeName(QDir(pending).filePath(names.takeFirst())).constData());
    qCInfo(lcDiagnostics).noquote() << QStringLiteral("Crash reports waiting: %1").arg(names.size());

    for (const QString& name : std::as_const(names)) {
        const QString path = QDir(pending).filePath(name);
        // The current time stands in if the read supplies no modification time.
        qint64 mtime = QDateTime::currentSecsSinceEpoch();
        const std::optional<QByteArray> text = PosixFile::readSmallRegularFile(path, kPendingLimit, &mtime);
        const QDateTime modified = QDateTime::fromSecsSinceEpoch(mtime);
        if (!text) {
            // Not a regular file of ours (a link, a fifo, too big): drop it.
            ::unlink(QFile::encodeName(path).constData());
            continue;
        }
        const QJsonObject report = reportFromCrashText(*text, modified);
        const QByteArray json = QJsonDocument(report).toJson(QJsonDocument::Indented);
        // The file is named after the crash's time, not the time of collection, so pruning by name
        // drops the oldest crashes.
        const QDateTime when = QDateTime::fromSecsSinceEpoch(report.value(QStringLiteral("time")).toInteger());
        const QString summary = QStringLiteral("signal %1").arg(report.value(QStringLiteral("signalName")).toString());
        // The reason is only logged: in English.
        QString error;
        std::optional<QString> saved;
        // The results leave through captured references; the returned string is not used.
        Localization::inEnglish([&] {
            saved = save(json, when, stored, &error);
            return QString();
        });
        // An empty result with no error text means a duplicate, which falls through to the unlink
        // below like a saved report.
        if (!saved && !error.isEmpty()) {
            qCCritical(lcDiagnostics).noquote() << QStringLiteral("Saving a crash report failed: %1").arg(error);
            continue; // kept for the next start
        }
        if (saved)
            qCInfo(lcDiagnostics).noquote()
                << QStringLiteral("Crash report received (%1), saved as %2").arg(summary, QFileInfo(*saved).fileName());
        else
            qCInfo(lcDiagnostics).noquote() << QStringLiteral("Crash report already saved, skipped (%1)").arg(summary);
        ::unlink(QFile::encodeName(path).constData());
    }

    // Runs after the loop, so reports just saved count towards kKeep.
    QString error;
    std::optional<int> removed;
    Localization::inEnglish([&] {
        removed = prune(stored, kKeep, &error);
        return QString();
    });
    if (!removed)
        qCCritical(lcDiagnostics).noquote() << QStringLiteral("Removing old diagnostics failed: %1").arg(error);
    else if (*removed > 0)
        qCInfo(lcDiagnostics).noquote()
            << QStringLiteral("Removed %1").arg(LogText::count(*removed, "old diagnostics file", "old diagnostics files"));
}
