/*
 * Builds the sidebar's root entries for library places, cloud folders and volumes, and the names
 * that titles use for the same folders. The list builders work on values handed to them, while
 * load() reads the system and passes the results on. Cloud folders are worked out before volumes,
 * because a mount at a cloud folder's path must not be listed a second time. Paths are compared
 * after cleaning, so a trailing slash makes no difference, but links are not resolved for the
 * comparison.
 */
#include "App/Sidebar/SidebarSources.h"

#include "Platform/RemovableMedia.h"
#include "Utilities/DisplayName.h"
#include "Utilities/Localization.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>

namespace SidebarSources {

namespace {

using Token = LumvexTheme::Token;

// Strictly inside: a folder is not under itself. The character after the prefix must be a slash,
// so "/media/anna" is not under "/media/ann". The path is expected to be clean already.
bool isUnder(const QString& path, const QString& folder)
{
    const QString f = QDir::cleanPath(folder);
    // The root already ends in the slash that the general test looks for after the prefix, so
    // "/usr" would fail it.
    if (f == QLatin1String("/"))
        return path != f;
    return path.startsWith(f) && path.size() > f.size() && path.at(f.size()) == QLatin1Char('/');
}

// Case-sensitive. "Dropbox" and "Dropbox-ann" match; "Dropbox2" and "Dropbox (2)" do not, since a
// longer name must go on with "-".
bool namesProvider(const QString& name)
{
    for (const QString& provider : cloudProviders) {
        if (name == provider)
            return true;
        if (name.startsWith(provider) && name.size() > provider.size() && name.at(provider.size()) == QLatin1Char('-'))
            return true;
    }
    return false;
}

} // namespace

namespace {

// One row of the table below, whose index is also the index into StandardFolders: reordering one
// without the other would give folders the wrong title and icon.
struct Place {
    const char* title;
    const char* symbol;
    LumvexTheme::Token tint;
};
// Desktop, Download, Documents, Pictures, Movies: the order of StandardFolders.
const Place kPlaces[] = {
    {TEXT_NOOP("桌面"), "menubar.dock.rectangle", Token::systemTeal},
    {TEXT_NOOP("下载"), "arrow.down.circle.fill", Token::systemGreen},
    {TEXT_NOOP("文稿"), "doc.text.fill", Token::systemBlue},
    {"sidebar.pictures", "photo.fill", Token::systemOrange},
    {TEXT_NOOP("影片"), "film.fill", Token::systemPurple},
};

QString placeTitle(size_t index)
{
    QString title = Localization::text(kPlaces[index].title);
    // Getting the key back unchanged means the lookup found no text for it, so the plain word is
    // looked up instead and the key does not reach the screen.
    if (title == QLatin1String("sidebar.pictures"))
        title = Localization::text("图片", "folder");
    return title;
}

} // namespace

QList<SidebarRoot> places(const QString& home, const StandardFolders& folders,
                          const std::function<bool(const QString&)>& isFolder)
{
    QList<SidebarRoot> out;
    out.append({Localization::text("主目录"), QStringLiteral("house.fill"), Token::systemBlue, home});
    const QString cleanHome = QDir::cleanPath(home);
    for (size_t i = 0; i < folders.size(); ++i) {
        const std::optional<QString>& folder = folders[i];
        // The order matters: the optional is tested before it is read, and isFolder comes last
        // because it may go to the disk, as the one from load() does.
        if (!folder || folder->isEmpty() || QDir::cleanPath(*folder) == cleanHome || !isFolder(*folder))
            continue;
        out.append({placeTitle(i), QString::fromLatin1(kPlaces[i].symbol), kPlaces[i].tint, *folder});
    }
    return out;
}

std::optional<QString> placeName(const QString& path, const QString& home, const StandardFolders& folders)
{
    if (path.isEmpty())
        return std::nullopt;
    const QString clean = QDir::cleanPath(path);
    // Home is tested before the standard folders, so one that points at home gets home's name, in
    // line with places() leaving it out.
    if (!home.isEmpty() && clean == QDir::cleanPath(home))
        return Localization::text("主目录");
    for (size_t i = 0; i < folders.size(); ++i) {
        if (folders[i] && !folders[i]->isEmpty() && QDir::cleanPath(*folders[i]) == clean)
            return placeTitle(i);
    }
    return std::nullopt;
}

StandardFolders standardFolders()
{
    auto first = [](QStandardPaths::StandardLocation location) -> std::optional<QString> {
        const QStringList paths = QStandardPaths::standardLocations(location);
        if (paths.isEmpty())
            return std::nullopt;
        return paths.first();
    };
    return {first(QStandardPaths::DesktopLocation), first(QStandardPaths::DownloadLocation),
            first(QStandardPaths::DocumentsLocation), first(QStandardPaths::PicturesLocation),
            first(QStandardPaths::MoviesLocation)};
}

QString displayName(const QString& path)
{
    // The desktop's folder list is read once per home: titles are redrawn
    // far more often than it changes.
    static QString cachedHome;
    static StandardFolders cachedFolders;
    const QString home = QDir::homePath();
    // Compared on each call, so a changed home path refreshes both values together.
    if (home != cachedHome) {
        cachedHome = home;
        cachedFolders = standardFolders();
    }
    return placeName(path, home, cachedFolders).value_or(DisplayName::of(path));
}

QString cloudDisplayName(const QString& folderName)
{
    const qsizetype dash = folderName.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return folderName;
    QString provider = folderName.left(dash);
    QString account = folderName.mid(dash + 1);
    const qsizetype at = account.indexOf(QLatin1Char('@'));
    if (at >= 0)
        account.truncate(at);
    if (provider == QLatin1String("GoogleDrive"))
        provider = QStringLiteral("Google Drive");
    return account.isEmpty() ? provider : provider + QStringLiteral(" - ") + account;
}

QList<SidebarRoot> cloudPlaces(const QString& home, const QList<HomeEntry>& entries)
{
    // Whitespace, then a closing bracketed part with a digit in it: "Dropbox-ann (2)" and
    // "Dropbox-ann (copy 2)" match, "Dropbox-ann (work)" does not. A bare "Dropbox (2)" has
    // already failed namesProvider().
    static const QRegularExpression numberedCopy(QStringLiteral("\\s\\([^()]*\\d[^()]*\\)$"));
    QList<HomeEntry> sorted;
    for (const HomeEntry& e : entries) {
        if (e.isFolder && !e.name.startsWith(QLatin1Char('.')) && namesProvider(e.name))
            sorted.append(e);
    }
    // Code-point order, not the locale's: "B-y" before "b-x".
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const HomeEntry& a, const HomeEntry& b) { return QString::compare(a.name, b.name) < 0; });
    QList<SidebarRoot> out;
    const QString base = QDir::cleanPath(home);
    for (const HomeEntry& e : sorted) {
        if (numberedCopy.match(e.name).hasMatch())
            continue;
        // A home of "/" already ends in a slash; adding another would give "//Dropbox", which
        // would not equal the cleaned mount path.
        const QString path = base == QLatin1String("/") ? base + e.name : base + QLatin1Char('/') + e.name;
        out.append({cloudDisplayName(e.name), QStringLiteral("cloud.fill"), Token::systemCyan, path});
    }
    return out;
}

QList<SidebarRoot> volumes(const QList<VolumeMount>& mounts, const QStringList& mediaRoots,
                           const QStringList& cloudFolders, const QString& rootName)
{
    QList<SidebarRoot> out;
    out.append({rootName.isEmpty() ? QStringLiteral("/") : rootName, QStringLiteral("internaldrive.fill"),
                Token::textSecondary, QStringLiteral("/")});
    // Seeding the list with the root and the cloud folders lets one test reject those and repeated
    // mount points alike. Of several mounts at one path, the first that passes the checks is kept.
    QStringList seen{QStringLiteral("/")};
    for (const QString& c : cloudFolders)
        seen.append(QDir::cleanPath(c));
    for (const VolumeMount& m : mounts) {
        if (m.shadowed || !m.path || m.path->isEmpty() || !QDir::isAbsolutePath(*m.path))
            continue;
        const QString path = QDir::cleanPath(*m.path);
        if (seen.contains(path))
            continue;
        seen.append(path);
        // Any one of the three signs is enough. The media roots cover a mount such as
        // "/media/ann/USB" when the monitor reports neither of the other two.
        const bool external = m.canEject || m.removableDrive
            || std::any_of(mediaRoots.cbegin(), mediaRoots.cend(), [&](const QString& r) { return isUnder(path, r); });
        QString name = m.name;
        // An unnamed mount is called after its mount point: "/mnt/backup" becomes "backup".
        if (name.isEmpty())
            name = QFileInfo(path).fileName();
        out.append({name, external ? QStringLiteral("externaldrive.fill") : QStringLiteral("internaldrive.fill"),
                    Token::textSecondary, path});
    }
    return out;
}

Lists load(const QList<VolumeMount>& mounts)
{
    const QString home = QDir::homePath();
    const StandardFolders standard = standardFolders();
    Lists lists;
    lists.places = places(home, standard, [](const QString& p) { return QFileInfo(p).isDir(); });

    QList<HomeEntry> entries;
    // QDir::System brings in dangling links as well; they are recorded as no folder and
    // cloudPlaces() drops them. Dot entries are not listed here, yet cloudPlaces() tests for them
    // itself, since its input can come from elsewhere.
    const QFileInfoList infos = QDir(home).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo& info : infos)
        entries.append({info.fileName(), info.isDir()}); // isDir follows links; a dangling one is false
    lists.cloudPlaces = cloudPlaces(home, entries);

    QStringList cloudFolders;
    for (const SidebarRoot& r : lists.cloudPlaces)
        cloudFolders.append(r.path);
    const QString rootName = QStorageInfo::root().name();
    lists.volumes = volumes(mounts, RemovableMedia::current().mediaRoots, cloudFolders, rootName);
    return lists;
}

} // namespace SidebarSources
