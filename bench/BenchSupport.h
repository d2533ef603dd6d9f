#pragma once

// Helpers the benchmark programs share.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace BenchSupport {

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs the event loop until `done` or a minute has passed.
inline bool waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// `count` empty files IMG_000000.jpg … in `folder`, made with it.
inline void makeEmptyImages(const QString& folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0')));
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
}

// Reads the files once so the page cache holds them.
inline void warmPageCache(const QStringList& files)
{
    for (const QString& f : files) {
        QFile file(f);
        if (file.open(QIODevice::ReadOnly))
            while (!file.read(1 << 20).isEmpty()) {
            }
    }
}

// Seconds `xargs -0 -P<parallel> ARGS` takes over NUL-separated `input`;
// warns unless it succeeds and leaves `expected` files in `out`.
inline double timeXargs(const char* label, int parallel, const QStringList& args, const QByteArray& input,
                        const QString& out, qsizetype expected)
{
    QElapsedTimer t;
    t.start();
    QProcess xargs;
    xargs.start(QStringLiteral("xargs"), QStringList{QStringLiteral("-0"), QStringLiteral("-P%1").arg(parallel)} + args);
    xargs.waitForStarted();
    xargs.write(input);
    xargs.closeWriteChannel();
    xargs.waitForFinished(-1);
    const double seconds = t.nsecsElapsed() / 1e9;
    const int made = int(QDir(out).entryList(QDir::Files).size());
    if (xargs.exitCode() != 0 || made != expected)
        std::fprintf(stderr, "%s: exit %d, %d of %lld thumbnails\n", label, xargs.exitCode(), made,
                     qlonglong(expected));
    return seconds;
}

// `vipsthumbnail -s SIZE` over the files, `parallel` processes at a time,
// each taking an equal share.
inline double timeVipsthumbnail(const QStringList& files, int size, int parallel)
{
    QTemporaryDir out;
    const int perProcess = int((files.size() + parallel - 1) / parallel);
    return timeXargs("vipsthumbnail", parallel,
                     {QStringLiteral("-n%1").arg(perProcess), QStringLiteral("vipsthumbnail"), QStringLiteral("-s"),
                      QString::number(size), QStringLiteral("-o"), out.path() + QStringLiteral("/%s.jpg")},
                     files.join(QChar(u'\0')).toUtf8(), out.path(), files.size());
}

} // namespace BenchSupport
