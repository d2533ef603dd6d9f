#pragma once

#include "App/Sidebar/SidebarRow.h"
#include "Platform/VolumeSource.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

// The sidebar's three lists read from the system: library places, cloud sync
// folders and volumes. The rules are pure; load() gathers what they need from
// the file system and must run on a worker.
namespace SidebarSources {

struct Lists {
    QList<SidebarRoot> places;
    QList<SidebarRoot> cloudPlaces;
    QList<SidebarRoot> volumes;
    bool operator==(const Lists&) const = default;
};

// Desktop, Download, Documents, Pictures, Movies, in that order; absent or
// empty when the desktop names none.
using StandardFolders = std::array<std::optional<QString>, 5>;

// Home first, always; then each standard folder that is named, is not home
// itself (XDG's way of switching one off) and is a folder.
QList<SidebarRoot> places(const QString& home, const StandardFolders& folders,
                          const std::function<bool(const QString&)>& isFolder);

// The sidebar's name for `path` when it is home or one of `folders`.
std::optional<QString> placeName(const QString& path, const QString& home, const StandardFolders& folders);

// The desktop's standard folders of this home (reads the user's folder list).
StandardFolders standardFolders();

// How titles name a folder: the sidebar's name for home and the standard
// folders, else its display name ("/" for the root).
QString displayName(const QString& path);

// An entry of the home folder as the cloud rule sees it.
struct HomeEntry {
    QString name;
    bool isFolder = false; // symbolic links followed; a dangling one is not
};

// The sync clients' folders keep their provider's name, alone or followed by
// "-" and an account.
inline const QStringList cloudProviders{
    QStringLiteral("Dropbox"),     QStringLiteral("Nextcloud"),  QStringLiteral("ownCloud"),
    QStringLiteral("OneDrive"),    QStringLiteral("pCloudDrive"), QStringLiteral("Seafile"),
    QStringLiteral("Yandex.Disk"), QStringLiteral("GoogleDrive")};

// The visible folders of home named after a provider, in code-point order of
// their names, without duplicates numbered " (2)" and the like.
QList<SidebarRoot> cloudPlaces(const QString& home, const QList<HomeEntry>& entries);

// "GoogleDrive-ann@example.com" -> "Google Drive - ann".
QString cloudDisplayName(const QString& folderName);

// "/" first as the internal boot volume, named `rootName`; then every mount
// with a local path that is not shadowed, not "/" again and not one of the
// listed cloud folders, in the monitor's order. External when the monitor may
// eject it, its drive is removable, or it lies under a media root.
QList<SidebarRoot> volumes(const QList<VolumeMount>& mounts, const QStringList& mediaRoots,
                           const QStringList& cloudFolders, const QString& rootName);

// Reads the system: XDG folders, home's entries, media roots, the root's
// name. Blocking: call on a worker.
Lists load(const QList<VolumeMount>& mounts);

} // namespace SidebarSources
