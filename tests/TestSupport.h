#pragma once

#include "Models/ImageRecord.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>

namespace TestSupport {

// Writes `bytes` to `path`, creating parent folders; fails the test on error.
void writeFile(const QString& path, const QByteArray& bytes = QByteArray("x"));

// The bytes of `path`, or "<missing>" when it cannot be read, so that a
// missing file never compares equal to an empty one.
QByteArray readFile(const QString& path);

// Whether an entry exists at `path`, a dangling symbolic link included.
bool entryExists(const QString& path);

// Sets the modification time of `path` (seconds since 1970).
void setModificationTime(const QString& path, double seconds);

// A record for `path` with its file name and lower-cased extension as format;
// nothing read from disk.
ImageRecord recordAt(const QString& path);

// A PNG chunk: length, type, data and CRC, for fixtures built byte by byte.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data);

// Writes `bytes` to the entry `name` of `folder`, taken as raw bytes, so a
// name need not be valid text.
void writeFileNamed(const QString& folder, const QByteArray& name, const QByteArray& bytes = QByteArray("x"));

// Removes a folder tree when it goes out of scope, also the names that are
// not valid text, which QTemporaryDir cannot reach.
struct TreeRemover {
    QString path;
    ~TreeRemover();
};

// Makes permission bits bind this process and what it starts, root
// included, as they bind the people who run the app: called first in main,
// before any thread exists, since capabilities are held per thread.
void bindPermissionsForTheWholeProcess();

// Lets each test's settings saves end before its temporary folders go, so
// none writes into a removed folder or runs on past the test.
void waitForSavesAfterEachTest();

// The test program's status once the work a test stopped waiting for (a
// player closed while it started, mpv's end) has ended, as the exit
// handlers free what it still uses; a thread still at it after a generous
// wait is left behind as the application leaves it, without exit handlers.
int endProgram(int status);

// Whether a thread of process `pid` (this one by default) waits in the open
// of a FIFO no writer opens: a load or a read held for good.
bool waitsOnAFifo(qint64 pid = 0);

// Whether permission bits bind this process: false for root when the
// capabilities that override them could not be dropped, and a failure of
// the calling test (with false) when the probe cannot make its folder.
bool permissionsBind();

// Runs the Qt event loop until `done()` is true or `timeout` passes. The
// ceilings only end a broken build's wait: far above what the slowest loaded
// machine takes.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Runs the event loop until `quiet()` holds and still holds once every event
// posted meanwhile has been handled (results that workers queued for this
// thread): after it, whatever was under way has ended and reported. False
// when that takes longer than `timeout`, which is how work that never settles
// (a change that causes itself) shows.
bool waitUntilQuiet(const std::function<bool()>& quiet, std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Runs `call` on a thread of its own while the test holds what it could wait
// on (a FIFO no writer opens, a server that never answers). True when it
// returned by itself; false when it was still waiting after `ceiling`, which
// only a call that waits on the held thing reaches: `release` then lets it go.
bool returnsWhileHeld(const std::function<void()>& call, const std::function<void()>& release,
                      std::chrono::milliseconds ceiling = std::chrono::seconds(30));

// Lets a reader blocked on the FIFO at `path` go: a writer opens it and
// closes it at once, so the reader sees its end.
void releaseFifo(const QString& path);

// How long the event loop is kept from turning: the worst lateness of a
// 1 ms timer, from construction on, while the test lets the loop run.
// Lateness spent waiting for a processor, runnable, is left out: that is the
// machine's load, while what the code runs or waits on still counts in full.
class StallMeter {
public:
    StallMeter();
    ~StallMeter();
    qint64 worstMilliseconds() const { return m_worst; }

private:
    // Nanoseconds the calling thread has waited on a run queue, or 0 when
    // the kernel does not say.
    qint64 runQueueWait() const;

    std::unique_ptr<QTimer> m_timer;
    QElapsedTimer m_clock;
    int m_schedstat = -1;
    qint64 m_last = 0;
    qint64 m_lastWait = 0;
    qint64 m_worst = 0;
};

} // namespace TestSupport
