/*
 * Decides what a slideshow does next, answering each input with a list of actions for the caller
 * to carry out. `start` asks for a decode and waits; the answer comes back through `imageReady` or
 * `fileMissing`, and the arrival of a picture arms the timer that leads to the next `step`. Each
 * request raises the generation, so an answer to an older one is recognised and dropped. An object
 * runs one show, since nothing leads back to the idle phase.
 */
#include "App/Slideshow/SlideshowSchedule.h"

#include <algorithm>

using ActionKind = SlideshowSchedule::Action::Kind;

SlideshowSchedule::SlideshowSchedule(Clock clock) : m_clock(std::move(clock)) {}

QString SlideshowSchedule::currentPath() const
{
    // When `fileMissing` removes the only path, index 0 lies outside the empty list, so `finish`
    // reports an empty path.
    if (m_index < 0 || m_index >= m_paths.size())
        return {};
    return m_paths[m_index];
}

int SlideshowSchedule::wrapped(int index) const
{
    const int n = int(m_paths.size());
    // The second modulo repairs a negative remainder: with 5 pictures, -1 % 5 is -1, and (-1 + 5)
    // % 5 is 4.
    return n == 0 ? 0 : ((index % n) + n) % n;
}

SlideshowSchedule::Actions SlideshowSchedule::start(const QStringList& paths, int startIndex,
                                                    qint64 intervalMilliseconds)
{
    Actions actions;
    if (m_phase != Phase::idle)
        return actions;
    m_paths = paths;
    m_interval = std::max<qint64>(1, intervalMilliseconds);
    if (m_paths.isEmpty())
        return finish();
    // The empty list has returned above; `std::clamp` needs an upper bound not below 0.
    m_index = std::clamp(startIndex, 0, int(m_paths.size()) - 1);
    actions.push_back({.kind = ActionKind::hint, .hint = Hint::start, .autoHide = true});
    requestCurrent(actions);
    return actions;
}

void SlideshowSchedule::requestCurrent(Actions& actions)
{
    // Raised before the decode action is built, so the action carries the new number and pending
    // answers stop matching.
    ++m_generation;
    m_phase = Phase::waiting;
    m_shownAt.reset();
    // The next turn is armed when this picture is on screen.
    actions.push_back({.kind = ActionKind::stopTimer});
    actions.push_back({.kind = ActionKind::decode, .index = m_index, .generation = m_generation});
}

SlideshowSchedule::Actions SlideshowSchedule::timerFired()
{
    // A timer from before a step or a pause is stale: the phase tells.
    if (m_phase != Phase::showing || !isTimed())
        return {};
    return step(1);
}

SlideshowSchedule::Actions SlideshowSchedule::step(int delta)
{
    Actions actions;
    if (m_phase == Phase::idle || m_phase == Phase::finished)
        return actions;
    m_index = wrapped(m_index + delta);
    requestCurrent(actions);
    return actions;
}

SlideshowSchedule::Actions SlideshowSchedule::togglePause()
{
    Actions actions;
    if (m_phase == Phase::idle || m_phase == Phase::finished)
        return actions;
    // A pause while waiting does not cancel the decode: the picture still appears, but `isTimed`
    // keeps its timer unarmed.
    m_paused = !m_paused;
    if (m_paused) {
        actions.push_back({.kind = ActionKind::hint, .hint = Hint::paused, .autoHide = false});
        actions.push_back({.kind = ActionKind::stopTimer});
    } else {
        actions.push_back({.kind = ActionKind::hint, .hint = Hint::resumed, .autoHide = true});
        // A full turn from now; while waiting, the arrival arms it.
        if (m_phase == Phase::showing && isTimed())
            actions.push_back({.kind = ActionKind::armTimer, .milliseconds = m_interval});
    }
    return actions;
}

SlideshowSchedule::Actions SlideshowSchedule::imageReady(quint64 generation, bool ok)
{
    Actions actions;
    // A repeated answer is dropped too, because the first one moved the phase to showing.
    if (m_phase != Phase::waiting || generation != m_generation)
        return actions;
    m_phase = Phase::showing;
    m_shownAt = m_clock();
    actions.push_back({.kind = ActionKind::show, .index = m_index, .ok = ok});
    if (m_paths.size() >= 2)
        actions.push_back({.kind = ActionKind::prefetch, .index = wrapped(m_index + 1)});
    if (isTimed())
        actions.push_back({.kind = ActionKind::armTimer, .milliseconds = m_interval});
    return actions;
}

SlideshowSchedule::Actions SlideshowSchedule::fileMissing(quint64 generation)
{
    Actions actions;
    if (m_phase != Phase::waiting || generation != m_generation)
        return actions;
    // With 3 files and index 2, removal leaves 2 files, and the index wraps to 0.
    m_paths.removeAt(m_index);
    if (m_paths.isEmpty())
        return finish();
    // The file after the gone one now sits at this index.
    m_index = wrapped(m_index);
    requestCurrent(actions);
    return actions;
}

SlideshowSchedule::Actions SlideshowSchedule::finish()
{
    Actions actions;
    if (m_phase == Phase::finished)
        return actions;
    m_phase = Phase::finished;
    m_shownAt.reset();
    actions.push_back({.kind = ActionKind::stopTimer});
    actions.push_back({.kind = ActionKind::finish, .path = currentPath()});
    return actions;
}
