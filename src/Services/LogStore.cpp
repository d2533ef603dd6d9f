/*
 * Keeps the application's log messages in a bounded queue in memory and in a pair of rotating
 * files. Once install has run, Qt calls handler for each message; it passes the message to record
 * on the shared store and then to the handler that was there before. record filters and trims,
 * then stores and appends under one mutex, which guards the queue, the descriptor and the size.
 * readFiles needs no store and works on the files alone, so it also returns lines from earlier
 * runs and other processes.
 */
#include "Services/LogStore.h"

#include "Platform/CrashHandler.h"
#include "Platform/PrivateFiles.h"
#include "Platform/StateDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QtMessageHandler g_previous = nullptr;

std::optional<QString> levelOf(QtMsgType type)
{
    switch (type) {
    case QtInfoMsg: return QStringLiteral("info");
    case QtWarningMsg: return QStringLiteral("notice");
    case QtCriticalMsg: return QStringLiteral("error");
    case QtFatalMsg: return QStringLiteral("fault");
    case QtDebugMsg: break;
    }
    return std::nullopt;
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Qt ends the process after a fatal message has been handled, so the crash handler gets the
    // text before anything else is tried.
    if (type == QtFatalMsg)
        CrashHandler::setLastFatalMessage(message.toUtf8().constData());
    LogStore::shared().record(type, QString::fromLatin1(context.category ? context.category : ""), message);
    if (g_previous)
        g_previous(type, context, message);
}

bool writeAllBytes(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        // write may take just a part of the data, in which case the loop goes on with the rest. A
        // result of 0 counts as failure, or the loop might never end.
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

LogStore::LogStore(const QString& directory)
    : m_directory(QDir::cleanPath(directory))
{
}

LogStore& LogStore::shared()
{
    // Never deleted, so a message logged while static objects are destroyed still finds a store.
    static LogStore* const store = new LogStore(StateDirectory::path() + QStringLiteral("/log"));
    return *store;
}

void LogStore::install()
{
    static bool installed = false;
    // A second installation would return handler itself as the previous one, and each message
    // would then call it without end.
    if (installed)
        return;
    installed = true;
    // Builds the store while the old handler is still in place. A message logged during
    // construction would otherwise re-enter shared() before its static is ready.
    shared();
    g_previous = qInstallMessageHandler(handler);
}

QString LogStore::currentFile() const
{
    return m_directory + QStringLiteral("/lumvex.jsonl");
}

void LogStore::record(QtMsgType type, const QString& category, const QString& message)
{
    const std::optional<QString> level = levelOf(type);
    if (!level || !category.startsWith(kCategoryPrefix))
        return;
    Entry entry;
    entry.time = QDateTime::currentDateTime();
    entry.level = *level;
    entry.pid = QCoreApplication::applicationPid();
    entry.category = category.mid(kCategoryPrefix.size());
    entry.message = message.left(kMessageLimit);

    const QJsonObject object {
        {QStringLiteral("t"), entry.time.toMSecsSinceEpoch()},
        {QStringLiteral("l"), entry.level},
        {QStringLiteral("pid"), entry.pid},
        {QStringLiteral("c"), entry.category},
        {QStringLiteral("m"), entry.message},
    };
    // Compact JSON escapes line breaks inside the message, so one entry is exactly one line. It is
    // built before locking to keep the lock short.
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';

    // Held over both the queue and the file, so this process's entries have the same order in
    // each.
    QMutexLocker lock(&m_mutex);
    m_memory.push_back(entry);
    while (m_memory.size() > size_t(kMemoryEntries))
        m_memory.pop_front();
    append(line);
}

// The caller must hold m_mutex.
void LogStore::append(const QByteArray& line)
{
    const QByteArray path = QFile::encodeName(currentFile());
    // Rotation happens before the line that would cross the limit of 2097152 bytes: at 2097000 a
    // line of 152 bytes still fits, one of 153 rotates first. The rename replaces the previous
    // lumvex.1.jsonl.
    if (m_fd >= 0 && m_size + line.size() > kRotateBytes) {
        ::close(m_fd);
        m_fd = -1;
        ::rename(path.constData(), QFile::encodeName(m_directory + QStringLiteral("/lumvex.1.jsonl")).constData());
    }
    if (m_fd < 0) {
        StateDirectory::make(m_directory);
        // O_NOFOLLOW refuses a symbolic link in place of the log, and 0600 keeps a new file to its
        // owner. After a failure m_fd stays -1, so the next line tries again.
        m_fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0)
            return; // logging never stops the app
        // An older Lumvex's log (file and library paths) was open to others.
        if (!m_narrowed) {
            m_narrowed = true;
            PrivateFiles::narrowFile(currentFile());
            PrivateFiles::narrowFile(m_directory + QStringLiteral("/lumvex.1.jsonl"));
        }
        struct stat st {};
        // The file may hold lines from earlier runs, so counting starts at its real size. From
        // then on m_size grows by this store's own writes; those of other processes are seen at
        // the next open.
        m_size = ::fstat(m_fd, &st) == 0 ? st.st_size : 0;
        // Another process may have filled it meanwhile.
        if (m_size + line.size() > kRotateBytes && m_size > 0) {
            ::close(m_fd);
            m_fd = -1;
            ::rename(path.constData(),
                     QFile::encodeName(m_directory + QStringLiteral("/lumvex.1.jsonl")).constData());
            m_fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (m_fd < 0)
                return;
            m_size = 0;
        }
    }
    // One write per line with O_APPEND: lines of several threads or
    // processes never interleave.
    if (writeAllBytes(m_fd, line))
        m_size += line.size();
}

QList<LogStore::Entry> LogStore::memoryEntries() const
{
    QMutexLocker lock(&m_mutex);
    return QList<Entry>(m_memory.cbegin(), m_memory.cend());
}

std::optional<LogStore::Entry> LogStore::parseLine(const QByteArray& line)
{
    if (line.isEmpty() || line.size() > kLineLimit)
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    // Time, level and message are required; a missing pid reads as 0 and a missing category as
    // empty.
    if (!o.value(QStringLiteral("t")).isDouble() || !o.value(QStringLiteral("l")).isString()
        || !o.value(QStringLiteral("m")).isString())
        return std::nullopt;
    Entry entry;
    entry.time = QDateTime::fromMSecsSinceEpoch(qint64(o.value(QStringLiteral("t")).toDouble()));
    entry.level = o.value(QStringLiteral("l")).toString();
    entry.pid = qint64(o.value(QStringLiteral("pid")).toDouble());
    entry.category = o.value(QStringLiteral("c")).toString();
    entry.message = o.value(QStringLiteral("m")).toString();
    return entry;
}

QList<LogStore::Entry> LogStore::readFiles(const QString& directory, const QDateTime& since)
{
    QList<Entry> out;
    for (const QString& name : {QStringLiteral("lumvex.1.jsonl"), QStringLiteral("lumvex.jsonl")}) {
        const QByteArray path = QFile::encodeName(directory + QLatin1Char('/') + name);
        // O_NONBLOCK keeps the open from hanging on a named pipe, which the regular-file check
        // then turns away.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            continue;
        }
        // The newest 4 MiB: skip ahead, then drop the partial first line.
        const qint64 start = std::max<qint64>(0, st.st_size - kReadLimit);
        // A 5 MiB file gives start = 1 MiB and a buffer of 4 MiB.
        QByteArray data(std::min<qint64>(st.st_size, kReadLimit), Qt::Uninitialized);
        qint64 got = 0;
        while (got < data.size()) {
            const ssize_t n = ::pread(fd, data.data() + got, size_t(data.size() - got), start + got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        ::close(fd);
        // If the file shrank meanwhile, the unread tail of the buffer is uninitialized and must
        // go.
        data.truncate(got);
        qsizetype from = 0;
        if (start > 0) {
            const qsizetype newline = data.indexOf('\n');
            // Without a newline the whole block is the middle of one line, and nothing of it is
            // used.
            from = newline < 0 ? data.size() : newline + 1;
        }
        while (from < data.size()) {
            qsizetype end = data.indexOf('\n', from);
            if (end < 0)
                break; // a line still being written
            const std::optional<Entry> entry = parseLine(data.mid(from, end - from));
            if (entry && entry->time >= since)
                out.append(*entry);
            from = end + 1;
        }
    }
    return out;
}
