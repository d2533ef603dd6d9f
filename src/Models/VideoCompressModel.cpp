/*
 * Runs a list of videos through the compressor one at a time and tracks the status of each.
 * start() freezes the settings and calls runFrom(), which launches the next pending item and
 * returns; the completion handler records the outcome and calls runFrom() for the item after it.
 * Status changes go through setStatus(), which keeps the per-kind counts in step with the items.
 * The phase moves from configure to running to finished, and settings can be changed only in the
 * first.
 */
#include "Models/VideoCompressModel.h"

#include "Platform/ThreadPriority.h"
#include "Utilities/JsonSettingsFormat.h"

#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace {

constexpr auto kCodecKey = "videoCompressCodec";
constexpr auto kResolutionKey = "videoCompressResolution";
constexpr auto kBitrateKey = "videoCompressBitrateMbps";
// Compression gives way to the interface; its codec threads inherit this.
constexpr int kNiceness = 10;

} // namespace

VideoCompressModel::VideoCompressModel(const QStringList& paths, QSettings& defaults, QObject* parent,
                                       Compress compress)
    : QObject(parent), m_defaults(defaults), m_compress(std::move(compress))
{
    m_items.reserve(paths.size());
    for (const QString& path : paths) {
        // Unsupported files stay in the list with their own status, so indexes match the given
        // paths; runFrom() passes over them because they are not pending.
        const auto kind = VideoCompressor::isSupported(path) ? ItemStatus::pending : ItemStatus::unsupported;
        m_items.append({path, ItemStatus::of(kind)});
        ++m_counts[size_t(kind)];
    }
    m_settings = loadSettings(defaults);
}

VideoCompressModel::~VideoCompressModel()
{
    // A job still in flight holds a copy of this token, so this asks it to stop.
    m_cancel.cancel();
}

VideoCompressModel::Settings VideoCompressModel::loadSettings(const QSettings& defaults)
{
    Settings s;
    const QVariant codec = defaults.value(QLatin1String(kCodecKey));
    // Only the exact string "hevc" selects that codec; a missing, mistyped or unknown value falls
    // back to h264.
    s.codec = codec.typeId() == QMetaType::QString && codec.toString() == QLatin1String("hevc")
                  ? VideoCompressor::Codec::hevc
                  : VideoCompressor::Codec::h264;
    const QVariant resolution = defaults.value(QLatin1String(kResolutionKey));
    bool ok = false;
    const int raw = resolution.toInt(&ok);
    s.resolution = VideoCompressor::Resolution::p1080;
    // A stored bool would convert to 0 or 1 with ok set, so its type is refused explicitly.
    // Numbers that match no resolution also end as p1080.
    if (resolution.isValid() && ok && resolution.typeId() != QMetaType::Bool)
        s.resolution = VideoCompressor::resolutionFromRawValue(raw).value_or(VideoCompressor::Resolution::p1080);
    const QVariant bitrate = defaults.value(QLatin1String(kBitrateKey));
    const double mbps = bitrate.toDouble(&ok);
    const auto& choices = VideoCompressor::bitrateChoices;
    // The stored number must equal one of the offered choices exactly; anything else, bools
    // included, becomes 0.
    s.bitrateMbps = ok && bitrate.typeId() != QMetaType::Bool && std::find(choices.begin(), choices.end(), mbps) != choices.end() ? mbps : 0;
    return s;
}

void VideoCompressModel::saveSettings(QSettings& defaults, const Settings& settings)
{
    JsonSettingsFormat::setValue(defaults, QLatin1String(kCodecKey), VideoCompressor::rawValue(settings.codec));
    JsonSettingsFormat::setValue(defaults, QLatin1String(kResolutionKey), VideoCompressor::rawValue(settings.resolution));
    JsonSettingsFormat::setValue(defaults, QLatin1String(kBitrateKey), settings.bitrateMbps);
}

void VideoCompressModel::setSettings(const Settings& settings)
{
    // Fixed for a run once it started.
    if (m_phase != Phase::configure)
        return;
    m_settings = settings;
    saveSettings(m_defaults, settings);
    Q_EMIT settingsChanged();
}

QList<VideoCompressModel::Item> VideoCompressModel::succeeded() const
{
    QList<Item> out;
    for (const Item& item : m_items) {
        if (item.status.kind == ItemStatus::done)
            out.append(item);
    }
    return out;
}

QList<VideoCompressModel::Item> VideoCompressModel::failed() const
{
    QList<Item> out;
    for (const Item& item : m_items) {
        if (item.status.kind == ItemStatus::failed)
            out.append(item);
    }
    return out;
}

QList<VideoCompressor::ItemStatus> VideoCompressModel::statuses() const
{
    QList<ItemStatus> out;
    out.reserve(m_items.size());
    for (const Item& item : m_items)
        out.append(item.status);
    return out;
}

std::optional<VideoCompressModel::Current> VideoCompressModel::current() const
{
    // m_running is -1 between items and after the run, so it must be tested before it is used as
    // an index.
    if (m_running < 0 || m_items[m_running].status.kind != ItemStatus::running)
        return std::nullopt;
    return Current{QFileInfo(m_items[m_running].path).fileName(), m_items[m_running].status.fraction};
}

void VideoCompressModel::setStatus(int index, const ItemStatus& status)
{
    Item& item = m_items[index];
    // The old kind has to be counted down before the status is overwritten. A progress update from
    // running to running cancels out. The signal comes last, so listeners see matching counts.
    --m_counts[size_t(item.status.kind)];
    item.status = status;
    ++m_counts[size_t(status.kind)];
    Q_EMIT itemChanged(index);
}

void VideoCompressModel::start()
{
    if (m_phase != Phase::configure || supportedCount() == 0)
        return;
    m_phase = Phase::running;
    // A fresh flag per run: the clear.
    m_cancel = CancellationToken();
    // The run reads this copy for every item. It and the token are set before the signal, so
    // listeners find the run fully prepared.
    m_runSettings = m_settings;
    Q_EMIT phaseChanged();
    runFrom(0);
}

void VideoCompressModel::cancel()
{
    // Only raises the flag. The item in progress ends through its own outcome, and runFrom() then
    // marks the remaining pending items as cancelled.
    m_cancel.cancel();
}

void VideoCompressModel::runFrom(int index)
{
    // Example with pending, unsupported, pending: the first call launches item 0 and returns. Its
    // completion calls runFrom(1), which skips 1 and launches 2; runFrom(3) then finds nothing
    // left and finishes the run.
    for (; index < m_items.size(); ++index) {
        if (m_items[index].status.kind != ItemStatus::pending)
            continue;
        if (m_cancel.isCancelled()) {
            setStatus(index, ItemStatus::of(ItemStatus::cancelled));
            continue;
        }
        // Set before the status, so that a listener calling current() on itemChanged already gets
        // this item.
        m_running = index;
        setStatus(index, ItemStatus::runningAt(0));
        const VideoCompressor::Progress progress{this, [this, index](double f) { report(index, f); }};
        // Path, settings, compressor and token are captured by value, so the job does not read the
        // model's fields while it works.
        m_work.run(
            this,
            [compress = m_compress, path = m_items[index].path, settings = m_runSettings, progress,
             token = m_cancel] {
                // Comes before compress(), since only threads created afterwards inherit the lower
                // priority.
                ThreadPriority::lowerCurrentThread(kNiceness);
                return compress(path, settings, progress, token);
            },
            [this, index](const VideoCompressor::Outcome& outcome) {
                m_running = -1;
                if (const auto* result = std::get_if<VideoCompressor::Result>(&outcome)) {
                    setStatus(index, ItemStatus::doneWith(*result));
                } else {
                    const auto& error = std::get<VideoCompressor::CompressError>(outcome);
                    // A cancelled compression is kept apart from a real failure, so it does not
                    // show up in failed(). An item that completes despite a cancel still counts as
                    // done.
                    setStatus(index, error.kind == VideoCompressor::CompressError::cancelled
                                         ? ItemStatus::of(ItemStatus::cancelled)
                                         : ItemStatus::failedWith(error.errorDescription()));
                }
                runFrom(index + 1);
            });
        return;
    }
    // Reached only when no item is pending any more, including after a cancel. The phase is set
    // before the signal and the callback, so both observe a finished run.
    m_running = -1;
    m_phase = Phase::finished;
    Q_EMIT phaseChanged();
    if (onFinished)
        onFinished();
}

void VideoCompressModel::report(int index, double fraction)
{
    // A late report never revives an item that has ended.
    if (index < m_items.size() && m_items[index].status.kind == ItemStatus::running)
        setStatus(index, ItemStatus::runningAt(fraction));
}
