/*
 * Passes the running system's mounts through VolumeMonitor to SidebarSources::load and expects the
 * root first and only once, with a name for each volume; the environment is set before the monitor
 * exists because GIO reads it when choosing an implementation.
 */
#include "App/Sidebar/SidebarSources.h"
#include "Platform/VolumeMonitor.h"

#include <gtest/gtest.h>

TEST(VolumeMonitor, TheRealMonitorFeedsTheSourcesWithTheRootFirst)
{
    // The plain mount-table monitor: no D-Bus, no desktop daemons.
    qputenv("GIO_USE_VOLUME_MONITOR", "unix");
    qputenv("GIO_USE_VFS", "local");
    VolumeMonitor monitor;
    const QList<VolumeMount> mounts = monitor.mounts();
    const SidebarSources::Lists lists = SidebarSources::load(mounts);
    ASSERT_FALSE(lists.volumes.isEmpty());
    EXPECT_EQ(lists.volumes.first().path, QStringLiteral("/"));
    int roots = 0;
    for (const SidebarRoot& v : lists.volumes) {
        roots += v.path == QLatin1String("/");
        EXPECT_FALSE(v.name.isEmpty()) << v.path.toStdString();
    }
    EXPECT_EQ(roots, 1);
}
