#pragma once

#include "Platform/ReadOnlyFile.h"
#include "Services/VideoTransform.h"
#include "Utilities/Cancellation.h"

#include <QSize>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

struct AVFormatContext;
struct AVIOContext;
struct AVStream;

// An FFmpeg demuxer over a file we opened ourselves: FFmpeg never sees the
// file's name, never opens another file or the network (nested opens are
// refused), and takes only the containers on an allow-list. Reads stop when
// the token is cancelled or the deadline passes. Move-only; one thread at a
// time.
class MediaInput {
public:
    enum class Containers {
        // The containers of the video extensions the browser lists (MP4,
        // QuickTime, 3GP, MPEG program and transport streams): playback,
        // export and capture.
        playable,
        // Those and Matroska, WebM and AVI, for thumbnails and posters.
        thumbnails,
    };

    struct Options {
        Containers containers = Containers::playable;
        CancellationToken token = CancellationToken::never();
        // No deadline when zero.
        std::chrono::milliseconds deadline{0};
        // Reads the streams' parameters (avformat_find_stream_info) on open.
        bool findStreamInfo = true;
    };

    MediaInput();
    MediaInput(MediaInput&&) noexcept;
    MediaInput& operator=(MediaInput&&) noexcept;
    MediaInput(const MediaInput&) = delete;
    MediaInput& operator=(const MediaInput&) = delete;
    ~MediaInput();

    // Opens `path`; check isOpen(). error() holds the FFmpeg error of a
    // failed open (AVERROR(errno) when the file itself could not be opened,
    // AVERROR_EXIT when cancelled or late).
    static MediaInput open(const QString& path, const Options& options);
    static MediaInput open(const QString& path) { return open(path, Options{}); }

    bool isOpen() const;
    int error() const;
    AVFormatContext* format() const;
    const ReadOnlyFile& file() const;

    // The first video stream that is not an attached picture (cover art)
    // and whose picture size is known, -1 when there is none.
    int firstVideoStream() const;
    // What a player needs of that stream, without FFmpeg's headers; nothing
    // without one.
    struct VideoTrack {
        int index = -1;
        QSize codedSize;
        std::optional<DisplayMatrix> matrix;
    };
    std::optional<VideoTrack> firstVideoTrack() const;
    // The thumbnail's choice: FFmpeg's best video stream unless it is cover
    // art, else the largest other video stream; -1 when none.
    int bestVideoStream() const;

    // The container's start time in seconds (MPEG transport streams start
    // anywhere); 0 when unknown. Times the player shows start at 0.
    double startSeconds() const;

    // The stream's width and height are within InputLimits' decode ceiling.
    static bool withinLimits(const AVStream* stream);

    // The stream's display matrix, absent when it has none.
    static std::optional<DisplayMatrix> displayMatrix(const AVStream* stream);

    // The allow-list as FFmpeg's `format_whitelist` option takes it, for
    // other FFmpeg users (the player) that open the same files.
    static const char* formatWhitelist(Containers containers = Containers::playable);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
