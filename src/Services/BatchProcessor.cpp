/*
 * Runs a batch: every output name is planned on the calling thread, then a pool of workers
 * decodes, changes, encodes and places the images while the caller collects results. `run` builds
 * one `RunContext` that the workers share: memory budget, name reservations, HEIC/AVIF gate and
 * stop signals. `processOne` takes an image down its road (left in place, copied, resized page by
 * page, or re-encoded) and `write` puts the output at its name. An empty result means the image
 * was dropped by a stop or quit, and `run` lists it as not started. Names must be planned before
 * the first worker starts, as the planner has no lock.
 */
#include "Services/BatchProcessor.h"

#include "Editing/EditPathLock.h"
#include "Editing/EditedFileWriter.h"
#include "Editing/ImageEncoder.h"
#include "Editing/OriginalSaver.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/PosixFile.h"
#include "Platform/QuitSignals.h"
#include "Platform/ThreadPriority.h"
#include "Services/BatchFailureReason.h"
#include "Services/BatchPicture.h"
#include "Services/DecodeMemoryBudget.h"
#include "Utilities/Cancellation.h"
#include "Utilities/DerivedName.h"
#include "Utilities/ImageInput.h"
#include "Utilities/ImageMetadata.h"
#include "Utilities/ImageSniffer.h"
#include "Utilities/Localization.h"
#include "Utilities/LogText.h"
#include "Utilities/SystemErrorText.h"
#include "Utilities/VipsDecoder.h"
#include "Utilities/VipsRuntime.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Stage = BatchProcessor::Stage;
using BatchFailureReason::cannotRead;
using BatchFailureReason::cannotWrite;
using BatchFailureReason::readFailure;
using BatchFailureReason::saysOnlyThatReadingFailed;
using BatchFailureReason::writeFailure;

// Output names this run holds, per resolved folder, lower-cased: the planned
// names and every name an output took instead.
class Reservations {
public:
    // Starts from the planner's finished set, so a fallback name cannot take a name planned for an
    // image that has not been written yet and so is not on disk.
    explicit Reservations(QHash<QString, BatchPlanner::UsedNames> planned) : m_names(std::move(planned)) {}

    bool contains(const QString& folder, const QString& lowerName) const
    {
        std::lock_guard lock(m_mutex);
        // `value` gives an empty set for an unknown folder and, unlike `operator[]`, inserts
        // nothing, which keeps this const.
        return m_names.value(folder).contains(lowerName);
    }

    void add(const QString& folder, const QString& lowerName)
    {
        std::lock_guard lock(m_mutex);
        m_names[folder].insert(lowerName);
    }

private:
    // Workers look up and add names at the same time, so both methods take this lock; mutable
    // because the lookup is const.
    mutable std::mutex m_mutex;
    QHash<QString, BatchPlanner::UsedNames> m_names;
};

// The one HEIC/AVIF encoder of a run, taken in the order asked. A waiter
// gives up the moment `giveUp` asks it to stop (a stop or a quit).
class EncoderGate {
public:
    // Takes a ticket and waits until it is served and the encoder is free. Returns false when
    // stopped while waiting; on true the caller must call `leave` once. An abandoned ticket is
    // never served and would block those behind it, so `giveUp` has to be the run-wide halt, which
    // makes the later waiters give up as well.
    bool enter(std::stop_token giveUp)
    {
        std::unique_lock lock(m_mutex);
        const quint64 ticket = m_issued++;
        // This wait returns the condition's value, not whether a stop came: a caller whose turn it
        // already is gets in even after a stop, so it must check for the stop again once inside.
        if (!m_turn.wait(lock, giveUp, [&] { return !m_busy && ticket == m_serving; }))
            return false;
        m_busy = true;
        // Moves on at entry, not at exit: with tickets 0, 1 and 2, ticket 0 enters and 1 becomes
        // the one served, but `m_busy` holds it back until `leave`.
        ++m_serving;
        return true;
    }

    void leave()
    {
        {
            std::lock_guard lock(m_mutex);
            m_busy = false;
        }
        // All waiters are woken because only one ticket fits: a single wake-up could reach ticket
        // 2, which would go back to sleep while ticket 1 slept on.
        m_turn.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_turn;
    quint64 m_issued = 0;
    quint64 m_serving = 0;
    bool m_busy = false;
};

// What the workers of one run share. `run` fills it before the first job and keeps it alive until
// the last has ended; what changes in between is atomic, has its own lock or is a stop signal.
struct RunContext {
    RunContext(const BatchSettings& s, qint64 memory, QHash<QString, BatchPlanner::UsedNames> planned,
               QHash<QString, QString> folders, BatchProcessor::StageHook h)
        : settings(s), budget(memory), reservations(std::move(planned)), resolvedFolders(std::move(folders)),
          hook(std::move(h))
    {
    }

    // A reference to the caller's settings, which stays valid because `run` does not return while
    // a worker is still busy.
    const BatchSettings& settings;
    // Requested by the sheet's stop or by a quit, whichever comes first: no
    // image starts after it and no picture waits for the encoder any longer.
    std::stop_source halt;
    // Quit: stops the work of images in flight as well.
    CancellationToken token;
    // Cancelled with `halt`: the decodes of pictures bound for the HEIC/AVIF
    // encoder, which a stop drops.
    CancellationToken dropWaiting;
    DecodeMemoryBudget budget;
    EncoderGate heifEncoder;
    Reservations reservations;
    QHash<QString, QString> resolvedFolders; // read-only during processing
    BatchProcessor::StageHook hook;
    // Called by the worker that holds the encoder: with the expected seconds before a HEIC/AVIF
    // encode, and with nothing once it has ended.
    BatchProcessor::LongEncode longEncode;
    // Pixels per second of this run's last HEIC/AVIF encode.
    std::atomic<double> heifSpeed{BatchProcessor::kAssumedHeifPixelsPerSecond};

    bool halted() const { return halt.stop_requested(); }

    // Reports a stage on the worker's own thread, so a hook may be called by several threads at
    // once.
    void at(Stage stage, const QString& path) const
    {
        if (hook)
            hook(stage, path);
    }
};

// Resolves links and dots to one absolute path, so two ways to a folder give the same key. A
// folder that cannot be resolved, such as one that does not exist, is returned as given.
QString resolvedFolder(const QString& folder)
{
    char* real = ::realpath(PosixFile::encoded(folder).constData(), nullptr);
    if (!real)
        return folder;
    const QString out = QString::fromUtf8(real);
    // `realpath` allocated this buffer with malloc, as it was given none, so it is released with
    // free.
    std::free(real);
    return out;
}

// Makes `folder` and its missing parents; 0 or errno.
int makeFolders(const QString& folder)
{
    // An absolute path makes the climb through the parents end at the root. For /a/b/c with only
    // /a present, the calls go up to /a, then make /a/b and /a/b/c on the way back.
    const QString clean = QFileInfo(folder).absoluteFilePath();
    if (PosixFile::isDirectory(clean))
        return 0;
    const QString parent = PosixFile::parentOf(clean);
    // The root is its own parent; without this test the recursion would not end there.
    if (parent != clean) {
        if (const int e = makeFolders(parent))
            return e;
    }
    if (::mkdir(PosixFile::encoded(clean).constData(), 0777) == 0)
        return 0;
    // Saved at once, since the directory check below may change errno.
    const int error = errno;
    // Something appeared at the path since the first check, or a plain file stands there: a
    // directory counts as success, the rest as ENOTDIR.
    if (error == EEXIST)
        return PosixFile::isDirectory(clean) ? 0 : ENOTDIR;
    return error;
}

// An animated PNG: an "acTL" chunk before the first "IDAT".
bool isAnimatedPng(const ImageInput& input)
{
    const int fd = input.descriptor();
    // The first chunk follows the 8-byte PNG signature.
    off_t at = 8;
    // The bound keeps a file with endless small chunks from being walked to its end; one without
    // an answer after 64 chunks counts as a still picture.
    for (int chunks = 0; chunks < 64; ++chunks) {
        unsigned char head[8];
        // `pread` leaves the descriptor's position alone for other readers of the same input. A
        // truncated file ends here as a still picture.
        if (::pread(fd, head, sizeof head, at) != ssize_t(sizeof head))
            return false;
        const quint32 length = (quint32(head[0]) << 24) | (quint32(head[1]) << 16) | (quint32(head[2]) << 8) | head[3];
        const QByteArray type(reinterpret_cast<const char*>(head + 4), 4);
        if (type == "acTL")
            return true;
        if (type == "IDAT" || type == "IEND")
            return false;
        // A chunk is 4 bytes of length, 4 of type, the data and 4 of checksum. IHDR at 8 with 13
        // bytes of data puts the next chunk at 8 + 13 + 12 = 33.
        at += off_t(length) + 12;
    }
    return false;
}

// A source of several pictures (an animation, a sequence, pages).
bool isMultiPage(const QString& path)
{
    const std::optional<ImageInput> input = ImageInput::open(path);
    // A file that cannot be opened counts as a single picture, so it stays on the re-encoding road
    // and its failure is reported there.
    if (!input)
        return false;
    switch (input->format()) {
    case ImageFormat::Png: return isAnimatedPng(*input);
    case ImageFormat::Gif:
    case ImageFormat::WebP:
    case ImageFormat::Tiff:
    case ImageFormat::Heif: break;
    default: return false;
    }
    const std::optional<vips::VImage> image = VipsDecoder::openImage(path);
    // The page count is tested for first, because `get_int` throws when the field is missing.
    if (!image || image->get_typeof(VIPS_META_N_PAGES) == 0)
        return false;
    return image->get_int(VIPS_META_N_PAGES) > 1;
}

// Reads just the sizes `targetLongEdge` needs, since each one not recorded costs opening the file.
// With no resizing asked, all three stay absent.
BatchPlanner::SourceSizes sourceSizes(const ImageRecord& record, const BatchSettings& settings)
{
    BatchPlanner::SourceSizes sizes;
    if (settings.resizeMode == BatchSettings::ResizeMode::none || settings.resizeValue <= 0)
        return sizes;
    if (record.width && record.height)
        sizes.recorded = QSize(*record.width, *record.height);
    if (BatchPlanner::needsOrientedSize(settings)) {
        if (const auto oriented = ImageMetadata::orientedPixelSizeOf(record.path))
            sizes.oriented = oriented->toSize();
    }
    // The last resort, for when there is no oriented size and the record has none or one below 1,
    // such as 0 × 0.
    if (!sizes.oriented && !(sizes.recorded && sizes.recorded->width() >= 1 && sizes.recorded->height() >= 1))
        sizes.stored = ImageMetadata::pixelSizeOf(record.path);
    return sizes;
}

// The source's bytes into the open temporary, with the source's times, as
// the file manager's copy keeps them: a renamed photo keeps its place in a
// library sorted by date.
std::optional<QString> copyBytes(const QString& source, int out, const CancellationToken& token)
{
    // `O_NOFOLLOW` makes the open fail when the source itself is a symbolic link, rather than copy
    // what it points to.
    const int in = ::open(PosixFile::encoded(source).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return cannotRead(SystemErrorText::of(errno));
    std::vector<char> buffer(1 << 20);
    std::optional<QString> error;
    for (;;) {
        // Checked before every block of 1 MiB, so a quit ends a large copy soon. The error only
        // leaves the loop; `processOne` sees the cancelled token and drops the image instead of
        // reporting it.
        if (token.isCancelled()) {
            error = SystemErrorText::of(ECANCELED);
            break;
        }
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        // A signal interrupted the read before any data came; the same read is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = cannotRead(SystemErrorText::of(errno));
            break;
        }
        if (n == 0)
            break;
        if (const int e = AtomicFileWriter::writeAll(out, buffer.data(), n)) {
            error = cannotWrite(e);
            break;
        }
        QuitSignals::noteProgress();
    }
    struct stat st {};
    // Set after the last write, because writing would move the modification time to now again.
    if (!error && ::fstat(in, &st) == 0) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        // A file system without settable times still gets the whole copy.
        if (::futimens(out, times) != 0)
            qWarning().noquote() << QStringLiteral("Lumvex: a copy keeps today's time: ") + LogText::systemError(errno);
    }
    ::close(in);
    return error;
}

struct Written {
    EditSaveResult result;
};

// Writes through `encode`: in place of the source, or as a hidden temporary
// moved to the planned name or the first free " (n)" name this run holds no
// claim on.
Written write(const BatchPlan& plan, RunContext& run, mode_t mode, const EditedFileWriter::Encode& encode)
{
    // Claims are kept by resolved folder, while the file itself is written through `plan.folder`
    // as planned.
    const QString key = run.resolvedFolders.value(plan.folder, plan.folder);
    const QFileInfo planned(plan.outputName);
    const QString stem = planned.completeBaseName();
    const QString extension = planned.suffix();
    int m = 0;
    // The planned name, then the " (n)" names no other image of the run holds.
    const auto nameFor = [&](int n) {
        // Only n = 0 matters; after it the function counts in `m`. If candidate 1 is held by the
        // run, the call with n = 1 returns candidate 2, and the next call goes on from 3, so no
        // name is offered twice.
        if (n == 0)
            return plan.outputName;
        for (;;) {
            const QString name = DerivedName::candidate(stem, QString(), ++m, extension);
            if (!run.reservations.contains(key, name.toLower()))
                return name;
        }
    };
    auto claim = [&](const QString& path) {
        const QString name = PosixFile::nameOf(path);
        // The planned name is among the reservations from the start; only a fallback name has to
        // be added.
        if (name != plan.outputName)
            run.reservations.add(key, name.toLower());
    };
    // Replacing leaves both the temporary and the original to `OriginalSaver`, which can also
    // report where the original went in the trash.
    if (plan.isReplace) {
        run.at(Stage::placing, plan.record.path);
        const EditSaveResult saved =
            OriginalSaver::replaceReturningTrashedOriginal(plan.record.path, plan.outputName, encode, nameFor);
        if (saved.outputPath)
            claim(*saved.outputPath);
        return {saved};
    }
    EditedFileWriter::Temporary temporary = EditedFileWriter::writeTemporary(plan.folder, mode, encode);
    // A reason found by looking at the folder is preferred to the error of the write itself.
    if (temporary.error)
        return {EditSaveResult::failure(writeFailure(plan.folder).value_or(*temporary.error))};
    run.at(Stage::placing, plan.record.path);
    const EditedFileWriter::Placed placed = EditedFileWriter::placeAtFirstFreeName(temporary.path, plan.folder, nameFor);
    if (placed.error)
        return {EditSaveResult::failure(writeFailure(plan.folder).value_or(cannotWrite(placed.error)))};
    claim(placed.path);
    return {EditSaveResult::written(placed.path)};
}

bool isHeif(ImageEncoder::Type type)
{
    return type == ImageEncoder::Type::heic || type == ImageEncoder::Type::avif;
}

// Takes one image through its road on a worker thread. Gives a result for success and failure
// alike, and nothing when a stop or quit dropped the image.
std::optional<BatchItemResult> processOne(const BatchPlan& plan, RunContext& run)
{
    const CancellationToken& token = run.token;
    // The one check for the sheet's stop: an image that has started runs to its end.
    if (run.halted())
        return std::nullopt;
    const BatchSettings& settings = run.settings;
    BatchItemResult result;
    result.sourcePath = plan.record.path;
    result.filename = plan.record.filename;
    // Returns a copy of `result`, so flags such as `watermarkSkipped` have to be set before this
    // is called.
    auto finish = [&](const EditSaveResult& saved) {
        result.outputPath = saved.outputPath;
        result.trashedOriginalPath = saved.trashedOriginalPath;
        result.errorMessage = saved.errorMessage;
        return result;
    };

    const std::optional<BatchPlanner::Target> target =
        BatchPlanner::targetLongEdge(settings, sourceSizes(plan.record, settings));
    result.resizeClamped = target && target->clamped;
    const QString extension = QFileInfo(plan.record.path).suffix().toLower();
    // Chosen first as if the source had one picture, because looking for pages opens the file.
    // Only a source about to be re-encoded in its own format is examined, and its road chosen
    // again.
    BatchPlanner::RoadChoice road = BatchPlanner::road(plan, settings, target.has_value());
    if (road.road == BatchPlanner::Road::reencode && settings.format == BatchSettings::OutputFormat::original
        && isMultiPage(plan.record.path))
        road = BatchPlanner::road(plan, settings, target.has_value(), true);

    // Held from the decode to the rename, so an edit saved meanwhile is not lost.
    std::optional<EditPathLock> lock;
    // Locks only when the source is to be replaced, and at most once, so both roads that need it
    // can call this.
    auto holdLock = [&] {
        if (plan.isReplace && !lock)
            lock.emplace(plan.record.path);
    };

    // Encodes the prepared picture and puts it at its name.
    auto encodeAndWrite = [&](const BatchPicture& picture, ImageEncoder::Type type) -> std::optional<BatchItemResult> {
        const std::optional<double> quality = BatchPlanner::qualityFor(type, settings.quality);
        const bool heif = isHeif(type);
        // Calls `leave` on every way out, but only after `reset` below has set it: a null pointer
        // runs no deleter, so an image that never got in does not free the encoder for another.
        std::unique_ptr<EncoderGate, void (*)(EncoderGate*)> gate(nullptr, [](EncoderGate* g) { g->leave(); });
        if (heif) {
            // x265 and aom spread one encode over every core and cannot be
            // stopped: one at a time, and one that started is finished. One
            // that has not started yet is dropped by a stop.
            run.at(Stage::queued, plan.record.path);
            if (!run.heifEncoder.enter(run.halt.get_token()))
                return std::nullopt;
            gate.reset(&run.heifEncoder);
            // The gate may let an image in although a stop has come; this is the last point where
            // it can be dropped, as the encode below is not cancelled.
            if (run.halted())
                return std::nullopt;
        }
        // Told before the encode starts, so a stop that comes meanwhile can
        // say how long the wait may be.
        const double pixels = double(picture.picture.width()) * double(picture.picture.height());
        if (heif && run.longEncode)
            run.longEncode(pixels / run.heifSpeed.load());
        run.at(Stage::encoding, plan.record.path);
        // HEIC and AVIF get a token that is never cancelled, so even a quit lets a started encode
        // finish; other types follow the quit.
        const CancellationToken& encodeToken = heif ? CancellationToken::never() : token;
        bool encoded = false;
        const auto began = std::chrono::steady_clock::now();
        const Written written = write(plan, run, picture.mode, [&](int fd, const QString& path) {
            auto error = ImageEncoder::encode(picture.picture, picture.metadata, type, fd, path, encodeToken, quality);
            encoded = !error;
            return error;
        });
        if (heif) {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            // Very short encodes would give a wild speed and are left out. 24,000,000 pixels in 8
            // s store 3,000,000 per second, so a following picture of 12,000,000 is announced as 4
            // s.
            if (encoded && seconds > 0.5)
                run.heifSpeed.store(pixels / seconds);
            if (run.longEncode)
                run.longEncode(std::nullopt);
        }
        // A failure during a quit is taken for the quit's doing and the image dropped. If a
        // HEIC/AVIF encode had finished, the failure came from placing the file and is reported.
        if (!written.result.succeeded() && !(heif && encoded) && token.isCancelled())
            return std::nullopt;
        if (written.result.succeeded())
            result.reducedToBits = picture.reducedDepth(type);
        return finish(written.result);
    };

    if (road.resizeSkipped && target) {
        // An animation or a multi-page file kept in its format: every page
        // resized, where its format can be written page by page.
        holdLock();
        // Three outcomes: nothing when the format cannot be written page by page, an error text,
        // or the picture with the type to encode it as.
        auto pages = BatchPicture::loadPages(plan.record.path, *target, run.budget, run.token,
                                             [&] { run.at(Stage::decoding, plan.record.path); });
        if (token.isCancelled())
            return std::nullopt;
        if (pages) {
            result.watermarkSkipped = road.watermarkSkipped;
            result.adjustmentSkipped = road.adjustmentSkipped;
            if (const auto* error = std::get_if<QString>(&pages->second))
                return finish(EditSaveResult::failure(saysOnlyThatReadingFailed(*error) ? readFailure(plan.record.path)
                                                                                         : *error));
            return encodeAndWrite(std::get<BatchPicture>(pages->second), pages->first);
        }
        // No resizing will happen, so the limit on enlargement no longer applies either; the image
        // goes on to be left in place or copied.
        result.resizeSkipped = true;
        result.resizeClamped = false;
    }

    if (road.road == BatchPlanner::Road::leaveInPlace) {
        result.outputPath = plan.record.path;
        result.resizeClamped = false;
        return result;
    }
    holdLock();

    if (road.road == BatchPlanner::Road::copy) {
        result.watermarkSkipped = road.watermarkSkipped;
        result.adjustmentSkipped = road.adjustmentSkipped;
        struct stat st {};
        // The copy takes the source's permission bits, or 0644 when they cannot be read.
        const mode_t mode = PosixFile::statPath(plan.record.path, &st) == 0 ? (st.st_mode & 07777) : 0644;
        const Written written = write(plan, run, mode, [&](int fd, const QString&) {
            return copyBytes(plan.record.path, fd, token);
        });
        if (!written.result.succeeded() && token.isCancelled())
            return std::nullopt;
        return finish(written.result);
    }

    const ImageEncoder::Type type = BatchPlanner::encoderType(settings.format, extension);
    // Asked before the decode, so an unsupported format fails without spending memory or time.
    if (!ImageEncoder::canWrite(type))
        return finish(EditSaveResult::failure(Localization::text("当前系统不支持输出此格式")));

    // The decode's expected peak, beside the others' in flight.
    qint64 bytes = 64 * 1024 * 1024;
    // Without a readable header the 64 MiB above stand as the estimate, and the decode below
    // reports what is wrong.
    if (const auto input = ImageInput::open(plan.record.path)) {
        if (const auto header = VipsDecoder::readHeader(*input, true)) {
            const int longSide = std::max(header->size.width(), header->size.height());
            // An enlargement still decodes at the source's size: a target of 6000 for a long side
            // of 4000 counts as 4000 here.
            const int decodeSide = target ? std::min(target->pixelSize, longSide) : longSide;
            // HEIF is counted at full size whatever the target: 4000 × 3000 gives 120,000,000
            // bytes.
            bytes = input->format() == ImageFormat::Heif
                ? qint64(header->size.width()) * header->size.height() * 10
                : VipsDecoder::estimatedDecodeBytes(*input, header->size, decodeSide);
            if (target) {
                const qint64 edge = target->pixelSize;
                // Room for the resized picture, taken as a square so that no aspect ratio exceeds
                // it: a long edge of 2000 adds 32,000,000 bytes.
                bytes += edge * edge * 4 * 2;
            }
        }
    }
    // Lives until this function returns, so it covers the encode and any wait at the gate, while
    // the decoded picture is still held.
    DecodeMemoryBudget::Reservation reservation(run.budget, bytes);
    if (token.isCancelled())
        return std::nullopt;

    // A picture bound for the HEIC/AVIF encoder would wait there: a stop ends its decode.
    const bool dropOnStop = isHeif(type);
    auto prepared = BatchPicture::load(plan.record.path, settings, target, type, dropOnStop ? run.dropWaiting : token,
                                       [&] { run.at(Stage::decoding, plan.record.path); });
    if (token.isCancelled() || (dropOnStop && run.halted()))
        return std::nullopt;
    if (const auto* error = std::get_if<QString>(&prepared))
        return finish(EditSaveResult::failure(saysOnlyThatReadingFailed(*error) ? readFailure(plan.record.path) : *error));
    return encodeAndWrite(std::get<BatchPicture>(prepared), type);
}

// One unit of work for the pool, which deletes it after running it.
class Job : public QRunnable {
public:
    Job(std::function<void()> work) : m_work(std::move(work)) { setAutoDelete(true); }
    void run() override
    {
        // Priority belongs to the thread, so it is lowered here on the pool's thread and the
        // caller keeps its own.
        ThreadPriority::lowerCurrentThread(ThreadPriority::thumbnails);
        m_work();
    }

private:
    std::function<void()> m_work;
};

} // namespace

BatchSummary BatchProcessor::run(const QList<ImageRecord>& images, const BatchSettings& settings,
                                 const Progress& progress, std::stop_token stop)
{
    return run(images, settings, progress, std::move(stop), Options{});
}

// Blocks until every started image has ended. `progress`, `finished` and `activity` are called on
// the calling thread, the stage hook and `longEncode` on the workers.
BatchSummary BatchProcessor::run(const QList<ImageRecord>& images, const BatchSettings& settings,
                                 const Progress& progress, std::stop_token stop, const Options& options)
{
    BatchSummary summary;
    if (images.isEmpty())
        return summary;
    VipsRuntime::ensureInitialized();
    if (settings.destination == BatchSettings::Destination::customFolder) {
        if (!settings.outputFolder)
            return summary;
        // Made before any name is planned, since a missing folder could not be resolved to its
        // real path. On failure every image gets the same message and no worker starts.
        if (const int error = makeFolders(*settings.outputFolder)) {
            const QString message = Localization::format("无法创建输出文件夹：%@", SystemErrorText::of(error));
            for (const ImageRecord& r : images)
                summary.results.append(BatchItemResult{r.path, r.filename, std::nullopt, message});
            return summary;
        }
    }

    BatchPlanner::NamePlanner planner(resolvedFolder);
    std::vector<BatchPlan> plans;
    plans.reserve(size_t(images.size()));
    QHash<QString, QString> resolved;
    for (qsizetype i = 0; i < images.size(); ++i) {
        // No image has started yet, so a stop here lists all of them.
        if (stop.stop_requested() || options.abort.stop_requested()) {
            summary.cancelled = true;
            for (const ImageRecord& r : images)
                summary.notStarted << r.filename;
            return summary;
        }
        // Planned in list order on one thread, so numbers and names follow the order given and not
        // which image finishes first.
        plans.push_back(planner.plan(images[i], i, settings, [](const QString& folder, const QString& name) {
            return PosixFile::exists(folder + QLatin1Char('/') + name);
        }));
        if (!resolved.contains(plans.back().folder))
            resolved.insert(plans.back().folder, planner.resolved(plans.back().folder));
    }

    // Copies the planned names and resolved folders, so the workers never touch the planner.
    // Declared before the stop callbacks, which use it and are therefore destroyed first.
    RunContext context(settings, options.memoryBudget, planner.usedNames(), resolved, options.hook);
    context.longEncode = options.longEncode;
    // Heard on the thread that asks, at once: a quit cancels the work in
    // flight, and either lets go of the pictures waiting for the encoder.
    const std::stop_callback onQuit(options.abort, [&context] {
        context.token.cancel();
        context.dropWaiting.cancel();
        context.halt.request_stop();
    });
    const std::stop_callback onStop(stop, [&context] {
        context.dropWaiting.cancel();
        context.halt.request_stop();
    });
    // Unless the options set a count, half the cores within 2 to 4: 6 cores give 3 workers, 16
    // give 4.
    const int workers = options.workers > 0 ? options.workers : BatchPlanner::workerCount(QThread::idealThreadCount());
    QThreadPool pool;
    pool.setMaxThreadCount(workers);
    pool.setExpiryTimeout(-1);

    std::mutex mutex;
    std::condition_variable finished;
    // Workers append under `mutex`. `reported`, `next` and `inFlight` belong to the calling thread
    // and need no lock.
    std::deque<std::pair<size_t, std::optional<BatchItemResult>>> done;
    std::vector<bool> reported(plans.size(), false);
    size_t next = 0;
    int inFlight = 0;
    const auto tell = [&] {
        if (options.activity)
            options.activity(inFlight);
    };
    auto startNext = [&] {
        const size_t index = next++;
        // Stays valid because `plans` does not grow any more; a vector that did could move its
        // elements away from running jobs.
        const BatchPlan* plan = &plans[index];
        ++inFlight;
        // `plan` and `index` are captured by value, as they are gone once `startNext` returns,
        // which may be before the job runs.
        pool.start(new Job([&, plan, index] {
            std::optional<BatchItemResult> result;
            // Each job has to add exactly one entry to `done`: an exception that got past this
            // point would end the process, and a missing entry would leave the caller waiting for
            // good.
            try {
                result = processOne(*plan, context);
            } catch (const std::bad_alloc&) {
                // libvips keeps its error text until it is cleared; left there, it would run into
                // the message of a later image.
                vips_error_clear();
                result = BatchItemResult{plan->record.path, plan->record.filename, std::nullopt,
                                         BatchFailureReason::outOfMemory()};
            } catch (const std::exception& e) {
                // A library that threw where no one expected it: this
                // image fails, the run goes on.
                qWarning("Lumvex: batch image failed: %s", e.what());
                vips_error_clear();
                result = BatchItemResult{plan->record.path, plan->record.filename, std::nullopt,
                                         Localization::text("解码失败")};
            }
            std::lock_guard lock(mutex);
            done.emplace_back(index, std::move(result));
            finished.notify_one();
        }));
    };
    // No more images are handed to the pool than it has workers, so none queues up inside it and a
    // stop only has to keep new ones from starting. With 10 images and 4 workers, 0 to 3 start
    // here and each finish starts one more.
    while (next < plans.size() && inFlight < workers)
        startNext();
    tell();
    while (inFlight > 0) {
        std::pair<size_t, std::optional<BatchItemResult>> item;
        {
            // Only a finished image moves the run on: a stop wakes the
            // images waiting for the encoder, which then finish here.
            std::unique_lock lock(mutex);
            finished.wait(lock, [&] { return !done.empty(); });
            item = std::move(done.front());
            done.pop_front();
        }
        --inFlight;
        QuitSignals::noteProgress();
        // An empty item was dropped by a stop or quit; it stays unreported and is listed among the
        // images not started.
        if (item.second) {
            reported[item.first] = true;
            if (options.finished)
                options.finished(*item.second);
            // `finished` is told before this, as the item is moved from here; the progress call
            // reads the name from the list instead.
            summary.results.append(std::move(*item.second));
            if (progress)
                progress(summary.results.size(), summary.results.back().filename);
        }
        // Read after each finish, so a stop heard while the last images complete still marks the
        // run as cancelled, even if nothing was left out.
        if (context.halted())
            summary.cancelled = true;
        else if (next < plans.size())
            startNext();
        tell();
    }
    // A job's entry arrives before its thread has let go of `mutex`. The mutex and the queue are
    // destroyed before the pool, so the threads must be done with them here.
    pool.waitForDone();
    if (summary.cancelled) {
        // Goes by plan index, which gives the order of the input rather than of finishing.
        for (size_t i = 0; i < plans.size(); ++i) {
            if (!reported[i])
                summary.notStarted << plans[i].record.filename;
        }
    }
    return summary;
}

bool BatchProcessor::supportsWebPEncoding()
{
    // Worked out on the first call and kept; threads that call meanwhile wait for that one answer.
    static const bool supported = VipsRuntime::ensureInitialized() && ImageEncoder::canWrite(ImageEncoder::Type::webp);
    return supported;
}

bool BatchProcessor::supportsAVIFEncoding()
{
    static const bool supported = VipsRuntime::ensureInitialized() && ImageEncoder::canWrite(ImageEncoder::Type::avif);
    return supported;
}

// Answers without blocking: nothing until the probe on the global pool is done, so the caller has
// to ask again later.
std::optional<bool> BatchProcessor::knownAVIFEncoding()
{
    static std::atomic_int state{0}; // 0 not asked, 1 probing, 2 no, 3 yes
    int now = state.load();
    if (now >= 2)
        return now == 3;
    // The exchange from 0 to 1 succeeds for one caller only, so calls made at the same time start
    // a single probe.
    if (now == 0 && state.compare_exchange_strong(now, 1))
        QThreadPool::globalInstance()->start([] { state.store(supportsAVIFEncoding() ? 3 : 2); });
    return std::nullopt;
}
