#include "Services/MpvPlayer.h"
#include "Services/MpvPlayer+Private.h"

#include "Platform/MpvLibrary.h"
#include "Platform/ReadOnlyFile.h"
#include "Services/MediaInput.h"
#include "Utilities/Async.h"
#include "Utilities/DetachedCall.h"
#include "Utilities/LeftBehind.h"
#include "Utilities/Localization.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QThreadPool>

#include <clocale>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

using namespace MpvPlayerIds;

namespace {

constexpr double kDefaultFps = 30;
// A file that takes longer than this to be checked is not waited for.
constexpr std::chrono::seconds kReadDeadline{15};
// A check that has not returned a moment past its deadline is stuck in the
// kernel (a dead mount) and is left to its thread.
constexpr std::chrono::seconds kStuckRead{17};

QThreadPool& readerPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

void setOption(const MpvLibrary& lib, mpv_handle* mpv, const char* name, const char* value)
{
    lib.set_option_string(mpv, name, value);
}

// `demuxer-lavf-o` as a node map: FFmpeg inside mpv opens nothing but the
// file and takes only the playable containers.
void setDemuxerOptions(const MpvLibrary& lib, mpv_handle* mpv)
{
    char protocolKey[] = "protocol_whitelist";
    char protocolValue[] = "file";
    char formatKey[] = "format_whitelist";
    QByteArray formats = MediaInput::formatWhitelist(MediaInput::Containers::playable);
    mpv_node values[2];
    values[0].format = MPV_FORMAT_STRING;
    values[0].u.string = protocolValue;
    values[1].format = MPV_FORMAT_STRING;
    values[1].u.string = formats.data();
    char* keys[2] = {protocolKey, formatKey};
    mpv_node_list list{2, values, keys};
    mpv_node map;
    map.format = MPV_FORMAT_NODE_MAP;
    map.u.list = &list;
    lib.set_option(mpv, "demuxer-lavf-o", MPV_FORMAT_NODE, &map);
}

} // namespace

void MpvPlayer::CloseAside::operator()(ReadOnlyFile* file) const
{
    if (file && file->isOpen()) {
        try {
            std::thread([file] { delete file; }).detach();
            return;
        } catch (const std::system_error&) {
        }
    }
    delete file;
}

struct MpvPlayer::Opened {
    ReadOnlyFile file;
    bool playable = false;
    std::optional<DisplayMatrix> matrix;

    Opened() = default;
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    // Wherever a result is dropped, its file does not close there.
    ~Opened()
    {
        if (file.isOpen())
            CloseAside()(new ReadOnlyFile(std::move(file)));
    }
};

// What the starting thread made: the library and a started handle, or why
// not. The handle is taken on the main thread; when the player went before
// its start arrived, whichever of the two comes last frees it (the player
// never waits for the start: a library load may wait for ever on a file).
struct MpvPlayer::Start {
    const MpvLibrary* lib = nullptr;
    mpv_handle* mpv = nullptr;
    QString libraryError;
    bool libraryFailed = false;
    std::mutex mutex;
    bool done = false;
    bool gone = false;
};

namespace {

// One thread that opens libmpv and starts players, in order.
QThreadPool& startPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

// Off the main thread: opening libmpv resolves some eighty libraries, and
// mpv_initialize starts its threads.
void startOn(MpvPlayer::Start& start, const QByteArray& library, bool silent, quint64 askedAt)
{
    start.lib = MpvLibrary::load(library, &start.libraryError, askedAt);
    if (!start.lib) {
        start.libraryFailed = true;
        return;
    }
    const MpvLibrary& lib = *start.lib;
    mpv_handle* mpv = lib.create();
    if (!mpv)
        return;
    setOption(lib, mpv, "config", "no");
    setOption(lib, mpv, "load-scripts", "no");
    setOption(lib, mpv, "ytdl", "no");
    setOption(lib, mpv, "terminal", "no");
    setOption(lib, mpv, "input-default-bindings", "no");
    setOption(lib, mpv, "input-vo-keyboard", "no");
    setOption(lib, mpv, "osc", "no");
    setOption(lib, mpv, "idle", "yes");
    setOption(lib, mpv, "vo", "libmpv");
    setOption(lib, mpv, "hwdec", "no");
    setOption(lib, mpv, "video-rotate", "no");
    setOption(lib, mpv, "audio-display", "no");
    setOption(lib, mpv, "keep-open", "yes");
    setOption(lib, mpv, "hr-seek", "yes");
    setOption(lib, mpv, "demuxer", "lavf");
    setOption(lib, mpv, "access-references", "no");
    setOption(lib, mpv, "sub-auto", "no");
    setOption(lib, mpv, "audio-file-auto", "no");
    setOption(lib, mpv, "cover-art-auto", "no");
    setOption(lib, mpv, "load-unsafe-playlists", "no");
    setOption(lib, mpv, "pause", "yes");
    if (silent)
        setOption(lib, mpv, "ao", "null");
    setDemuxerOptions(lib, mpv);
    if (lib.initialize(mpv) < 0) {
        lib.terminate_destroy(mpv);
        return;
    }
    start.mpv = mpv;
}

// How long closing a player waits for mpv to end.
constexpr std::chrono::milliseconds kEndWait{500};

// mpv's end joins its threads, and one reading a file on a mount that went
// away never returns: it ends on a thread of its own, waited for a moment,
// then left to itself (counted, so the process ends without its exit
// handlers while it runs).
void endAside(const MpvLibrary* lib, mpv_handle* mpv)
{
    struct Ending {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };
    auto ending = std::make_shared<Ending>();
    try {
        std::thread([lib, mpv, ending] {
            {
                const LeftBehind::Mark running;
                lib->terminate_destroy(mpv);
            }
            {
                const std::lock_guard lock(ending->mutex);
                ending->done = true;
            }
            ending->ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        lib->terminate_destroy(mpv);
        return;
    }
    std::unique_lock lock(ending->mutex);
    ending->ended.wait_for(lock, kEndWait, [&] { return ending->done; });
}

} // namespace

void MpvPlayer::loadLibraryAhead(const QByteArray& library)
{
    startPool().start([library, askedAt = MpvLibrary::stops()] {
        const LeftBehind::Mark loading;
        MpvLibrary::load(library, nullptr, askedAt);
    });
}

MpvPlayer::MpvPlayer(Options options, QObject* parent)
    : MediaPlayer(parent)
    , m_options(options)
    , m_start(std::make_shared<Start>())
{
    // mpv refuses to start under a locale with a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    m_starting = true;
    Async::run(
        this, &startPool(),
        [start = m_start, library = m_options.library, silent = m_options.silent, askedAt = MpvLibrary::stops()] {
            // Counted while it may hold the loader's lock.
            const LeftBehind::Mark loading;
            // Nothing may leave a pool's task.
            try {
                startOn(*start, library, silent, askedAt);
            } catch (...) {
                start->libraryFailed = start->lib == nullptr;
            }
            mpv_handle* orphan = nullptr;
            {
                const std::lock_guard lock(start->mutex);
                start->done = true;
                if (start->gone)
                    std::swap(orphan, start->mpv);
            }
            if (orphan)
                start->lib->terminate_destroy(orphan);
        },
        [this] { started(); });
}

void MpvPlayer::started()
{
    m_starting = false;
    m_lib = m_start->lib;
    m_mpv = m_start->mpv;
    if (m_start->libraryFailed) {
        qCWarning(lcVideoLibrary, "Lumvex: video playback library not loaded: %s", qUtf8Printable(m_start->libraryError));
        m_unavailableReason = Localization::format("无法载入视频播放组件 %@，应用内不能播放视频",
                                                   QString::fromLocal8Bit(m_options.library));
    } else if (!m_mpv) {
        m_unavailableReason = Localization::text("视频播放组件无法启动，应用内不能播放视频");
    }
    if (!m_mpv) {
        // The file waiting for the player cannot play.
        if (m_reading || m_file) {
            ++m_generation;
            m_readToken.cancel();
            m_reading = false;
            m_file.reset();
            Q_EMIT unplayable();
        }
        return;
    }
    const MpvLibrary& lib = *m_lib;
    lib.observe_property(m_mpv, pauseId, "pause", MPV_FORMAT_FLAG);
    lib.observe_property(m_mpv, timePosId, "time-pos", MPV_FORMAT_DOUBLE);
    lib.observe_property(m_mpv, durationId, "duration", MPV_FORMAT_DOUBLE);
    lib.observe_property(m_mpv, speedId, "speed", MPV_FORMAT_DOUBLE);
    lib.observe_property(m_mpv, eofId, "eof-reached", MPV_FORMAT_FLAG);
    lib.observe_property(m_mpv, volumeId, "volume", MPV_FORMAT_DOUBLE);
    lib.observe_property(m_mpv, muteId, "mute", MPV_FORMAT_FLAG);
    lib.observe_property(m_mpv, fpsId, "container-fps", MPV_FORMAT_DOUBLE);
    lib.observe_property(m_mpv, videoParamsId, "video-out-params", MPV_FORMAT_NODE);
    // mpv's threads only ask for one drain on the main thread at a time.
    lib.set_wakeup_callback(
        m_mpv,
        [](void* context) {
            auto* self = static_cast<MpvPlayer*>(context);
            if (!self->m_drainQueued.exchange(true))
                QMetaObject::invokeMethod(self, [self] { self->drain(); }, Qt::QueuedConnection);
        },
        this);
    // What was asked for while starting.
    lib.set_property_async(m_mpv, 0, "speed", MPV_FORMAT_DOUBLE, &m_speed);
    lib.set_property_async(m_mpv, 0, "volume", MPV_FORMAT_DOUBLE, &m_volume);
    int mute = m_muted ? 1 : 0;
    lib.set_property_async(m_mpv, 0, "mute", MPV_FORMAT_FLAG, &mute);
    Q_EMIT startedPlayer();
    if (m_file && !m_reading)
        proceedWithFile();
}

MpvPlayer::~MpvPlayer()
{
    ++m_generation;
    // A check still reading is not waited for: it stops at its next look at
    // the token, or, stuck in the kernel, is left to its thread.
    m_readToken.cancel();
    if (m_starting) {
        // Gone before its start arrived: the handle made meanwhile goes too,
        // here or on the start thread when it is done. Neither a trial of the
        // library nor the reads and loads of its opening are waited for (a
        // file that holds the loader would hold the quit).
        MpvLibrary::stopTrials();
        mpv_handle* orphan = nullptr;
        {
            const std::lock_guard lock(m_start->mutex);
            m_start->gone = true;
            if (m_start->done)
                std::swap(orphan, m_start->mpv);
        }
        if (orphan)
            endAside(m_start->lib, orphan);
        return;
    }
    if (!m_mpv)
        return;
    Q_EMIT aboutToShutDown();
    m_lib->set_wakeup_callback(m_mpv, nullptr, nullptr);
    endAside(m_lib, m_mpv);
    m_mpv = nullptr;
}

// ---- loading ----

void MpvPlayer::load(const QString& path)
{
    const quint64 generation = ++m_generation;
    ++m_restartSerial;
    m_turns = 0;
    m_matrix.reset();
    m_reading = true;
    m_startPending = false;
    m_awaitingFirstRestart = false;
    m_position = 0;
    m_positionHeld = false;
    m_seekSettling = false;
    m_duration = 0;
    m_atEnd = false;
    m_fps = 0;
    if (!m_mpv && !m_starting) {
        QMetaObject::invokeMethod(
            this, [this, generation] { if (generation == m_generation) Q_EMIT unplayable(); }, Qt::QueuedConnection);
        return;
    }
    // Nothing of the previous file stays on screen while this one is read.
    if (m_mpv) {
        const char* stop[] = {"stop", nullptr};
        m_lib->command(m_mpv, stop);
    }
    m_file.reset();
    m_currentEntry.reset();
    // A read of the file before is not waited for.
    m_readToken.cancel();
    m_readToken = CancellationToken();
    Async::run(
        this, &readerPool(),
        [path, token = m_readToken] {
            // The open and the reads run on a thread of their own: on a dead
            // mount they never return, and the player, the next file and the
            // quit do not wait for them.
            const std::optional<std::shared_ptr<Opened>> read = DetachedCall::run<std::shared_ptr<Opened>>(
                [path, token] {
                    auto result = std::make_shared<Opened>();
                    result->file = ReadOnlyFile::open(path);
                    if (!result->file.isOpen())
                        return result;
                    MediaInput::Options options;
                    options.deadline = kReadDeadline;
                    options.token = token;
                    // Through our own descriptor: the file checked is the file played.
                    const MediaInput input =
                        MediaInput::open(QString::fromLocal8Bit(result->file.descriptorPath()), options);
                    if (!input.isOpen())
                        return result;
                    result->playable = true;
                    if (const std::optional<MediaInput::VideoTrack> video = input.firstVideoTrack())
                        result->matrix = video->matrix;
                    return result;
                },
                kStuckRead, token, QFileInfo(path).absolutePath());
            return read ? *read : std::make_shared<Opened>();
        },
        [this, generation](const std::shared_ptr<Opened>& result) { opened(generation, result); });
}

void MpvPlayer::opened(quint64 generation, const std::shared_ptr<Opened>& result)
{
    if (generation != m_generation)
        return;
    m_reading = false;
    if (!result->playable) {
        m_file.reset();
        Q_EMIT unplayable();
        return;
    }
    m_file.reset(new ReadOnlyFile(std::move(result->file)));
    m_matrix = result->matrix;
    Q_EMIT readable();
    if (generation != m_generation)
        return;
    // Still starting: the player goes on with the file once it has started.
    if (m_mpv)
        proceedWithFile();
}

void MpvPlayer::proceedWithFile()
{
    // The turns asked for while reading show from the first frame; refused,
    // the file shows upright.
    if (!applyChain(m_turns)) {
        m_turns = 0;
        if (!applyChain(0)) {
            failCurrent();
            return;
        }
    }
    m_startPending = true;
    if (m_renderAttached)
        startFile();
}

void MpvPlayer::startFile()
{
    m_startPending = false;
    m_awaitingFirstRestart = true;
    ++m_restartSerial;
    const QByteArray path = m_file->descriptorPath();
    m_lib->set_property_string(m_mpv, "pause", "no");
    const char* command[] = {"loadfile", path.constData(), nullptr};
    if (m_lib->command(m_mpv, command) < 0) {
        failCurrent();
        return;
    }
    ++m_loadfiles;
}

void MpvPlayer::failCurrent()
{
    m_awaitingFirstRestart = false;
    m_startPending = false;
    const char* stop[] = {"stop", nullptr};
    m_lib->command(m_mpv, stop);
    Q_EMIT unplayable();
}

void MpvPlayer::unload()
{
    ++m_generation;
    ++m_restartSerial;
    m_readToken.cancel();
    m_reading = false;
    m_startPending = false;
    m_awaitingFirstRestart = false;
    m_turns = 0;
    m_matrix.reset();
    if (m_mpv) {
        const char* stop[] = {"stop", nullptr};
        m_lib->command(m_mpv, stop);
    }
    m_currentEntry.reset();
    m_file.reset();
    m_position = 0;
    m_positionHeld = false;
    m_seekSettling = false;
    m_duration = 0;
    m_atEnd = false;
    if (!m_videoSize.isEmpty()) {
        m_videoSize = {};
        Q_EMIT videoSizeChanged();
    }
    Q_EMIT playbackChanged();
}

void MpvPlayer::setRenderAttached(bool attached)
{
    if (attached == m_renderAttached)
        return;
    m_renderAttached = attached;
    if (!attached) {
        // Freeing the render context stops the video of a playing file.
        m_renderWasLost = m_currentEntry.has_value();
        return;
    }
    if (m_startPending) {
        startFile();
    } else if (m_renderWasLost && m_currentEntry) {
        m_lib->set_property_string(m_mpv, "vid", "auto");
        const char* reload[] = {"video-reload", nullptr};
        m_lib->command(m_mpv, reload);
    }
    m_renderWasLost = false;
}

// ---- turning ----

bool MpvPlayer::applyChain(int turns)
{
    // As the turned copy will store it.
    const QByteArray chain = VideoOrientation::turned(m_matrix, turns).filterChain().toUtf8();
    return m_lib->set_property_string(m_mpv, "vf", chain.constData()) >= 0;
}

bool MpvPlayer::setTurns(int turns)
{
    turns = ((turns % 4) + 4) % 4;
    if (!m_mpv && !m_starting)
        return false;
    if (m_reading || !m_file || !m_mpv) {
        // Applied once the file is read.
        m_turns = turns;
        return true;
    }
    if (turns == m_turns)
        return true;
    if (!applyChain(turns))
        return false;
    m_turns = turns;
    return true;
}

// ---- playback ----

// The cached values change at once, so a second press right after the
// first sees what it asked for; mpv's events confirm them later.
// Waited for: a turn asked right after must find the player paused, and a
// request waited for would run ahead of one still queued.
void MpvPlayer::play()
{
    if (m_mpv && m_lib->set_property_string(m_mpv, "pause", "no") >= 0) {
        m_paused = false;
        m_positionHeld = m_seekSettling;
    }
}

// mpv reports where it stopped later, after reports read before the pause
// (or before a seek) that may still be on their way and would move the
// playhead back and forth: the position is read now, once mpv has stopped,
// and kept until playback or a seek moves it. The pause is signalled with it.
void MpvPlayer::pause()
{
    if (!m_mpv || m_lib->set_property_string(m_mpv, "pause", "yes") < 0)
        return;
    m_paused = true;
    if (!m_currentEntry)
        return;
    // During a seek mpv may still answer where it was; the target stands.
    double at = 0;
    if (!m_seekSettling && m_lib->get_property(m_mpv, "time-pos", MPV_FORMAT_DOUBLE, &at) >= 0 && std::isfinite(at))
        m_position = std::max(0.0, at);
    m_positionHeld = true;
    m_reportPending = true;
    if (!m_drainQueued.exchange(true))
        QMetaObject::invokeMethod(this, [this] { drain(); }, Qt::QueuedConnection);
}

double MpvPlayer::frameDuration() const
{
    return 1.0 / (m_fps > 0 && std::isfinite(m_fps) ? m_fps : kDefaultFps);
}

void MpvPlayer::seek(double seconds)
{
    if (!m_mpv || !m_currentEntry || !std::isfinite(seconds))
        return;
    const QByteArray at = QByteArray::number(std::max(0.0, seconds), 'f', 6);
    const char* command[] = {"seek", at.constData(), "absolute+exact", nullptr};
    m_lib->command_async(m_mpv, replyId(++m_seekSerial, seekReply), command);
    m_position = std::max(0.0, seconds);
    // The playhead stays where it was sent until mpv has played from there
    // (paused, until playback moves it): reports read before the seek are
    // still on their way and would put it back for a moment.
    m_positionHeld = true;
    m_seekSettling = true;
    m_seekAnswered = false;
    m_atEnd = false;
}

void MpvPlayer::setSpeed(double speed)
{
    if (!(speed > 0))
        return;
    // While starting, kept and handed over once started.
    if (m_mpv)
        m_lib->set_property_async(m_mpv, 0, "speed", MPV_FORMAT_DOUBLE, &speed);
    m_speed = speed;
}

void MpvPlayer::setVolume(double volume)
{
    volume = std::clamp(volume, 0.0, 100.0);
    if (m_mpv)
        m_lib->set_property_async(m_mpv, 0, "volume", MPV_FORMAT_DOUBLE, &volume);
    m_volume = volume;
}

void MpvPlayer::setMuted(bool muted)
{
    int flag = muted ? 1 : 0;
    if (m_mpv)
        m_lib->set_property_async(m_mpv, 0, "mute", MPV_FORMAT_FLAG, &flag);
    m_muted = muted;
}

void MpvPlayer::setLoopRange(std::optional<std::pair<double, double>> range)
{
    if (!m_mpv)
        return;
    if (!range) {
        char no[] = "no";
        char* value = no;
        m_lib->set_property_async(m_mpv, 0, "ab-loop-a", MPV_FORMAT_STRING, &value);
        m_lib->set_property_async(m_mpv, 0, "ab-loop-b", MPV_FORMAT_STRING, &value);
        return;
    }
    double a = range->first;
    double b = range->second;
    m_lib->set_property_async(m_mpv, 0, "ab-loop-a", MPV_FORMAT_DOUBLE, &a);
    m_lib->set_property_async(m_mpv, 0, "ab-loop-b", MPV_FORMAT_DOUBLE, &b);
}
