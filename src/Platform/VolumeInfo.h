#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

// What the file operations need to know about the volume an item lies on.
// A volume is identified by the st_dev of its items.
namespace VolumeInfo {

// Device of the item itself (a symbolic link is not followed); absent when
// the item cannot be read.
std::optional<dev_t> deviceOf(const QString& path);

// True only when both items can be read and lie on the same device.
bool sameDevice(const QString& a, const QString& b);

// The top folder of the mount that holds `path` (found by walking up while
// the device stays the same); absent when `path` cannot be read.
std::optional<QString> mountPointOf(const QString& path);

// False for network file systems (NFS, SMB/CIFS, AFS, Coda, 9P, Ceph, …) and
// for FUSE mounts other than local disks (sshfs, rclone, gvfsd-fuse, …);
// absent when the volume cannot be read.
std::optional<bool> isLocal(const QString& path);

// The decision of isLocal from the statfs magic and, for FUSE, the type the
// mount table gives ("fuseblk", "fuse.sshfs"; empty when unknown).
bool isLocalFileSystem(unsigned long magic, const QString& mountType);

constexpr unsigned long kFuseMagic = 0x65735546UL;

// A name for the volume the user can recognise: its label, else the last
// component of its mount point; absent when neither can be read.
std::optional<QString> displayName(const QString& path);

} // namespace VolumeInfo
