#pragma once

#include "Utilities/Cancellation.h"

#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

class QObject;

// Re-encoding videos into smaller MP4 files beside them: the settings, the
// rules that decide size, bitrate and name, the texts the compression sheet
// shows, and `compress`, the transcoder itself.
namespace VideoCompressor {

enum class Codec { h264, hevc };
enum class Resolution { original = 0, p2160 = 2160, p1080 = 1080, p720 = 720, p480 = 480 };

inline constexpr std::array<Codec, 2> allCodecs{Codec::h264, Codec::hevc};
inline constexpr std::array<Resolution, 5> allResolutions{Resolution::original, Resolution::p2160, Resolution::p1080,
                                                          Resolution::p720, Resolution::p480};
// Mbit/s; 0 is automatic (the recommended rate for the output size).
inline constexpr std::array<double, 8> bitrateChoices{0, 1, 2, 4, 6, 8, 12, 20};

QString rawValue(Codec codec);
std::optional<Codec> codecFromRawValue(const QString& raw);
int rawValue(Resolution resolution);
std::optional<Resolution> resolutionFromRawValue(int raw);
QString title(Codec codec);
QString title(Resolution resolution);
// "自动（按分辨率推荐）" for 0, else "8 Mbps" in the locale's number format.
QString bitrateTitle(double mbps);

struct Settings {
    Codec codec = Codec::h264;
    Resolution resolution = Resolution::p1080;
    double bitrateMbps = 0;
    friend bool operator==(const Settings&, const Settings&) = default;
};

// Lower-case extensions of the files offered for compression.
const QSet<QString>& supportedExtensions();
bool isSupported(const QString& path);

struct Result {
    QString output;
    std::int64_t inputBytes = 0;
    std::int64_t outputBytes = 0;
    int droppedAudioTracks = 0;
};

struct CompressError {
    enum Kind { cannotRead, cannotWrite, noVideoTrack, cancelled };
    Kind kind = cannotRead;
    QString detail;
    QString errorDescription() const;
    friend bool operator==(const CompressError&, const CompressError&) = default;
};

using Outcome = std::variant<Result, CompressError>;

// ---- Rules

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Bits per second for an output whose shorter side is `shortSide`.
std::int64_t recommendedBitrate(int shortSide, Codec codec);
// The stored frame size (before its display matrix) scaled so its shorter
// side is at most the target; never enlarged; both sides even, at least 2.
Size outputSize(int width, int height, Resolution resolution);
// The chosen or recommended rate, capped at the source's own rate when it
// reports one (> 0).
std::int64_t bitrate(const Settings& settings, Size output, std::int64_t sourceBitsPerSecond);
// "name-压缩.mp4" for n = 0, then "name-压缩 (2).mp4", "(3)"… for n = 1, 2…;
// only the last extension of the source goes; the stem is shortened to fit
// 255 bytes.
QString outputName(const QString& source, int n);
// The fraction done for a frame at `seconds` (from the start) of a video
// `duration` long: durations up to 0.001 count as 0.001, negative or
// undefined fractions as 0, and above 1 as 1.
double progressFraction(double seconds, double duration);

// ---- What the sheet shows

struct ItemStatus {
    enum Kind { pending, running, done, failed, unsupported, cancelled };
    Kind kind = pending;
    double fraction = 0;              // running
    QString output;                   // done
    std::int64_t inputBytes = 0;      // done
    std::int64_t outputBytes = 0;     // done
    int droppedAudio = 0;             // done
    QString message;                  // failed

    static ItemStatus runningAt(double fraction);
    static ItemStatus doneWith(const Result& result);
    static ItemStatus failedWith(const QString& message);
    static ItemStatus of(Kind kind);
    friend bool operator==(const ItemStatus&, const ItemStatus&) = default;
};

// The fraction as a whole percentage, truncated, within 0…100.
int percent(double fraction);

struct StatusText {
    QString text;
    QString warning; // the orange tail of a done item that lost audio tracks
};
StatusText statusText(const ItemStatus& status);

// The bar of the running view: completed items plus the running one's
// fraction, over the supported count (1 when there is none).
struct OverallProgress {
    double value = 0;
    double total = 1;
};
OverallProgress overallProgress(int completedCount, std::optional<double> currentFraction, int supportedCount);

// Bytes saved by the done items (input minus output); negative when the
// outputs are larger.
std::int64_t savings(const QList<ItemStatus>& statuses);
// "共节省 …。" or "压缩后比原文件大 …（原视频码率已经很低）。".
QString savingsText(std::int64_t saved);

// ---- The transcoder

// Progress goes to `report` on the thread of `context`: one queued call in
// flight carries the newest fraction; 1.0 is posted once after success.
struct Progress {
    QObject* context = nullptr;
    std::function<void(double)> report;
};

// Re-encodes the first video track and every audio track that can be read
// into a new MP4 beside `source`, named by outputName. The source is only
// read. Written to a hidden temporary first and moved to the first free
// name when whole; on failure or cancel nothing is left. Blocks; call off
// the main thread.
Outcome compress(const QString& source, const Settings& settings, const Progress& progress,
                 const CancellationToken& token);

} // namespace VideoCompressor
