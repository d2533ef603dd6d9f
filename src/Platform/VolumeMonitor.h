#pragma once

#include "Platform/VolumeSource.h"

// The desktop's mounts through GIO's volume monitor. Made and used on the
// main thread: GIO delivers its signals there through Qt's GLib event
// dispatcher.
class VolumeMonitor : public VolumeSource {
    Q_OBJECT
public:
    explicit VolumeMonitor(QObject* parent = nullptr);
    ~VolumeMonitor() override;

    QList<VolumeMount> mounts() const override;

    // Called by GIO's mount signals.
    void notifyChanged() { Q_EMIT mountsChanged(); }

private:
    void* m_monitor = nullptr; // GVolumeMonitor*
};
