/*
 * Checks whether a file system counts as local, which type a device is mounted as, and which mount
 * point holds a path. The tables are written out here, so the answers do not depend on the
 * machine, except for the lookup of the running system's root.
 */
#include "Platform/MountPoints.h"
#include "Platform/VolumeInfo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

TEST(VolumeInfoTest, WhichFileSystemsAreLocal)
{
    // FUSE file systems share one magic number, so the type name has to decide: fuseblk is local
    // and fuse.sshfs is not. With that magic and no type, the answer is not local.
    const struct {
        const char* type;
        unsigned long magic;
        bool local;
    } cases[] = {
        {"ext4", 0xEF53UL, true},
        {"btrfs", 0x9123683EUL, true},
        {"vfat", 0x4D44UL, true},
        {"fuseblk", VolumeInfo::kFuseMagic, true}, // NTFS or exFAT disk
        {"fuse.ntfs-3g", VolumeInfo::kFuseMagic, true},
        {"fuse.exfat", VolumeInfo::kFuseMagic, true},
        {"fuse.sshfs", VolumeInfo::kFuseMagic, false},
        {"fuse.rclone", VolumeInfo::kFuseMagic, false},
        {"fuse.gvfsd-fuse", VolumeInfo::kFuseMagic, false},
        {"", VolumeInfo::kFuseMagic, false}, // mount table unreadable
        {"nfs", 0x6969UL, false},
        {"nfs4", 0x6969UL, false},
        {"cifs", 0xFF534D42UL, false},
        {"smb3", 0xFE534D42UL, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VolumeInfo::isLocalFileSystem(c.magic, QString::fromLatin1(c.type)), c.local) << c.type;
}

TEST(VolumeInfoTest, MountTypeIsFoundByDevice)
{
    // The third field is the device as major:minor, and the type follows the lone dash. Between
    // them stand one, one, two and no optional fields, so a fixed column would miss the type: 8:17
    // has to give fuseblk.
    const QByteArray table =
        "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
        "40 22 8:17 / /media/u/STICK rw,nosuid shared:20 - fuseblk /dev/sdb1 rw,user_id=0\n"
        "41 22 0:52 / /home/u/remote rw,nosuid shared:21 master:3 - fuse.sshfs host:/srv rw\n"
        "42 22 0:53 / /home/u/my\\040drive rw - fuse.rclone drive: rw\n";
    EXPECT_EQ(MountPoints::typeIn(table, makedev(8, 2)), QStringLiteral("ext4"));
    EXPECT_EQ(MountPoints::typeIn(table, makedev(8, 17)), QStringLiteral("fuseblk"));
    EXPECT_EQ(MountPoints::typeIn(table, makedev(0, 52)), QStringLiteral("fuse.sshfs")); // optional fields vary
    EXPECT_EQ(MountPoints::typeIn(table, makedev(0, 53)), QStringLiteral("fuse.rclone"));
    EXPECT_EQ(MountPoints::typeIn(table, makedev(0, 99)), std::nullopt);

    // The running system's root is in its own table.
    struct stat st;
    ASSERT_EQ(::stat("/", &st), 0);
    EXPECT_TRUE(MountPoints::typeOf(st.st_dev).has_value());
}

// The volume a dead mount's folder is on is told by its path alone: the
// longest mount point that is the path or one of its folders.
TEST(VolumeInfoTest, MountPointHoldingAPathIsToldByItsText)
{
    // Matches end at a folder boundary: /home/u/remote2/x begins with the text /home/u/remote but
    // belongs to /home, and /mnt/ab falls back to the root. A relative or empty path has no
    // holder.
    const QStringList points = {"/", "/home", "/home/u/remote", "/media/u/My Card", "/mnt/a"};
    const struct {
        const char* path;
        const char* holder;
    } cases[] = {
        {"/home/u/remote/clips", "/home/u/remote"},
        {"/home/u/remote", "/home/u/remote"},
        {"/home/u/remote2/x", "/home"},
        {"/media/u/My Card/DCIM", "/media/u/My Card"},
        {"/mnt/ab", "/"},
        {"/mnt/a/", "/mnt/a"},
        {"/etc", "/"},
        {"relative/path", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MountPoints::holding(points, QString::fromUtf8(c.path)), QString::fromUtf8(c.holder)) << c.path;
}
