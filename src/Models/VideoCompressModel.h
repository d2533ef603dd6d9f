#pragma once

#include "Services/VideoCompressor.h"
#include "Utilities/Cancellation.h"
#include "Utilities/FileWork.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class QSettings;

// The videos of one compression run and their states, the settings (kept
// in the user defaults) and the phase of the sheet that shows them. Files
// are compressed one after another on a queue of the model's own; each
// change of an item is reported alone, so a report never costs O(items).
// One model serves one run. Main thread only.
class VideoCompressModel : public QObject {
    Q_OBJECT
public:
    using ItemStatus = VideoCompressor::ItemStatus;
    using Settings = VideoCompressor::Settings;
    enum class Phase { configure, running, finished };

    struct Item {
        QString path;
        ItemStatus status;
    };

    // What compresses one file: VideoCompressor::compress in the
    // application; tests give a stand-in.
    using Compress = std::function<VideoCompressor::Outcome(const QString& path, const Settings&,
                                                            const VideoCompressor::Progress&,
                                                            const CancellationToken&)>;

    VideoCompressModel(const QStringList& paths, QSettings& defaults, QObject* parent = nullptr,
                       Compress compress = VideoCompressor::compress);
    // Cancels the run; the file being compressed is waited for.
    ~VideoCompressModel() override;

    const Settings& settings() const { return m_settings; }
    // Saves all three keys at once.
    void setSettings(const Settings& settings);
    static Settings loadSettings(const QSettings& defaults);
    static void saveSettings(QSettings& defaults, const Settings& settings);

    const QList<Item>& items() const { return m_items; }
    Phase phase() const { return m_phase; }

    int supportedCount() const { return int(m_items.size()) - count(ItemStatus::unsupported); }
    int unsupportedCount() const { return count(ItemStatus::unsupported); }
    int completedCount() const
    {
        return count(ItemStatus::done) + count(ItemStatus::failed) + count(ItemStatus::cancelled);
    }
    int cancelledCount() const { return count(ItemStatus::cancelled); }
    // Items done and failed, in list order (a pass over the list: the
    // finished view asks once).
    QList<Item> succeeded() const;
    QList<Item> failed() const;
    QList<ItemStatus> statuses() const;

    struct Current {
        QString name;
        double progress = 0;
    };
    // The running item's file name and fraction, absent between files.
    std::optional<Current> current() const;

    // Begins the run; nothing when not configuring or nothing is supported.
    void start();
    // The stop request: the running file ends cancelled, the rest are not
    // started. Returns at once.
    void cancel();
    bool isCancelRequested() const { return m_cancel.isCancelled(); }

    // Called once when a run has ended (also after a stop).
    std::function<void()> onFinished;

Q_SIGNALS:
    void itemChanged(int index);
    void phaseChanged();
    void settingsChanged();

private:
    int count(ItemStatus::Kind kind) const { return m_counts[size_t(kind)]; }
    void setStatus(int index, const ItemStatus& status);
    void runFrom(int index);
    void report(int index, double fraction);

    QSettings& m_defaults;
    Compress m_compress;
    Settings m_settings;
    Settings m_runSettings;
    QList<Item> m_items;
    std::array<int, 6> m_counts{};
    Phase m_phase = Phase::configure;
    CancellationToken m_cancel;
    int m_running = -1;
    // Last: destroyed first, so the running file ends before the rest goes.
    FileWork m_work;
};
