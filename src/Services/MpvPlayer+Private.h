#pragma once

#include <QtGlobal>

#include <cstdint>

// What the player asks mpv and what mpv's events answer: shared by the
// player's commands and its event handling.
namespace MpvPlayerIds {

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

// Answers to the questions asked when a file first plays: the question in
// the low byte, the file's serial above it.
enum Reply : uint64_t {
    tracksReply = 1,
    videoReply = 2,
    seekReply = 3,
};

inline uint64_t replyId(quint64 serial, Reply reply)
{
    return (uint64_t(serial) << 8) | reply;
}

} // namespace MpvPlayerIds
