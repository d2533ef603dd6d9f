#pragma once

#include "Models/BatchSettings.h"
#include "Models/ImageRecord.h"
#include "Services/BatchProcessor.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class DesktopServices;
class ExportLog;
class QThread;
class QThreadPool;
class SettingsManager;

// The state behind the batch sheet: the job's settings, whether a run may
// start and must be confirmed, the rename and watermark previews, one run
// with its progress and summary, and the hand-over of replaced originals for
// undo. Main thread only; the run and the preview work on threads of their
// own and report back queued. One model serves one run: its phase only
// moves forward. Each finished image is recorded as it is heard of (export
// log, album items through `onReplaced`), so a run cut off by a quit has
// recorded what it did; the undo of the replacements comes once, at the end
// or on the way out.
class BatchProcessModel : public QObject {
    Q_OBJECT
public:
    enum class Phase { configure, running, finished };

    struct ReplacedFile {
        QString original;
        QString output;
        QString trashedOriginal;
    };
    // Answers whether an undo step was registered.
    using ReplacedOriginals = std::function<bool(const QList<ReplacedFile>& files)>;
    // Replacements as they land, a few at a time.
    using Replaced = std::function<void(const QList<ReplacedFile>& files)>;

    // The run itself; the processor's by default.
    // `stop` starts no further image; `abort` (quit) stops those in flight too.
    // `activity` is told how many images are being worked on, `longEncode`
    // of an encode a stop cannot end.
    using Runner = std::function<BatchSummary(const QList<ImageRecord>& images, const BatchSettings& settings,
                                              const BatchProcessor::Progress& progress,
                                              std::stop_token stop, std::stop_token abort,
                                              const BatchProcessor::Activity& activity,
                                              const BatchProcessor::LongEncode& longEncode)>;

    // The run with the processor's options, which the model fills with its
    // stop for a quit, its reports and each image's result as it finishes.
    using Process = std::function<BatchSummary(const QList<ImageRecord>& images, const BatchSettings& settings,
                                               const BatchProcessor::Progress& progress, std::stop_token stop,
                                               const BatchProcessor::Options& options)>;

    struct Dependencies {
        QSettings* defaults = nullptr;                // required
        SettingsManager* settingsManager = nullptr;   // required
        ExportLog* exportLog = nullptr;               // required
        DesktopServices* desktop = nullptr;           // reveal; none: nothing happens
        // A run that tells only its summary: its images are recorded when it
        // has ended. Takes the place of `process`.
        Runner runner;
        Process process;                              // default: the processor
        // Album items follow each replacement as it lands; none: they follow
        // with the undo's registration.
        Replaced onReplaced;
    };

    BatchProcessModel(const QList<ImageRecord>& images, ReplacedOriginals onReplacedOriginals,
                      const Dependencies& dependencies, QObject* parent = nullptr);
    // A run still going is cancelled and waited for.
    ~BatchProcessModel() override;

    const QList<ImageRecord>& images() const { return m_images; }
    const BatchSettings& settings() const { return m_settings; }
    void setSettings(const BatchSettings& settings);
    // Changes the settings in place, then announces them.
    void updateSettings(const std::function<void(BatchSettings&)>& change);

    Phase phase() const { return m_phase; }
    qsizetype completedCount() const { return m_completedCount; }
    const QString& currentFilename() const { return m_currentFilename; }
    const std::optional<BatchSummary>& summary() const { return m_summary; }
    const QImage& watermarkPreview() const { return m_watermarkPreview; }
    bool replaceUndoRegistered() const { return m_replaceUndoRegistered; }
    qsizetype runningTotal() const { return m_runningTotal; }
    // The user stopped the run; it ends once the images in flight are done.
    bool isStopping() const { return m_stopping; }
    // Images being worked on, as the run last told.
    int inFlightCount() const { return m_inFlight; }
    // While a HEIC/AVIF encode, which a stop cannot end, runs: the seconds
    // it is still expected to take (0 once past its estimate).
    std::optional<int> longEncodeSecondsLeft() const;

    bool canStart() const;
    bool needsReplaceConfirmation() const;
    QString renamePreview() const;

    void start();
    // The sheet's "取消" while running: no further image starts, images in
    // flight finish and are listed; the run then finishes as cancelled.
    // Stopping shows at once (progressChanged).
    void cancel();
    // Quitting: the images in flight stop as well (an encoder is interrupted
    // where it can be; what it wrote is removed).
    void abort();
    bool isRunning() const { return m_phase == Phase::running; }
    // Blocks until the run's thread has ended (quit); what it did is then
    // recorded and the run finished, as if its end had been heard.
    void waitForRun();

    void updateWatermarkPreview();
    void revealOutputFolder();

Q_SIGNALS:
    void settingsChanged();
    void phaseChanged(BatchProcessModel::Phase phase);
    void progressChanged();
    void summaryChanged();
    void watermarkPreviewChanged();
    // Nothing showed these files when asked to reveal them.
    void revealFailed(const QStringList& paths);

private:
    struct Inbox;

    void finishRun(const BatchSummary& summary);
    // Records what the run has reported since the last call.
    void recordFinished();
    void record(const QList<BatchItemResult>& results);
    // The run's thread has ended: whatever it left unrecorded is recorded
    // and the undo of its replacements offered, once.
    void settleRecords(const BatchSummary& summary);

    QList<ImageRecord> m_images;
    BatchSettings m_settings;
    Phase m_phase = Phase::configure;
    qsizetype m_completedCount = 0;
    QString m_currentFilename;
    std::optional<BatchSummary> m_summary;
    QImage m_watermarkPreview;
    bool m_replaceUndoRegistered = false;
    qsizetype m_runningTotal = 0;
    bool m_stopping = false;
    int m_inFlight = 0;
    std::optional<double> m_longEncodeSeconds;
    QElapsedTimer m_longEncodeClock;
    ReplacedOriginals m_onReplacedOriginals;
    Dependencies m_deps;

    std::shared_ptr<Inbox> m_inbox;
    qsizetype m_heardCount = 0; // results recorded as they finished
    QList<ReplacedFile> m_replaced;
    bool m_settled = false;
    BatchSettings m_runSettings;

    std::stop_source m_runStop;
    std::stop_source m_abortStop;
    std::unique_ptr<QThread> m_runThread;

    struct PreviewSource;
    std::shared_ptr<PreviewSource> m_previewSource;
    std::unique_ptr<QThreadPool> m_previewPool;
    quint64 m_previewGeneration = 0;
};
