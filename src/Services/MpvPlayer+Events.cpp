// The player's side of mpv's event queue: what each event changes.
#include "Services/MpvPlayer.h"
#include "Services/MpvPlayer+Private.h"

#include "Platform/MpvLibrary.h"

#include <utility>

using namespace MpvPlayerIds;

namespace {

// Keys and values are parallel arrays. A null map or another format gives null, so callers can
// pass a failed lookup straight in.
const mpv_node* mapValue(const mpv_node* map, const char* key)
{
    if (!map || map->format != MPV_FORMAT_NODE_MAP)
        return nullptr;
    for (int i = 0; i < map->u.list->num; ++i) {
        if (qstrcmp(map->u.list->keys[i], key) == 0)
            return &map->u.list->values[i];
    }
    return nullptr;
}

// The shown picture's size in `video-out-params`; empty without video.
QSize displaySize(const mpv_node* params)
{
    const mpv_node* width = mapValue(params, "dw");
    const mpv_node* height = mapValue(params, "dh");
    // One missing or non-positive side makes the whole size empty, which the first-restart check
    // takes as no picture.
    if (!width || !height || width->format != MPV_FORMAT_INT64 || height->format != MPV_FORMAT_INT64
        || width->u.int64 <= 0 || height->u.int64 <= 0)
        return {};
    return QSize(int(width->u.int64), int(height->u.int64));
}

// Whether `track-list` holds a video track.
bool hasVideoTrack(const mpv_node* tracks)
{
    if (!tracks || tracks->format != MPV_FORMAT_NODE_ARRAY)
        return false;
    for (int i = 0; i < tracks->u.list->num; ++i) {
        const mpv_node* type = mapValue(&tracks->u.list->values[i], "type");
        if (type && type->format == MPV_FORMAT_STRING && qstrcmp(type->u.string, "video") == 0)
            return true;
    }
    return false;
}

} // namespace

// Ends the wait for a seek; without one in flight it changes nothing, so a stray restart does not
// touch the hold on the position.
void MpvPlayer::settleSeek()
{
    if (!std::exchange(m_seekSettling, false))
        return;
    // Playing, the position follows mpv's reports again; paused, it stays at the seek's target.
    m_positionHeld = m_paused;
}

void MpvPlayer::drain()
{
    // Cleared before the queue is read: a wakeup arriving during the loop then queues another
    // drain instead of being lost.
    m_drainQueued = false;
    if (!m_mpv)
        return;
    // Set by pause(), which has a change to signal even if mpv sends no event.
    bool changed = std::exchange(m_reportPending, false);
    const quint64 generation = m_generation;
    while (true) {
        // A timeout of 0 returns at once when the queue is empty, so the main thread does not
        // block.
        const mpv_event* event = m_lib->wait_event(m_mpv, 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        // The handler comes first in the expression, or an earlier change would short-circuit it
        // and drop the event.
        changed = handleEvent(*event) || changed;
        // A handler's signal can lead to load() or unload(), which reset the cached values, so a
        // change is reported whatever the event returned.
        if (generation != m_generation)
            changed = true;
    }
    if (changed)
        Q_EMIT playbackChanged();
}

// True asks drain() for one playbackChanged() after the whole batch; the other signals go out from
// here at once.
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
        // The end of a replaced file does not match, because load() has already cleared the entry.
        if (m_currentEntry && end->playlist_entry_id == *m_currentEntry) {
            m_currentEntry.reset();
            settleSeek();
            if (end->reason == MPV_END_FILE_REASON_ERROR) {
                m_awaitingFirstRestart = false;
                Q_EMIT unplayable();
            }
        }
        return true;
    }
    case MPV_EVENT_COMMAND_REPLY: {
        // The low byte holds the question and the rest the serial: seek 5 is tagged 5 * 256 + 3 =
        // 1283. Answers to seeks since overtaken by another are ignored.
        if ((event.reply_userdata & 0xff) != seekReply || (event.reply_userdata >> 8) != m_seekSerial)
            return false;
        // Restarts after this one come from the last seek; a refused seek
        // moves nothing.
        m_seekAnswered = true;
        if (event.error < 0)
            settleSeek();
        return false;
    }
    case MPV_EVENT_PLAYBACK_RESTART: {
        // A restart before the answer may stem from an earlier seek and must not release the
        // position.
        if (m_seekAnswered)
            settleSeek();
        // Later restarts of the same file, after seeks for example, only count as a change;
        // loaded() is decided once.
        if (!m_awaitingFirstRestart || !m_currentEntry)
            return true;
        m_awaitingFirstRestart = false;
        // A video track whose pictures never reached the output cannot play.
        // Asked without waiting (mpv may still be opening the sound); the
        // answers come in the order asked, the picture's size last.
        m_restartHasVideo = false;
        m_lib->get_property_async(m_mpv, replyId(m_restartSerial, tracksReply), "track-list", MPV_FORMAT_NODE);
        m_lib->get_property_async(m_mpv, replyId(m_restartSerial, videoReply), "video-out-params", MPV_FORMAT_NODE);
        return true;
    }
    case MPV_EVENT_GET_PROPERTY_REPLY: {
        // For a file since replaced: dropped.
        if ((event.reply_userdata >> 8) != m_restartSerial || !m_currentEntry)
            return false;
        const auto* reply = static_cast<const mpv_event_property*>(event.data);
        // A failed answer becomes a null node, read below as no video track or an empty size.
        const mpv_node* node = event.error >= 0 && reply && reply->format == MPV_FORMAT_NODE
                                   ? static_cast<const mpv_node*>(reply->data)
                                   : nullptr;
        if ((event.reply_userdata & 0xff) == tracksReply) {
            m_restartHasVideo = hasVideoTrack(node);
            return false;
        }
        setVideoSize(displaySize(node));
        // Without a video track an empty size is fine, so a file with sound alone still reaches
        // loaded().
        if (m_restartHasVideo && m_videoSize.isEmpty()) {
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
        case timePosId:
            // A held position ignores mpv's reports, but a position that became unavailable still
            // resets to 0.
            if (!has || !m_positionHeld)
                m_position = has ? *static_cast<double*>(property->data) : 0;
            break;
        case durationId: m_duration = has ? *static_cast<double*>(property->data) : 0; break;
        // Speed, volume and mute keep their last value when mpv has none to report, unlike the
        // values that belong to the file.
        case speedId: if (has) m_speed = *static_cast<double*>(property->data); break;
        case eofId: m_atEnd = has && *static_cast<int*>(property->data) != 0; break;
        case volumeId: if (has) m_volume = *static_cast<double*>(property->data); break;
        case muteId: if (has) m_muted = *static_cast<int*>(property->data) != 0; break;
        case fpsId: m_fps = has ? *static_cast<double*>(property->data) : 0; break;
        case videoParamsId:
            setVideoSize(has && property->format == MPV_FORMAT_NODE
                             ? displaySize(static_cast<const mpv_node*>(property->data))
                             : QSize());
            break;
        default: return false;
        }
        return true;
    }
    default:
        return false;
    }
}

void MpvPlayer::setVideoSize(QSize size)
{
    // The same size arrives both as a property change and as the first restart's answer; only a
    // real change is signalled.
    if (size != m_videoSize) {
        m_videoSize = size;
        Q_EMIT videoSizeChanged();
    }
}
