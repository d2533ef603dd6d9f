/*
 * Holds what the viewer shows of one video and drives a player that is made on first need and kept
 * from file to file. Requests go to the player, and its signals return to the handlers here, which
 * update the flags and emit changed, or playbackChanged for playback alone. The player can exist
 * while m_hasPlayer is false, after an unload or a failure, so the playback methods test that flag
 * first. Trimming adds a range the player loops over and a completion for its outcome. Exports and
 * captures are tracked by source path, independently of the file loaded.
 */
#include "App/Viewer/VideoPlaybackState.h"

#include "Services/MediaPlayer.h"

#include <algorithm>
#include <cmath>

namespace {

// A range shorter than this would write an empty video.
constexpr double kShortestFrame = 0.001;

} // namespace

VideoPlaybackState::VideoPlaybackState(PlayerFactory makePlayer, QObject* parent)
    : QObject(parent)
    , m_makePlayer(std::move(makePlayer))
{
}

VideoPlaybackState::~VideoPlaybackState() = default;

void VideoPlaybackState::setLastOutput(const std::optional<QString>& path)
{
    if (path == m_lastOutput)
        return;
    m_lastOutput = path;
    Q_EMIT changed();
}

bool VideoPlaybackState::isExportingCurrent() const
{
    // Both paths are optional, so the test that one is set keeps two absent paths from counting as
    // equal.
    return m_exportProgress && m_exportingPath && m_exportingPath == m_currentPath;
}

// Asks the player even when m_hasPlayer is false, so the reason can still be read after a failure.
QString VideoPlaybackState::unavailableReason() const
{
    return m_player ? m_player->unavailableReason() : QString();
}

double VideoPlaybackState::shownPosition() const
{
    if (!m_hasPlayer || !m_player)
        return 0;
    const double at = m_player->position();
    const double length = m_player->duration();
    // The last frame starts a frame before the end: played there, the time
    // would read a second short of the length that End shows. A position
    // past a length read too early stays as it is.
    if (length > 0 && at < length && (m_player->isAtEnd() || length - at < 1.5 * m_player->frameDuration()))
        return length;
    return at;
}

// ---- loading ----

void VideoPlaybackState::load(const std::optional<QString>& path)
{
    // The same path is ignored even if it failed to load; trying it again needs a load of nothing
    // or of another path in between.
    if (path == m_currentPath)
        return;
    // Must run before the state is reset, since m_isTrimming still tells whether the player has a
    // loop range to remove.
    if (m_player) {
        m_player->pause();
        if (m_isTrimming)
            m_player->setLoopRange(std::nullopt);
    }
    // An open trimming of the previous file just goes; nothing is written.
    m_trimCompletion = {};
    // The rate, a running export and pending captures are left alone: they do not belong to the
    // file shown, and coming back to an exporting file shows its progress again.
    m_currentPath = path;
    m_loadFailed = false;
    m_isReady = false;
    m_isRead = false;
    m_quarterTurns = 0;
    m_isTrimming = false;
    m_lastOutput.reset();
    if (!path) {
        // The player is kept for the next file; only m_hasPlayer says that nothing is loaded.
        if (m_player)
            m_player->unload();
        m_hasPlayer = false;
        Q_EMIT changed();
        return;
    }
    // A player that can play nothing (its library did not open) is not
    // kept: the next video takes a new one, whose library is tried again
    // once its files have changed.
    if (m_player && !m_player->unavailableReason().isEmpty()) {
        // Disconnected first, so that a late signal of the old player cannot change the state of
        // the new one.
        m_player->disconnect(this);
        // Deletion waits for the event loop, because this load may have been called from one of
        // that player's own signals.
        m_player.release()->deleteLater();
    }
    if (!m_player && m_makePlayer) {
        m_player = m_makePlayer();
        if (m_player) {
            connect(m_player.get(), &MediaPlayer::readable, this, &VideoPlaybackState::onReadable);
            connect(m_player.get(), &MediaPlayer::loaded, this, &VideoPlaybackState::onLoaded);
            connect(m_player.get(), &MediaPlayer::unplayable, this, &VideoPlaybackState::onUnplayable);
            connect(m_player.get(), &MediaPlayer::playbackChanged, this, &VideoPlaybackState::onPlaybackChanged);
        }
    }
    if (!m_player) {
        m_hasPlayer = false;
        m_loadFailed = true;
        Q_EMIT changed();
        return;
    }
    // A new player knows nothing of the rate chosen earlier, so it is given again with each file.
    m_player->setSpeed(m_rate);
    // Set before the player loads, because the handlers drop signals that arrive while it is
    // false.
    m_hasPlayer = true;
    m_player->load(*path);
    Q_EMIT changed();
}

void VideoPlaybackState::onReadable()
{
    if (!m_hasPlayer || m_isRead)
        return;
    m_isRead = true;
    Q_EMIT changed();
}

void VideoPlaybackState::onLoaded()
{
    if (!m_hasPlayer)
        return;
    m_isReady = true;
    // A turn asked for while the file was read shows now, once; one the
    // player refused leaves the count at what is shown.
    m_quarterTurns = m_player->turns();
    Q_EMIT changed();
}

void VideoPlaybackState::onUnplayable()
{
    // A failure that arrives after the file was unloaded concerns nothing on screen.
    if (!m_currentPath)
        return;
    m_player->pause();
    if (m_isTrimming) {
        m_player->setLoopRange(std::nullopt);
        // The completion is dropped without a call, so a trim cut short by a failure starts no
        // export.
        m_trimCompletion = {};
    }
    m_isTrimming = false;
    m_hasPlayer = false;
    m_isReady = false;
    m_loadFailed = true;
    Q_EMIT changed();
}

void VideoPlaybackState::onPlaybackChanged()
{
    if (m_isTrimming && m_hasPlayer && !m_player->isPaused()) {
        // A seek outside the range (the bar, a key) goes back inside.
        const double at = m_player->position();
        // Half a frame of slack before the start: with start 2 and frames of 0.04, 1.99 is left
        // alone and 1.97 is sent back. Without it, a seek landing just short of the start could be
        // repeated again and again.
        if (at < m_trimRange.start - m_player->frameDuration() / 2 || at > m_trimRange.end)
            m_player->seek(m_trimRange.start);
    }
    Q_EMIT playbackChanged();
}

// ---- playback ----

void VideoPlaybackState::togglePlayPause()
{
    if (!m_hasPlayer)
        return;
    if (!m_player->isPaused()) {
        m_player->pause();
        return;
    }
    const double duration = m_player->duration();
    if (m_isTrimming) {
        const double at = m_player->position();
        // Within half a frame of the range's end there is nothing left to play, so play begins at
        // the start again. With end 8 and frames of 0.04 that is from 7.98 on.
        if (at < m_trimRange.start || at >= m_trimRange.end - m_player->frameDuration() / 2)
            m_player->seek(m_trimRange.start);
    } else if (m_player->isAtEnd() || (duration > 0 && m_player->position() >= duration)) {
        m_player->seek(0);
    }
    m_player->play();
}

void VideoPlaybackState::pause()
{
    if (m_hasPlayer)
        m_player->pause();
}

void VideoPlaybackState::setRate(float rate)
{
    // Written as a negation so that NaN is refused too.
    if (!(rate > 0) || !std::isfinite(rate))
        return;
    // Passed on even when the rate is unchanged, so the player is brought back to it if its speed
    // differs.
    if (m_player)
        m_player->setSpeed(rate);
    if (rate == m_rate)
        return;
    m_rate = rate;
    Q_EMIT changed();
}

void VideoPlaybackState::applyTurns(int turns)
{
    // Brings any count into 0 to 3, negative ones included: −1 gives 3 and 5 gives 1.
    turns = ((turns % 4) + 4) % 4;
    if (!m_hasPlayer || m_isTrimming || turns == m_quarterTurns)
        return;
    // The chain is rebuilt from the file's own orientation and the whole
    // count, so a repeated or early turn is never added twice.
    m_player->setTurns(turns);
    // Read back from the player, which may have refused the turn; the count then stays at what is
    // shown.
    m_quarterTurns = m_player->turns();
    Q_EMIT changed();
}

// ---- trimming ----

double VideoPlaybackState::minimumTrimLength() const
{
    // A player that reports a frame duration of 0 still leaves a range of at least a millisecond.
    return std::max(kShortestFrame, m_player ? m_player->frameDuration() : kShortestFrame);
}

bool VideoPlaybackState::beginTrimming(TrimCompletion completion)
{
    if (!m_hasPlayer || m_isTrimming)
        return false;
    const double duration = m_player->duration();
    // Refuses a clip with no room to move a handle, and also a duration that is unknown as 0 or
    // NaN.
    if (!(duration > minimumTrimLength()))
        return false;
    m_trimCompletion = std::move(completion);
    m_trimRange = {0, duration};
    m_activeHandle = TrimHandle::start;
    m_isTrimming = true;
    m_player->setLoopRange(std::pair{m_trimRange.start, m_trimRange.end});
    Q_EMIT changed();
    return true;
}

void VideoPlaybackState::setActiveTrimHandle(TrimHandle handle)
{
    if (!m_isTrimming || handle == m_activeHandle)
        return;
    m_activeHandle = handle;
    Q_EMIT changed();
}

void VideoPlaybackState::setTrimStart(double seconds)
{
    if (!m_isTrimming || !std::isfinite(seconds))
        return;
    // The start stays at least one minimum length before the end: with end 10 and frames of 0.04,
    // asking for 12 gives 9.96. The inner max keeps the upper bound from falling below 0, as
    // std::clamp requires.
    const double start = std::clamp(seconds, 0.0, std::max(0.0, m_trimRange.end - minimumTrimLength()));
    m_activeHandle = TrimHandle::start;
    // The loop range is set again only when it moved, but the seek below always happens, so
    // touching a handle shows its frame.
    if (start != m_trimRange.start) {
        m_trimRange.start = start;
        m_player->setLoopRange(std::pair{m_trimRange.start, m_trimRange.end});
    }
    m_player->pause();
    m_player->seek(start);
    Q_EMIT changed();
}

void VideoPlaybackState::setTrimEnd(double seconds)
{
    if (!m_isTrimming || !std::isfinite(seconds))
        return;
    // A duration reported shorter than the present end must not pull the end inwards by itself.
    const double duration = std::max(m_player->duration(), m_trimRange.end);
    // The min keeps the lower bound from passing the duration, which std::clamp does not allow.
    const double end = std::clamp(seconds, std::min(duration, m_trimRange.start + minimumTrimLength()), duration);
    m_activeHandle = TrimHandle::end;
    if (end != m_trimRange.end) {
        m_trimRange.end = end;
        m_player->setLoopRange(std::pair{m_trimRange.start, m_trimRange.end});
    }
    // The last frame the range keeps.
    m_player->pause();
    // The end itself is not part of the range: with end 8 and frames of 0.04 the picture shown is
    // the one at 7.96.
    m_player->seek(std::max(m_trimRange.start, end - m_player->frameDuration()));
    Q_EMIT changed();
}

void VideoPlaybackState::nudgeTrimHandle(int frames)
{
    if (!m_isTrimming)
        return;
    // A negative count moves back; the setters hold the result within the limits.
    const double step = frames * m_player->frameDuration();
    if (m_activeHandle == TrimHandle::start)
        setTrimStart(m_trimRange.start + step);
    else
        setTrimEnd(m_trimRange.end + step);
}

void VideoPlaybackState::stepTrimHandle(TimelineKeys::Step step)
{
    if (!m_isTrimming)
        return;
    if (step.unit == TimelineKeys::Unit::small) {
        nudgeTrimHandle(step.direction);
        return;
    }
    // Fixed before the setters run, as they change the active handle. The target may lie out of
    // reach: Home on the end handle asks for 0 and ends one minimum length after the start.
    const bool start = m_activeHandle == TrimHandle::start;
    const double to = TimelineKeys::target(step, start ? m_trimRange.start : m_trimRange.end,
                                           std::max(m_player->duration(), m_trimRange.end),
                                           m_player->frameDuration(), trimPageStep);
    if (start)
        setTrimStart(to);
    else
        setTrimEnd(to);
}

void VideoPlaybackState::confirmTrimming()
{
    if (m_isTrimming)
        finishTrimming(m_trimRange);
}

void VideoPlaybackState::cancelTrimming()
{
    if (m_isTrimming)
        finishTrimming(std::nullopt);
}

void VideoPlaybackState::finishTrimming(std::optional<TimeRange> range)
{
    // Moved out first, so the member is free if the completion begins another trimming or loads a
    // file.
    TrimCompletion completion = std::move(m_trimCompletion);
    // A moved-from std::function has no specified content, so it is emptied explicitly.
    m_trimCompletion = {};
    m_isTrimming = false;
    m_player->setLoopRange(std::nullopt);
    Q_EMIT changed();
    // Called last, when trimming is over for everyone: an export started from here would otherwise
    // find the state still trimming.
    if (completion)
        completion(range);
}

// ---- export bookkeeping ----

void VideoPlaybackState::beginExport(const QString& source)
{
    // One export is tracked at a time. A newer one from another source takes the place, and the
    // older one's updates and end are then ignored by the path tests below.
    m_exportingPath = source;
    m_exportProgress = 0.0f;
    Q_EMIT changed();
}

void VideoPlaybackState::updateExport(const QString& source, float progress)
{
    if (m_exportingPath != source || m_exportProgress == progress)
        return;
    m_exportProgress = progress;
    Q_EMIT changed();
}

void VideoPlaybackState::endExport(const QString& source)
{
    if (m_exportingPath != source)
        return;
    m_exportingPath.reset();
    m_exportProgress.reset();
    Q_EMIT changed();
}

void VideoPlaybackState::beginCapture(const QString& source)
{
    // A list and not a single path, since several captures can be pending at once, even of the
    // same video.
    m_capturing.append(source);
    Q_EMIT changed();
}

void VideoPlaybackState::endCapture(const QString& source)
{
    // Removes one entry only, so two captures of the same video keep it marked until the second
    // has ended.
    if (m_capturing.removeOne(source))
        Q_EMIT changed();
}

bool VideoPlaybackState::isCapturingCurrent() const
{
    return m_currentPath && m_capturing.contains(*m_currentPath);
}
