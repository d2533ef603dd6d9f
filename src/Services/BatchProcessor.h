#pragma once

#include "Services/BatchPlanner.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stop_token>

// A batch run: plans every output name first, then processes the images a
// few at a time on a pool of its own (decode at the size needed, resize,
// adjust, watermark, encode, or a byte copy), each written as a hidden
// temporary beside its target and moved to the first free name, or put in
// place of its source with the source sent to the Trash. Blocking: call it
// off the main thread.
class BatchProcessor {
public:
    using Plan = BatchPlan;
    using ItemResult = BatchItemResult;
    using Summary = BatchSummary;

    // Called on the run's thread after each finished image: the count of
    // finished images and the source's name.
    using Progress = std::function<void(qsizetype completed, const QString& filename)>;

    // Called on the run's thread whenever the number of images being worked
    // on changes (a stop waits for these).
    using Activity = std::function<void(int inFlight)>;

    // Called on a worker when an encode a stop cannot end (HEIC or AVIF)
    // begins, with the seconds it is expected to take from its pixels and the
    // speed of this run's earlier ones; with nothing when it has ended.
    using LongEncode = std::function<void(std::optional<double> expectedSeconds)>;

    // Called on the run's thread with each image's result as it is reported,
    // before `progress`: what a run cut off later has done so far.
    using Finished = std::function<void(const BatchItemResult& result)>;

    // HEIC/AVIF encoding speed assumed before a run has timed one: a
    // 24-MP picture of noise took 31 s on a busy 8-core machine.
    static constexpr double kAssumedHeifPixelsPerSecond = 750'000;

    // Points inside one image's work where tests look in. `queued`: its
    // picture is ready and waits for the one HEIC/AVIF encoder.
    enum class Stage { decoding, queued, encoding, placing };
    using StageHook = std::function<void(Stage stage, const QString& sourcePath)>;

    struct Options {
        int workers = 0;                              // 0: from the active cores
        qint64 memoryBudget = qint64(1) << 30;        // decode bytes held at once
        StageHook hook;
        Activity activity;
        LongEncode longEncode;
        Finished finished;
        // Quitting: also stops the images in flight, which leave nothing and
        // get no result (one inside a HEIC or AVIF encoder, which cannot be
        // interrupted, is still written and reported).
        std::stop_token abort;
    };

    // A stop requested on `stop` starts no further image; an image that has
    // started runs to its end and is reported, so a stop keeps what was
    // nearly done. HEIC and AVIF pictures are encoded one at a time and each
    // takes long: under a stop, one whose encode has not begun is dropped at
    // once (its decode stops too). The summary names the images left untouched.
    static Summary run(const QList<ImageRecord>& images, const BatchSettings& settings, const Progress& progress,
                       std::stop_token stop, const Options& options);
    static Summary run(const QList<ImageRecord>& images, const BatchSettings& settings, const Progress& progress,
                       std::stop_token stop);

    // Whether WebP and AVIF can be written here (once per process).
    static bool supportsWebPEncoding();
    static bool supportsAVIFEncoding();
    // The AVIF answer without waiting: known, or nothing while its probe (an
    // AV1 encode, tens of milliseconds) runs on a worker, started by the first ask.
    static std::optional<bool> knownAVIFEncoding();

    // Outputs larger than this many pixels fail.
    static constexpr qint64 kMaxOutputPixels = 250'000'000;
};
