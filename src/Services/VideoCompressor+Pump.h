#pragma once

#include "Utilities/Cancellation.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVPacket;
class MediaOutput;

namespace VideoCompressor {

// Moves the kept tracks of one file at the same time: a demux thread fills
// one bounded packet queue per track, and each track decodes, encodes and
// writes on a thread of its own named after its label. Memory stays bounded
// whatever the file's length; a slow video track never holds up the audio.
class Pump {
public:
    struct Track {
        int stream = -1;     // the input stream it takes
        std::string label;   // "video", "audio0"…: the thread's name
        // Takes one packet; nullptr once the input has ended (flush). False
        // ends this track: its later packets are dropped.
        std::function<bool(AVPacket*)> consume;
    };

    Pump(AVFormatContext* input, MediaOutput& output, const CancellationToken& token);

    // Runs every track to its end; returns when all threads are joined.
    void run(std::vector<Track>& tracks);

    // av_interleaved_write_frame under the pump's mutex; 0 or an AVERROR.
    int write(AVPacket* packet);

    // A track or the reader saw the cancel request.
    bool cancelled() const;
    // The demuxer's error other than the end of the input, else 0.
    int readError() const;

private:
    AVFormatContext* m_input;
    MediaOutput& m_output;
    CancellationToken m_token;
    mutable std::mutex m_mutex; // the muxer and the two fields below
    bool m_cancelled = false;
    int m_readError = 0;
};

} // namespace VideoCompressor
