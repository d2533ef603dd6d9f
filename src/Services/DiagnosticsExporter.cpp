/*
 * Builds the zip a user attaches to a problem report and places it where they chose. writeArchive
 * drives the run: the system summary, a log excerpt and the stored crash reports pass through
 * scrubbing into a list of (archive path, bytes) pairs, and zip turns that list into bytes in
 * memory. The destination on disk is touched only after that. The functions share no changing
 * state; time, folders and Privacy values are passed in. A failure comes back as text in Result,
 * for the user and in English for the log.
 */
#include "Services/DiagnosticsExporter.h"

#include "App/Settings/BuildInfo.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/PosixFile.h"
#include "Services/DiagnosticsCollector.h"
#include "Services/FileOperations.h"
#include "Utilities/InEnglish.h"
#include "Utilities/Localization.h"
#include "Utilities/SystemErrorText.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QStringConverter>
#include <QTimeZone>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <zip.h>

Q_DECLARE_LOGGING_CATEGORY(lcDiagnostics)

namespace DiagnosticsExporter {

namespace {

std::optional<QByteArray> readSmallFile(const QString& path, qint64 limit)
{
    return PosixFile::readSmallRegularFile(path, limit);
}

// The first path is commonly a link to the second, and the small-file reader may give nothing for
// it, so both are tried. With neither readable, or no PRETTY_NAME line, the result is "-".
QString osReleaseName()
{
    std::optional<QByteArray> text = readSmallFile(QStringLiteral("/etc/os-release"), 64 * 1024);
    if (!text)
        text = readSmallFile(QStringLiteral("/usr/lib/os-release"), 64 * 1024);
    if (!text)
        return QStringLiteral("-");
    for (const QByteArray& line : text->split('\n')) {
        if (line.startsWith("PRETTY_NAME=")) {
            // "PRETTY_NAME=" is 12 characters long, so mid(12) is the value. For PRETTY_NAME="Some
            // Linux 1" that is 14 characters with the quotes, and mid(1, 12) leaves Some Linux 1.
            QByteArray value = line.mid(12).trimmed();
            if (value.size() >= 2 && (value.startsWith('"') || value.startsWith('\'')))
                value = value.mid(1, value.size() - 2);
            return QString::fromUtf8(value);
        }
    }
    return QStringLiteral("-");
}

// A missing, unreadable or blank product name gives "-", so the summary keeps its Model line on
// machines without this sysfs entry.
QString dmiProduct()
{
    const std::optional<QByteArray> name =
        readSmallFile(QStringLiteral("/sys/class/dmi/id/product_name"), 4096);
    const QString text = name ? QString::fromUtf8(*name).trimmed() : QString();
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// Lets through five fixed words and turns anything else into "undefined", so the bracketed level
// in the log text has a known set of values.
QString levelText(const QString& level)
{
    static const QStringList known {QStringLiteral("debug"), QStringLiteral("info"), QStringLiteral("notice"),
                                    QStringLiteral("error"), QStringLiteral("fault")};
    return known.contains(level) ? level : QStringLiteral("undefined");
}

bool isUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(bytes);
    return !decoder.hasError();
}

// A file name as one component of an entry's path, which an unpacker must
// not read as a way out of the folder it unpacks into: no separator of
// either kind, no control character, and no dot or space at either end
// ("..." would give ".."; a leading dot hides it). Empty when nothing is left.
QString entryName(QString name)
{
    // Replacing comes before trimming, so a separator or control character at an end becomes "_"
    // and stays: "../a b. " turns into ".._a b. " and then "_a b". A tab is a control character
    // and is replaced too, not trimmed as a space.
    for (QChar& c : name) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    const auto trimmed = [](QChar c) { return c == u'.' || c.isSpace(); };
    qsizetype first = 0;
    qsizetype end = name.size();
    // Stops at `end`, so a name made of dots and spaces alone leaves first == end and mid returns
    // an empty string; callers have to handle that.
    while (first < end && trimmed(name.at(first)))
        ++first;
    while (end > first && trimmed(name.at(end - 1)))
        --end;
    return name.mid(first, end - first);
}

} // namespace

Privacy Privacy::current()
{
    Privacy p;
    p.home = QDir::homePath();
    // The passwd record lives in static storage that a later lookup may overwrite, so its fields
    // are copied at once. Without a record both names stay empty, and scrub skips them.
    if (const passwd* pw = ::getpwuid(::getuid())) {
        p.account = QString::fromLocal8Bit(pw->pw_name);
        // The field may hold several comma-separated parts: "Full Name,Room 4,123" gives "Full
        // Name".
        p.fullName = QString::fromLocal8Bit(pw->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
    }
    return p;
}

// The order matters. The home path usually contains the account name, so replacing the account
// first would turn /home/name/x into /home/<user>/x and the home path would no longer match. The
// full name goes before the account for the same reason, as one may contain the other.
QString scrub(const QString& text, const Privacy& privacy)
{
    QString out = text;
    // A home of "/" would turn each slash in the text into "~", and an empty one is no usable
    // search text, so both are skipped.
    if (privacy.home.size() > 1) {
        out.replace(privacy.home, QStringLiteral("~"));
        // JSON may write a slash as "\/", so the path is searched for in that form as well:
        // /home/name is also matched as \/home\/name.
        QString escaped = privacy.home;
        escaped.replace(QLatin1Char('/'), QStringLiteral("\\/"));
        out.replace(escaped, QStringLiteral("~"));
    }
    // Names of one or two characters are left alone, since they would hit the middle of ordinary
    // words: "al" occurs in "signal".
    if (privacy.fullName.size() > 2)
        out.replace(privacy.fullName, QStringLiteral("<user>"));
    if (privacy.account.size() > 2)
        out.replace(privacy.account, QStringLiteral("<user>"));
    return out;
}

// Works as scrub does, with the same order and length limits, but searches for the UTF-8 form of
// each value in the raw bytes. Nothing is decoded, so malformed bytes around a match come out
// unchanged.
QByteArray scrubBytes(const QByteArray& bytes, const Privacy& privacy)
{
    QByteArray out = bytes;
    if (privacy.home.size() > 1) {
        const QByteArray home = privacy.home.toUtf8();
        out.replace(home, "~");
        QByteArray escaped = home;
        escaped.replace("/", "\\/");
        out.replace(escaped, "~");
    }
    if (privacy.fullName.size() > 2)
        out.replace(privacy.fullName.toUtf8(), "<user>");
    if (privacy.account.size() > 2)
        out.replace(privacy.account.toUtf8(), "<user>");
    return out;
}

LogExcerpt format(const QList<LogStore::Entry>& entries, const QString& source, const Privacy& privacy)
{
    // Entries are taken as oldest first. With 5200 of them and a limit of 5000, dropped is 200:
    // the header says "Entries: 5200 (oldest 200 omitted)" and the loop starts at index 200.
    const qsizetype dropped = std::max<qsizetype>(0, entries.size() - kLogEntryLimit);
    QString text = QStringLiteral("Log source: ") + source + QStringLiteral("\nEntries: ")
                   + QString::number(entries.size());
    if (dropped > 0)
        text += QStringLiteral(" (oldest %1 omitted)").arg(dropped);
    text += QStringLiteral("\n\n");
    // The C locale keeps digits and layout the same whatever language the user's system runs in.
    const QLocale c = QLocale::c();
    for (qsizetype i = dropped; i < entries.size(); ++i) {
        const LogStore::Entry& e = entries.at(i);
        text += c.toString(e.time.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral(" [")
                + levelText(e.level) + QStringLiteral("] pid ") + QString::number(e.pid) + QLatin1Char(' ')
                + e.category + QStringLiteral(": ") + e.message + QLatin1Char('\n');
    }
    // Scrubbing runs once over the finished text, so header, categories and messages are covered
    // together. The separate source string is returned as it was passed in.
    return {source, scrub(text, privacy)};
}

LogExcerpt readLogs(const QDateTime& since, const QString& logDirectory, const QList<LogStore::Entry>& memory,
                    const Privacy& privacy)
{
    // The existence of either file settles the source. If the files hold nothing newer than
    // `since`, the excerpt comes out with "Entries: 0" and `memory` is not used.
    const bool haveFiles = QFileInfo::exists(logDirectory + QStringLiteral("/lumvex.jsonl"))
                           || QFileInfo::exists(logDirectory + QStringLiteral("/lumvex.1.jsonl"));
    if (haveFiles) {
        const QList<LogStore::Entry> entries = LogStore::readFiles(logDirectory, since);
        const QString when = since.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
        return format(entries, QStringLiteral("Lumvex log files, since ") + when, privacy);
    }
    const QString failure = QStringLiteral("log files: none stored");
    // These entries are not filtered by `since`; the source text tells the reader that they cover
    // the current process only and why.
    if (!memory.isEmpty())
        return format(memory, QStringLiteral("current process only; ") + failure, privacy);
    qCWarning(lcDiagnostics).noquote() << QStringLiteral("Export Diagnostics: no log to read, %1").arg(failure);
    // Still returns a text, so the archive gets a log.txt that explains its own lack of lines.
    return {QStringLiteral("unavailable"),
            scrub(QStringLiteral("Log source: unavailable\n- ") + failure + QLatin1Char('\n'), privacy)};
}

QString systemInfo(const QDateTime& now)
{
    // Zero-initialised, so the release and machine strings are empty if uname fails.
    utsname names {};
    ::uname(&names);
    // Widened before multiplying, so the product does not depend on the width of long. The shift
    // by 30 below rounds down to whole GiB: 16,500,000,000 bytes print as 15.
    const qint64 memory = qint64(::sysconf(_SC_PHYS_PAGES)) * qint64(::sysconf(_SC_PAGESIZE));
    QStringList system = QLocale::system().uiLanguages();
    // Keeps the first three languages, which are the user's most preferred ones.
    while (system.size() > 3)
        system.removeLast();
    // The export time is converted to a fixed offset equal to its own, because Qt::ISODate writes
    // the offset for such a time but omits it for plain local time.
    const QStringList lines {
        QStringLiteral("App: Lumvex"),
        QStringLiteral("Desktop ID: lumvex.desktop"),
        QStringLiteral("Version: ") + BuildInfo::appVersion(),
        QStringLiteral("OS: ") + osReleaseName() + QStringLiteral("; kernel ") + QString::fromUtf8(names.release),
        QStringLiteral("Model: ") + dmiProduct(),
        QStringLiteral("Architecture: ") + QString::fromUtf8(names.machine),
        QStringLiteral("Memory: %1 GB").arg(memory >> 30),
        QStringLiteral("App languages: ") + Localization::interfaceLanguage(),
        QStringLiteral("System languages: ") + system.join(QStringLiteral(", ")),
        QStringLiteral("Exported: ") + now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString suggestedFileName(const QDateTime& now)
{
    return QStringLiteral("Lumvex-Diagnostics-") + DiagnosticsCollector::fileStamp(now) + QStringLiteral(".zip");
}

QString zipReason(const zip_error_t* failure)
{
    if (!failure)
        return SystemErrorText::of(EIO);
    // A libzip error may carry an errno beside its own code. That errno wins when it is present;
    // other kinds of detail, such as a zlib code, count as 0 here and lead to the switch.
    const int code = zip_error_code_zip(failure);
    const int system = zip_error_system_type(failure) == ZIP_ET_SYS ? zip_error_code_system(failure) : 0;
    if (system != 0)
        return SystemErrorText::of(system);
    switch (code) {
    case ZIP_ER_MEMORY:
        return SystemErrorText::of(ENOMEM);
    case ZIP_ER_INVAL:
        return SystemErrorText::of(EINVAL);
    case ZIP_ER_CANCELLED:
        return SystemErrorText::of(ECANCELED);
    default:
        // No system reason behind it: the archive library's own failure.
        return Localization::format("无法生成压缩文件（错误 %lld）", qint64(code));
    }
}

namespace {

// The reason for the person, and the same in English for the log.
void reportZipFailure(const zip_error* failure, QString* error, QString* englishError)
{
    *error = zipReason(failure);
    if (englishError)
        *englishError = Localization::inEnglish([failure] { return zipReason(failure); });
}

} // namespace

// An empty result means failure, with `error` filled in. `buffer` is the in-memory target: libzip
// writes the archive into it on close, and the bytes are then read back out of it. `error` must
// not be null, while `englishError` may be.
QByteArray zip(const QList<QPair<QString, QByteArray>>& entries, QString* error, QString* englishError)
{
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerror);
    if (!buffer) {
        // The text is built before zip_error_fini releases the record it reads from.
        reportZipFailure(&zerror, error, englishError);
        zip_error_fini(&zerror);
        return {};
    }
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &zerror);
    if (!archive) {
        // A failed open does not take over the source, so it is still ours to free. After a
        // successful one the archive owns a reference.
        zip_source_free(buffer);
        reportZipFailure(&zerror, error, englishError);
        zip_error_fini(&zerror);
        return {};
    }
    zip_error_fini(&zerror);
    // Takes a second reference; without it zip_close would release the buffer together with the
    // archive.
    zip_source_keep(buffer); // read back after the close
    bool ok = true;
    for (const auto& [name, data] : entries) {
        const QByteArray path = name.toUtf8();
        // Unpacked, the files read as 0644 and the folders as 0755 whatever
        // the unpacking user's umask.
        if (name.endsWith(QLatin1Char('/'))) {
            // A Unix mode sits in the upper 16 bits of the external attributes, type bits
            // included: 040755 is a folder with 0755 and becomes 0x41ED0000; 0100644 below is a
            // regular file with 0644 and becomes 0x81A40000.
            const zip_int64_t index = zip_dir_add(archive, path.constData(), ZIP_FL_ENC_UTF_8);
            ok = index >= 0;
            if (ok)
                zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                 zip_uint32_t(040755) << 16);
        } else {
            // The archive copies nothing until it is closed; `entries` lives
            // until then.
            zip_source_t* source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
            const zip_int64_t index =
                source ? zip_file_add(archive, path.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
            // zip_file_add takes over the source only when it succeeds, so after a failure it has
            // to be freed here.
            if (index < 0 && source)
                zip_source_free(source);
            ok = index >= 0;
            if (ok)
                zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                 zip_uint32_t(0100644) << 16);
        }
        if (!ok)
            break;
    }
    // zip_close is where the data is compressed and written, so many failures show up only here.
    // It is not called when adding an entry has already failed.
    if (!ok || zip_close(archive) != 0) {
        // The error record belongs to the archive, so it is read before zip_discard destroys it.
        // The last free drops the extra reference taken by zip_source_keep.
        reportZipFailure(zip_get_error(archive), error, englishError);
        zip_discard(archive); // still open after a failed close
        zip_source_free(buffer);
        return {};
    }
    QByteArray out;
    if (zip_source_open(buffer) == 0) {
        zip_stat_t st;
        zip_stat_init(&st);
        // The size is used only if libzip marks it as valid. A short read clears the output, so a
        // partial archive is not returned.
        if (zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
            out.resize(qsizetype(st.size));
            if (zip_source_read(buffer, out.data(), st.size) != zip_int64_t(st.size))
                out.clear();
        }
        zip_source_close(buffer);
    }
    if (out.isEmpty())
        reportZipFailure(zip_source_error(buffer), error, englishError);
    zip_source_free(buffer);
    return out;
}

// completeBaseName cuts at the last dot: "Report.2.zip" gives the folder "Report.2". A name such
// as ".zip" leaves nothing, and the stamped default is used.
QString archiveFolderName(const QString& destination, const QDateTime& now)
{
    // Unpacked, the folder reads as the archive it came from, whatever name
    // the person gave it and however long after the dialog opened it was
    // written.
    const QString stem = entryName(QFileInfo(destination).completeBaseName());
    if (!stem.isEmpty())
        return stem;
    return QStringLiteral("Lumvex-Diagnostics-") + DiagnosticsCollector::fileStamp(now);
}

Result writeArchive(const QString& destination, const QString& diagnosticsDirectory, const QString& logDirectory,
                    const QList<LogStore::Entry>& memory, const QDateTime& now, const CancellationToken& token,
                    const Privacy& privacy)
{
    // Ends in one of three ways: `path` set on success, `error` set on failure, or `cancelled`
    // true with neither of them.
    Result result;
    const QString top = archiveFolderName(destination, now) + QLatin1Char('/');
    QList<QPair<QString, QByteArray>> entries;
    entries.append({top, {}});
    entries.append({top + QStringLiteral("system-info.txt"), scrub(systemInfo(now), privacy).toUtf8()});
    // The same `now` serves the summary, the log window and the fallback folder name, so they
    // agree however long the run takes.
    const LogExcerpt excerpt = readLogs(now.addSecs(-kLogWindowSeconds), logDirectory, memory, privacy);
    result.source = excerpt.source;
    entries.append({top + QStringLiteral("log.txt"), excerpt.text.toUtf8()});
    entries.append({top + QStringLiteral("CrashReports/"), {}});
    int copied = 0;
    for (const QString& report : DiagnosticsCollector::storedFiles(diagnosticsDirectory)) {
        if (token.isCancelled()) {
            result.cancelled = true;
            return result;
        }
        const std::optional<QByteArray> bytes = readSmallFile(report, kReportLimit);
        if (!bytes)
            continue; // a link or an oversized file is not one of ours
        const QByteArray scrubbed =
            isUtf8(*bytes) ? scrub(QString::fromUtf8(*bytes), privacy).toUtf8() : scrubBytes(*bytes, privacy);
        const QString name = entryName(QFileInfo(report).fileName());
        if (name.isEmpty())
            continue;
        entries.append({top + QStringLiteral("CrashReports/") + name, scrubbed});
        ++copied;
    }
    // Says in the otherwise empty folder that there are no reports, so the recipient does not take
    // it for a failed export.
    if (copied == 0)
        entries.append({top + QStringLiteral("CrashReports/README.txt"),
                        Localization::text("还没有崩溃报告。\nLumvex 会在崩溃后的下一次启动时保存报告。").toUtf8()});

    QString error;
    const QByteArray archive = zip(entries, &error, &result.englishError);
    if (archive.isEmpty()) {
        result.error = error;
        return result;
    }
    // The last point at which cancelling has an effect. Up to here nothing at the destination has
    // changed; beyond it the old file may already be in the Trash, so the write is carried
    // through.
    if (token.isCancelled()) {
        result.cancelled = true;
        return result;
    }

    // Only now, with the archive whole, does a file at the chosen name go
    // to the Trash; when it cannot, the archive takes a free name.
    struct stat st {};
    // lstat does not follow links, so a link whose target is gone still counts as an item in the
    // way.
    if (::lstat(QFile::encodeName(destination).constData(), &st) == 0) {
        try {
            FileOperations::trashOrBackupToLocalTrash(destination);
        } catch (const std::exception&) {
        }
    }
    // Mode 0600 lets only the owner read the file. With unique naming the final name may differ
    // from `destination`, so callers have to use Result::path. This is also why a failed trashing
    // above needs no error.
    const AtomicFileWriter::Result written =
        AtomicFileWriter::write(destination, archive, 0600, AtomicFileWriter::Naming::unique);
    if (written.error != 0) {
        result.error = SystemErrorText::of(written.error);
        result.englishError = Localization::inEnglish([&] { return SystemErrorText::of(written.error); });
        return result;
    }
    result.path = written.finalPath;
    return result;
}

} // namespace DiagnosticsExporter
