/*
 * Passes GIO's mount-added and mount-removed signals on as mountsChanged(), and copies the current
 * mounts into VolumeMount values on request. The object holds a reference to the monitor from
 * construction to destruction. mounts() asks the monitor afresh at each call and keeps nothing.
 */
#include "Platform/VolumeMonitor.h"

#include <gio/gio.h>

namespace {

void onMountEvent(GVolumeMonitor*, GMount*, gpointer self)
{
    static_cast<VolumeMonitor*>(self)->notifyChanged();
}

} // namespace

VolumeMonitor::VolumeMonitor(QObject* parent)
    : VolumeSource(parent)
{
    GVolumeMonitor* monitor = g_volume_monitor_get();
    m_monitor = monitor;
    g_signal_connect(monitor, "mount-added", G_CALLBACK(onMountEvent), this);
    g_signal_connect(monitor, "mount-removed", G_CALLBACK(onMountEvent), this);
}

VolumeMonitor::~VolumeMonitor()
{
    auto* monitor = static_cast<GVolumeMonitor*>(m_monitor);
    // The handlers carry a bare pointer to this object and the shared monitor may outlive it, so
    // they must go first.
    g_signal_handlers_disconnect_by_data(monitor, this);
    g_object_unref(monitor);
}

QList<VolumeMount> VolumeMonitor::mounts() const
{
    QList<VolumeMount> out;
    GList* list = g_volume_monitor_get_mounts(static_cast<GVolumeMonitor*>(m_monitor));
    for (GList* it = list; it; it = it->next) {
        auto* mount = static_cast<GMount*>(it->data);
        VolumeMount m;
        if (char* name = g_mount_get_name(mount)) {
            m.name = QString::fromUtf8(name);
            g_free(name);
        }
        if (GFile* root = g_mount_get_root(mount)) {
            // Without a local path m.path stays absent, not empty.
            if (char* path = g_file_get_path(root)) {
                m.path = QString::fromLocal8Bit(path);
                g_free(path);
            }
            g_object_unref(root);
        }
        m.shadowed = g_mount_is_shadowed(mount);
        m.canEject = g_mount_can_eject(mount);
        if (GDrive* drive = g_mount_get_drive(mount)) {
            m.removableDrive = g_drive_is_removable(drive);
            g_object_unref(drive);
        }
        out.append(m);
    }
    // Frees the list and the reference it holds on each mount.
    g_list_free_full(list, g_object_unref);
    return out;
}
