/*
 * Runs one batch job on its own thread and keeps what views read about it on the main thread.
 * start() hands the thread copies of the images and settings; progress comes back as queued calls,
 * while results go through the mutex-guarded m_inbox, which recordFinished() empties. finishRun()
 * joins the thread, settles the records and moves the phase to finished. waitForRun() and the
 * destructor reach the same records without the event loop, and m_settled lets the settling happen
 * once. Watermark previews are rendered apart from the run in a one-thread pool, where a
 * generation number decides which result may still be shown.
 */
#include "Models/BatchProcessModel.h"

#include "App/DesktopServices.h"
#include "App/SettingsManager.h"
#include "Editing/ExportLog.h"
#include "Editing/WatermarkRenderer.h"
#include "Platform/ThreadPriority.h"
#include "Services/ExportManager.h"
#include "Utilities/VipsDecoder.h"

#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <cmath>

#include <mutex>

namespace {

constexpr int kPreviewSize = 360;
constexpr int kRevealLimit = 50;

// A missing value, or one stored as another type than a string, gives nothing, and the constructor
// then keeps the default in m_settings.
template <typename E>
std::optional<E> restored(const QSettings& defaults, const char* key)
{
    const QVariant value = defaults.value(QLatin1String(key));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return fromRawValue<E>(value.toString());
}

} // namespace

// What the run's thread hands over: each image's result as it finishes, and
// the summary once the run has ended.
struct BatchProcessModel::Inbox {
    // Guards both fields below: the run's side fills them while the main thread reads them or
    // swaps them out.
    std::mutex mutex;
    QList<BatchItemResult> results;
    std::optional<BatchSummary> summary;
};

// The first image at preview size, decoded once for all renders.
struct BatchProcessModel::PreviewSource {
    std::mutex mutex;
    // Set before the decode is tried, so a picture that cannot be read is not tried again for each
    // later render; image then stays null.
    bool decoded = false;
    QImage image;
};

BatchProcessModel::BatchProcessModel(const QList<ImageRecord>& images, ReplacedOriginals onReplacedOriginals,
                                     const Dependencies& dependencies, QObject* parent)
    : QObject(parent), m_images(images), m_onReplacedOriginals(std::move(onReplacedOriginals)), m_deps(dependencies),
      m_inbox(std::make_shared<Inbox>()), m_previewSource(std::make_shared<PreviewSource>())
{
    Q_ASSERT(m_deps.defaults && m_deps.settingsManager && m_deps.exportLog);
    // start() prefers a runner over a process, so the default is filled in only when neither was
    // given.
    if (!m_deps.runner && !m_deps.process) {
        m_deps.process = [](const QList<ImageRecord>& i, const BatchSettings& s, const BatchProcessor::Progress& p,
                            std::stop_token stop, const BatchProcessor::Options& options) {
            return BatchProcessor::run(i, s, p, std::move(stop), options);
        };
    }
    m_settings.outputFolder = ExportManager::lastOutputFolder(*m_deps.defaults);
    if (const auto d = restored<BatchSettings::Destination>(*m_deps.defaults, ExportManager::kDestinationKey))
        m_settings.destination = *d;
    if (const auto m = restored<BatchSettings::OriginalMode>(*m_deps.defaults, ExportManager::kOriginalModeKey))
        m_settings.originalMode = *m;
}

BatchProcessModel::~BatchProcessModel()
{
    // Nothing may outlive the libraries it uses at quit.
    if (m_runThread) {
        // Both stops are requested: the first alone would let the images in flight run to their
        // end and lengthen the wait.
        m_runStop.request_stop();
        m_abortStop.request_stop();
        m_runThread->wait();
        // Recorded on the way out; nothing is told to views going down with it.
        std::optional<BatchSummary> summary;
        {
            // The lock ends with this block because settleRecords() takes the same mutex through
            // recordFinished(), and one thread may not lock a std::mutex twice.
            std::lock_guard lock(m_inbox->mutex);
            summary = m_inbox->summary;
        }
        // Without a summary an empty one does: results in the inbox are still recorded. After a
        // run that finishRun() has settled this returns at once.
        settleRecords(summary.value_or(BatchSummary{}));
    }
    if (m_previewPool)
        m_previewPool->waitForDone();
}

void BatchProcessModel::setSettings(const BatchSettings& settings)
{
    m_settings = settings;
    Q_EMIT settingsChanged();
}

void BatchProcessModel::updateSettings(const std::function<void(BatchSettings&)>& change)
{
    change(m_settings);
    Q_EMIT settingsChanged();
}

bool BatchProcessModel::canStart() const
{
    // The phase is not looked at here; start() tests it along with these same conditions.
    return !m_images.isEmpty()
        && (m_settings.destination == BatchSettings::Destination::originalFolder || m_settings.outputFolder);
}

bool BatchProcessModel::needsReplaceConfirmation() const
{
    return m_settings.isReplacing() && m_deps.settingsManager->confirmBeforeReplace();
}

QString BatchProcessModel::renamePreview() const
{
    return BatchPlanner::renamePreview(m_settings);
}

void BatchProcessModel::start()
{
    // A model that has left configure cannot start again, so the stop sources, m_settled and
    // m_heardCount are never reset.
    if (m_images.isEmpty() || m_phase != Phase::configure)
        return;
    if (m_settings.destination == BatchSettings::Destination::customFolder && !m_settings.outputFolder)
        return;
    ExportManager::rememberDestination(*m_deps.defaults, m_settings);
    // The run's count first: the running page shows, and is read, as the
    // phase changes (it was "0 / 0" for a moment, then the real count).
    m_completedCount = 0;
    m_currentFilename.clear();
    m_runningTotal = m_images.size();
    m_phase = Phase::running;
    Q_EMIT phaseChanged(m_phase);
    Q_EMIT progressChanged();

    // The thread gets copies, as setSettings() may change m_settings while the run is going.
    const QList<ImageRecord> images = m_images;
    const BatchSettings settings = m_settings;
    const std::stop_token token = m_runStop.get_token();
    const std::stop_token abort = m_abortStop.get_token();
    const Runner runner = m_deps.runner;
    const Process process = m_deps.process;
    const std::shared_ptr<Inbox> inbox = m_inbox;
    // Kept for record(): log entries must tell the settings the run used, not later changes to
    // m_settings.
    m_runSettings = settings;
    QPointer<BatchProcessModel> self(this);
    m_runThread.reset(QThread::create([self, images, settings, token, abort, runner, process, inbox] {
        ThreadPriority::lowerCurrentThread(ThreadPriority::thumbnails);
        // Reports go to the main thread queued; this thread never waits on it.
        const BatchProcessor::Progress progress = [self](qsizetype completed, const QString& filename) {
            QMetaObject::invokeMethod(
                self.data(),
                [self, completed, filename] {
                    // Checked again on delivery, since the model may have gone between the posting
                    // of the call and its turn in the event loop.
                    if (!self)
                        return;
                    self->m_completedCount = completed;
                    self->m_currentFilename = filename;
                    Q_EMIT self->progressChanged();
                },
                Qt::QueuedConnection);
        };
        const BatchProcessor::Activity activity = [self](int inFlight) {
            QMetaObject::invokeMethod(
                self.data(),
                [self, inFlight] {
                    if (!self || self->m_inFlight == inFlight)
                        return;
                    self->m_inFlight = inFlight;
                    Q_EMIT self->progressChanged();
                },
                Qt::QueuedConnection);
        };
        const BatchProcessor::LongEncode longEncode = [self](std::optional<double> expectedSeconds) {
            QMetaObject::invokeMethod(
                self.data(),
                [self, expectedSeconds] {
                    if (!self)
                        return;
                    // An empty value ends the countdown, as longEncodeSecondsLeft() then returns
                    // nothing. The clock starts when the main thread hears of the encode.
                    self->m_longEncodeSeconds = expectedSeconds;
                    self->m_longEncodeClock.start();
                    Q_EMIT self->progressChanged();
                },
                Qt::QueuedConnection);
        };
        BatchSummary summary;
        if (runner) {
            summary = runner(images, settings, progress, token, abort, activity, longEncode);
        } else {
            BatchProcessor::Options options;
            options.abort = abort;
            options.activity = activity;
            options.longEncode = longEncode;
            options.finished = [self, inbox](const BatchItemResult& result) {
                {
                    // The result is stored before its notice is posted, so a notice that is never
                    // delivered loses nothing: settleRecords() collects the rest. If three results
                    // land before the main thread gets its turn, the first notice records all
                    // three and the other two find an empty list.
                    std::lock_guard lock(inbox->mutex);
                    inbox->results.append(result);
                }
                QMetaObject::invokeMethod(
                    self.data(),
                    [self] {
                        if (self)
                            self->recordFinished();
                    },
                    Qt::QueuedConnection);
            };
            summary = process(images, settings, progress, token, options);
        }
        {
            // Stored as well as posted, because waitForRun() and the destructor read it here
            // without waiting for queued calls.
            std::lock_guard lock(inbox->mutex);
            inbox->summary = summary;
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self, summary] {
                if (self)
                    self->finishRun(summary);
            },
            Qt::QueuedConnection);
    }));
    m_runThread->start();
}

std::optional<int> BatchProcessModel::longEncodeSecondsLeft() const
{
    if (!m_longEncodeSeconds || m_phase != Phase::running)
        return std::nullopt;
    // Rounded up: with 10 s expected and 7300 ms gone, 2.7 s are left and 3 is returned.
    const double left = *m_longEncodeSeconds - double(m_longEncodeClock.elapsed()) / 1000;
    return left > 0 ? int(std::ceil(left)) : 0;
}

void BatchProcessModel::cancel()
{
    if (m_phase != Phase::running || m_stopping)
        return;
    m_runStop.request_stop();
    m_stopping = true;
    Q_EMIT progressChanged();
}

void BatchProcessModel::abort()
{
    if (m_phase == Phase::running) {
        m_runStop.request_stop();
        m_abortStop.request_stop();
    }
}

void BatchProcessModel::waitForRun()
{
    if (!m_runThread)
        return;
    m_runThread->wait();
    std::optional<BatchSummary> summary;
    {
        std::lock_guard lock(m_inbox->mutex);
        summary = m_inbox->summary;
    }
    // The end the thread queued may never be delivered (a quit): finished here.
    if (summary && m_phase == Phase::running)
        finishRun(*summary);
}

void BatchProcessModel::recordFinished()
{
    QList<BatchItemResult> results;
    {
        std::lock_guard lock(m_inbox->mutex);
        // Swapped out under the lock and recorded after it, so that logging and callbacks do not
        // hold up the threads reporting results.
        results.swap(m_inbox->results);
    }
    // Counts the results that came through the inbox; settleRecords() skips that many at the front
    // of the summary.
    m_heardCount += results.size();
    record(results);
}

void BatchProcessModel::record(const QList<BatchItemResult>& results)
{
    if (results.isEmpty())
        return;
    // logExports() takes a summary, so this round's results are wrapped in one that holds nothing
    // else.
    BatchSummary fresh;
    fresh.results = results;
    QList<ReplacedFile> replaced;
    for (const BatchItemResult& r : results) {
        if (r.outputPath && r.trashedOriginalPath)
            replaced.append({r.sourcePath, *r.outputPath, *r.trashedOriginalPath});
    }
    ExportManager::logExports(fresh, m_runSettings, *m_deps.exportLog);
    // Gathered over the whole run for the undo hand-over in settleRecords(), whereas onReplaced
    // gets only this round's files.
    m_replaced.append(replaced);
    if (!replaced.isEmpty() && m_deps.onReplaced)
        m_deps.onReplaced(replaced);
}

void BatchProcessModel::settleRecords(const BatchSummary& summary)
{
    if (m_settled)
        return;
    // Set before the work below, so that a call coming back in through one of the callbacks does
    // nothing.
    m_settled = true;
    // Draining the inbox first brings m_heardCount up to date for the mid() below. With five
    // results heard out of five, nothing is left to record; after a runner that told only its
    // summary the count is 0 and all five are recorded there.
    recordFinished();
    // The summary lists the results in the order they were heard; those past
    // them come from a run that told only its summary.
    record(summary.results.mid(m_heardCount));
    if (!m_replaced.isEmpty())
        m_replaceUndoRegistered = m_onReplacedOriginals ? m_onReplacedOriginals(m_replaced) : false;
}

void BatchProcessModel::finishRun(const BatchSummary& summary)
{
    if (m_phase != Phase::running)
        return;
    // The end is posted from within the thread's own function, which may not have returned yet
    // when this runs.
    if (m_runThread)
        m_runThread->wait();
    settleRecords(summary);
    // The summary and the undo answer are in place before the phase changes, so whoever reacts to
    // finished can read both.
    m_summary = summary;
    Q_EMIT summaryChanged();
    m_phase = Phase::finished;
    Q_EMIT phaseChanged(m_phase);
}

void BatchProcessModel::updateWatermarkPreview()
{
    // Raised on each call, even when nothing will be rendered, so that older renders on their way
    // are dropped. A result of generation 4 that arrives after a call has made it 5 fails the
    // check in the queued lambda.
    ++m_previewGeneration;
    const auto layers = m_settings.watermark.enabled ? m_settings.watermark.layers : decltype(m_settings.watermark.layers){};
    if (m_images.isEmpty() || layers.empty()) {
        if (!m_watermarkPreview.isNull()) {
            m_watermarkPreview = QImage();
            Q_EMIT watermarkPreviewChanged();
        }
        return;
    }
    if (!m_previewPool) {
        m_previewPool = std::make_unique<QThreadPool>();
        m_previewPool->setMaxThreadCount(1);
    }
    // Renders still waiting are of older settings: only the newest runs.
    m_previewPool->clear();
    // clear() does not reach a render that is already running; this number is what keeps its
    // result from being shown.
    const quint64 generation = m_previewGeneration;
    const QString path = m_images.front().path;
    QPointer<BatchProcessModel> self(this);
    m_previewPool->start([self, generation, path, layers, source = m_previewSource] {
        QImage picture;
        {
            std::lock_guard lock(source->mutex);
            if (!source->decoded) {
                source->decoded = true;
                source->image = VipsDecoder::decodeFile(path, kPreviewSize).value_or(QImage());
            }
            picture = source->image;
        }
        if (!picture.isNull()) {
            // picture shares its pixels with source->image; detaching gives it a copy, so the
            // watermark is not painted into the image kept for later renders.
            picture.detach();
            WatermarkRenderer::apply(picture, layers);
        }
        // A null picture is delivered too and replaces the preview shown before.
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, picture] {
                if (!self || generation != self->m_previewGeneration)
                    return;
                self->m_watermarkPreview = picture;
                Q_EMIT self->watermarkPreviewChanged();
            },
            Qt::QueuedConnection);
    });
}

void BatchProcessModel::revealOutputFolder()
{
    if (!m_deps.desktop)
        return;
    QPointer<BatchProcessModel> self(this);
    auto reveal = [&](const QStringList& paths) {
        m_deps.desktop->revealInFileManager(paths, [self, paths] {
            if (self)
                Q_EMIT self->revealFailed(paths);
        });
    };
    if (m_settings.destination == BatchSettings::Destination::customFolder && m_settings.outputFolder) {
        reveal({*m_settings.outputFolder});
        return;
    }
    QStringList outputs;
    if (m_summary) {
        for (const BatchItemResult& r : m_summary->results) {
            // Images without an output do not use up the limit: of 60 results with 8 lacking a
            // path, the first 50 of the other 52 are passed on.
            if (r.outputPath && outputs.size() < kRevealLimit)
                outputs.append(*r.outputPath);
        }
    }
    if (!outputs.isEmpty())
        reveal(outputs);
}
