#include "Services/MpvPlayer.h"

#include "Platform/MpvLibrary.h"
#include "Platform/ReadOnlyFile.h"
#include "Services/MediaInput.h"
#include "Utilities/Async.h"
#include "Utilities/Localization.h"

#include <QMetaObject>
#include <QThreadPool>

#include <clocale>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kDefaultFps = 30;
// A file that takes longer than this to be checked is not waited for.
constexpr std::chrono::seconds kReadDeadline{15};

// Property ids of the observed values.
enum Observed : uint64_t {
    pauseId = 1,
    timePosId,
    durationId,
    speedId,
    eofId,
    volumeId,
    muteId,
    fpsId,
    videoParamsId,
};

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

struct MpvPlayer::Opened {
    ReadOnlyFile file;
    bool playable = false;
    std::optional<DisplayMatrix> matrix;
};

MpvPlayer::MpvPlayer(Options options, QObject* parent)
    : MediaPlayer(parent)
    , m_options(options)
{
    // mpv refuses to start under a locale with a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    QString error;
    m_lib = MpvLibrary::load(m_options.library, &error);
    if (!m_lib) {
        qWarning("Lumvex: video playback library not loaded: %s", qUtf8Printable(error));
        m_unavailableReason = Localization::format("无法载入视频播放组件 %@，应用内不能播放视频",
                                                   QString::fromLocal8Bit(m_options.library));
        return;
    }
    const MpvLibrary& lib = *m_lib;
    m_mpv = lib.create();
    if (!m_mpv) {
        m_unavailableReason = Localization::text("视频播放组件无法启动，应用内不能播放视频");
        return;
    }
    setOption(lib, m_mpv, "config", "no");
    setOption(lib, m_mpv, "load-scripts", "no");
    setOption(lib, m_mpv, "ytdl", "no");
    setOption(lib, m_mpv, "terminal", "no");
    setOption(lib, m_mpv, "input-default-bindings", "no");
    setOption(lib, m_mpv, "input-vo-keyboard", "no");
    setOption(lib, m_mpv, "osc", "no");
    setOption(lib, m_mpv, "idle", "yes");
    setOption(lib, m_mpv, "vo", "libmpv");
    setOption(lib, m_mpv, "hwdec", "no");
    setOption(lib, m_mpv, "video-rotate", "no");
    setOption(lib, m_mpv, "audio-display", "no");
    setOption(lib, m_mpv, "keep-open", "yes");
    setOption(lib, m_mpv, "hr-seek", "yes");
    setOption(lib, m_mpv, "demuxer", "lavf");
    setOption(lib, m_mpv, "access-references", "no");
    setOption(lib, m_mpv, "sub-auto", "no");
    setOption(lib, m_mpv, "audio-file-auto", "no");
    setOption(lib, m_mpv, "cover-art-auto", "no");
    setOption(lib, m_mpv, "load-unsafe-playlists", "no");
    setOption(lib, m_mpv, "pause", "yes");
    if (m_options.silent)
        setOption(lib, m_mpv, "ao", "null");
    setDemuxerOptions(lib, m_mpv);
    if (lib.initialize(m_mpv) < 0) {
        lib.terminate_destroy(m_mpv);
        m_mpv = nullptr;
        m_unavailableReason = Localization::text("视频播放组件无法启动，应用内不能播放视频");
        return;
    }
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
}

MpvPlayer::~MpvPlayer()
{
    ++m_generation;
    // A check still reading stops at its next look at the token; it is
    // joined so no FFmpeg read outlives the viewer at quit.
    m_readToken.cancel();
    readerPool().waitForDone();
    if (!m_mpv)
        return;
    Q_EMIT aboutToShutDown();
    m_lib->set_wakeup_callback(m_mpv, nullptr, nullptr);
    m_lib->terminate_destroy(m_mpv);
    m_mpv = nullptr;
}

// ---- loading ----

void MpvPlayer::load(const QString& path)
{
    const quint64 generation = ++m_generation;
    m_turns = 0;
    m_matrix.reset();
    m_reading = true;
    m_startPending = false;
    m_awaitingFirstRestart = false;
    m_position = 0;
    m_duration = 0;
    m_atEnd = false;
    m_fps = 0;
    if (!m_mpv) {
        QMetaObject::invokeMethod(
            this, [this, generation] { if (generation == m_generation) Q_EMIT unplayable(); }, Qt::QueuedConnection);
        return;
    }
    // Nothing of the previous file stays on screen while this one is read.
    const char* stop[] = {"stop", nullptr};
    m_lib->command(m_mpv, stop);
    m_currentEntry.reset();
    // A read of the file before is not waited for.
    m_readToken.cancel();
    m_readToken = CancellationToken();
    Async::run(
        this, &readerPool(),
        [path, token = m_readToken] {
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
    m_file = std::make_unique<ReadOnlyFile>(std::move(result->file));
    m_matrix = result->matrix;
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
    if (!m_mpv)
        return false;
    if (m_reading || !m_file) {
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
void MpvPlayer::play()
{
    if (m_mpv && m_lib->set_property_string(m_mpv, "pause", "no") >= 0)
        m_paused = false;
}

void MpvPlayer::pause()
{
    if (m_mpv && m_lib->set_property_string(m_mpv, "pause", "yes") >= 0)
        m_paused = true;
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
    m_lib->command(m_mpv, command);
    m_position = std::max(0.0, seconds);
    m_atEnd = false;
}

void MpvPlayer::setSpeed(double speed)
{
    if (!m_mpv || !(speed > 0))
        return;
    m_lib->set_property(m_mpv, "speed", MPV_FORMAT_DOUBLE, &speed);
    m_speed = speed;
}

void MpvPlayer::setVolume(double volume)
{
    if (!m_mpv)
        return;
    volume = std::clamp(volume, 0.0, 100.0);
    m_lib->set_property(m_mpv, "volume", MPV_FORMAT_DOUBLE, &volume);
    m_volume = volume;
}

void MpvPlayer::setMuted(bool muted)
{
    if (!m_mpv)
        return;
    int flag = muted ? 1 : 0;
    m_lib->set_property(m_mpv, "mute", MPV_FORMAT_FLAG, &flag);
    m_muted = muted;
}

void MpvPlayer::setLoopRange(std::optional<std::pair<double, double>> range)
{
    if (!m_mpv)
        return;
    if (!range) {
        m_lib->set_property_string(m_mpv, "ab-loop-a", "no");
        m_lib->set_property_string(m_mpv, "ab-loop-b", "no");
        return;
    }
    double a = range->first;
    double b = range->second;
    m_lib->set_property(m_mpv, "ab-loop-a", MPV_FORMAT_DOUBLE, &a);
    m_lib->set_property(m_mpv, "ab-loop-b", MPV_FORMAT_DOUBLE, &b);
}

// ---- events ----

void MpvPlayer::drain()
{
    m_drainQueued = false;
    if (!m_mpv)
        return;
    bool changed = false;
    const quint64 generation = m_generation;
    while (true) {
        const mpv_event* event = m_lib->wait_event(m_mpv, 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        changed = handleEvent(*event) || changed;
        if (generation != m_generation)
            changed = true;
    }
    if (changed)
        Q_EMIT playbackChanged();
}

bool MpvPlayer::handleEvent(const mpv_event& event)
{
    switch (event.event_id) {
    case MPV_EVENT_START_FILE: {
        ++m_starts;
        // Loads run in order: the last start belongs to the last loadfile.
        if (m_starts == m_loadfiles && !m_reading && !m_startPending)
            m_currentEntry = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
        return false;
    }
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        if (m_currentEntry && end->playlist_entry_id == *m_currentEntry) {
            m_currentEntry.reset();
            if (end->reason == MPV_END_FILE_REASON_ERROR) {
                m_awaitingFirstRestart = false;
                Q_EMIT unplayable();
            }
        }
        return true;
    }
    case MPV_EVENT_PLAYBACK_RESTART: {
        if (!m_awaitingFirstRestart || !m_currentEntry)
            return true;
        m_awaitingFirstRestart = false;
        // A video track whose pictures never reached the output cannot play.
        bool hasVideo = false;
        int64_t count = 0;
        m_lib->get_property(m_mpv, "track-list/count", MPV_FORMAT_INT64, &count);
        for (int64_t i = 0; i < count && !hasVideo; ++i) {
            const QByteArray name = "track-list/" + QByteArray::number(i) + "/type";
            if (char* type = m_lib->get_property_string(m_mpv, name.constData())) {
                hasVideo = qstrcmp(type, "video") == 0;
                m_lib->free(type);
            }
        }
        readVideoSize();
        if (hasVideo && m_videoSize.isEmpty()) {
            failCurrent();
            return true;
        }
        Q_EMIT loaded();
        return true;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        const bool has = property->format != MPV_FORMAT_NONE && property->data;
        switch (event.reply_userdata) {
        case pauseId: m_paused = has ? *static_cast<int*>(property->data) != 0 : true; break;
        case timePosId: m_position = has ? *static_cast<double*>(property->data) : 0; break;
        case durationId: m_duration = has ? *static_cast<double*>(property->data) : 0; break;
        case speedId: if (has) m_speed = *static_cast<double*>(property->data); break;
        case eofId: m_atEnd = has && *static_cast<int*>(property->data) != 0; break;
        case volumeId: if (has) m_volume = *static_cast<double*>(property->data); break;
        case muteId: if (has) m_muted = *static_cast<int*>(property->data) != 0; break;
        case fpsId: m_fps = has ? *static_cast<double*>(property->data) : 0; break;
        case videoParamsId: readVideoSize(); break;
        default: return false;
        }
        return true;
    }
    default:
        return false;
    }
}

void MpvPlayer::readVideoSize()
{
    int64_t width = 0;
    int64_t height = 0;
    QSize size;
    if (m_lib->get_property(m_mpv, "video-out-params/dw", MPV_FORMAT_INT64, &width) >= 0
        && m_lib->get_property(m_mpv, "video-out-params/dh", MPV_FORMAT_INT64, &height) >= 0 && width > 0 && height > 0)
        size = QSize(int(width), int(height));
    if (size != m_videoSize) {
        m_videoSize = size;
        Q_EMIT videoSizeChanged();
    }
}
