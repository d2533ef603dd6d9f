/*
 * Checks how a path is matched to the volume holding it, and when that volume counts as offline.
 * Both tests hand in their own Roots, media roots first and mount points second, so the results
 * don't hang on what the machine has mounted; only the last check reads the real system.
 */
#include "Platform/RemovableMedia.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(RemovableMedia, VolumeOfAPath)
{
    const RemovableMedia::Roots roots{{"/media/u", "/run/media/u", "/mnt"}, {}};
    // A null volume means none is expected. A volume is the first folder below a root, so /mnt
    // itself has none, and /mnt2/x shares only leading letters with /mnt.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"/media/u/CARD/DCIM/1.jpg", "/media/u/CARD"},
        {"/run/media/u/Disk 2/a.jpg", "/run/media/u/Disk 2"},
        {"/mnt/backup/x", "/mnt/backup"},
        {"/mnt/backup", "/mnt/backup"},
        {"/mnt", nullptr},
        {"/mnt2/x", nullptr},
        {"/media/other/CARD/1.jpg", nullptr},
        {"/home/u/1.jpg", nullptr},
    };
    for (const auto& [path, volume] : cases) {
        const auto found = RemovableMedia::volumeOf(QString::fromUtf8(path), roots);
        EXPECT_EQ(found, volume ? std::optional<QString>(QString::fromUtf8(volume)) : std::nullopt) << path;
    }
}

TEST(RemovableMedia, OfflineWhenNotMounted)
{
    QTemporaryDir dir;
    const QString media = QDir::cleanPath(dir.path()) + QStringLiteral("/media/u");
    QDir().mkpath(media + QStringLiteral("/EmptyMountPoint"));
    TestSupport::writeFile(media + QStringLiteral("/PlainFolder/a.jpg"));
    QDir().mkpath(media + QStringLiteral("/Mounted"));
    // "/" is mounted too, yet must not make the volumes below it count as mounted.
    const RemovableMedia::Roots roots{{media}, {QStringLiteral("/"), media + QStringLiteral("/Mounted")}};

    EXPECT_TRUE(RemovableMedia::isOffline(media + QStringLiteral("/Gone/a.jpg"), roots));
    EXPECT_TRUE(RemovableMedia::isOffline(media + QStringLiteral("/EmptyMountPoint/a.jpg"), roots));
    // As empty as EmptyMountPoint, so only the mount list tells them apart; a.jpg itself is
    // missing, which doesn't make the volume offline.
    EXPECT_FALSE(RemovableMedia::isOffline(media + QStringLiteral("/Mounted/a.jpg"), roots));
    // A folder with contents is reachable even without a mount of its own.
    EXPECT_FALSE(RemovableMedia::isOffline(media + QStringLiteral("/PlainFolder/b.jpg"), roots));
    EXPECT_FALSE(RemovableMedia::isOffline(QStringLiteral("/home/u/a.jpg"), roots));
    EXPECT_FALSE(RemovableMedia::current().mediaRoots.isEmpty());
}
