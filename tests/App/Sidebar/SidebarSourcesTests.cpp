/*
 * Checks how the sidebar's top-level rows are made: the user's standard folders, cloud folders in
 * the home folder, and mounted volumes. `places`, `cloudPlaces` and `volumes` work on lists passed
 * to them, so their rules are tested with invented paths. `load` gathers the real input and fills
 * all three lists, so its test builds a temporary home with folders, links and a settings file.
 */
#include "App/Sidebar/SidebarSources.h"

#include "TempHome.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace SidebarSources;

namespace {

QStringList paths(const QList<SidebarRoot>& roots)
{
    QStringList out;
    for (const SidebarRoot& r : roots)
        out << r.path;
    return out;
}

QStringList names(const QList<SidebarRoot>& roots)
{
    QStringList out;
    for (const SidebarRoot& r : roots)
        out << r.name;
    return out;
}

} // namespace

TEST(SidebarSources, PlacesLeaveOutMissingDisabledAndNonFolders)
{
    // Home isn't in the set of known folders, yet it is expected first: it is taken without asking
    // `isFolder`. Movies is in the set but isn't named in `given`, so it must not appear.
    const QString home = QStringLiteral("/home/u");
    const QSet<QString> folders{QStringLiteral("/home/u/Desktop"), QStringLiteral("/home/u/Pictures"),
                                QStringLiteral("/home/u/Movies")};
    auto isFolder = [&](const QString& p) { return folders.contains(p); };
    const StandardFolders given{QStringLiteral("/home/u/Desktop"),
                                QStringLiteral("/home/u/"),            // disabled: home itself
                                QString(),                             // empty
                                QStringLiteral("/home/u/Pictures"),
                                QStringLiteral("/home/u/Videos")};     // named but not a folder
    const QList<SidebarRoot> got = places(home, given, isFolder);
    EXPECT_EQ(paths(got), (QStringList{home, QStringLiteral("/home/u/Desktop"), QStringLiteral("/home/u/Pictures")}));
    // Names follow the position in `given`, not the folder's own name: the first slot is shown as
    // 桌面 and the fourth as 图片.
    EXPECT_EQ(names(got), (QStringList{QStringLiteral("主目录"), QStringLiteral("桌面"), QStringLiteral("图片")}));
    EXPECT_EQ(got[0].symbol, QStringLiteral("house.fill"));
    EXPECT_EQ(got[2].tint, LumvexTheme::Token::systemOrange);

    // Nothing at all named: home alone, never left out.
    EXPECT_EQ(paths(places(home, StandardFolders{}, isFolder)), QStringList{home});
}

TEST(SidebarSources, CloudDisplayNames)
{
    // The name is split at its first hyphen, so "Yandex.Disk-a-b" keeps "a-b" as its second part.
    // That part is cut at an "@", and when nothing is left of it the provider's name stands alone,
    // as with "Nextcloud-@host".
    const struct {
        const char* folder;
        const char* shown;
    } cases[] = {
        {"GoogleDrive-Ann", "Google Drive - Ann"},
        {"OneDrive-Personal", "OneDrive - Personal"},
        {"Dropbox-", "Dropbox"},
        {"Box-", "Box"},
        {"Foo", "Foo"},
        {"GoogleDrive-ann@example.com", "Google Drive - ann"},
        {"Nextcloud-@host", "Nextcloud"},
        {"Yandex.Disk-a-b", "Yandex.Disk - a-b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cloudDisplayName(QString::fromUtf8(c.folder)), QString::fromUtf8(c.shown)) << c.folder;
}

TEST(SidebarSources, CloudPlacesAreProviderFoldersInCodePointOrder)
{
    // Five of the ten entries stay. The provider must match the whole text before the hyphen, so
    // Dropboxer isn't taken for Dropbox. Only a number in the closing brackets marks a duplicate.
    const QList<HomeEntry> entries{
        {QStringLiteral("OneDrive-Personal (2)"), true}, // a numbered duplicate
        {QStringLiteral("OneDrive-Personal"), true},
        {QStringLiteral("Dropbox-b"), true},
        {QStringLiteral("Dropbox-B"), true},
        {QStringLiteral("Dropbox"), false},               // a file or a dangling link
        {QStringLiteral("Dropboxer"), true},              // not a provider's name
        {QStringLiteral("Documents"), true},
        {QStringLiteral(".Nextcloud"), true},             // hidden
        {QStringLiteral("Nextcloud-Team (old)"), true},   // no digit: kept
        {QStringLiteral("GoogleDrive-ann@example.com"), true},
    };
    const QList<SidebarRoot> got = cloudPlaces(QStringLiteral("/home/u"), entries);
    // Code point order puts "B" (0x42) before "b" (0x62), whatever the user's language.
    EXPECT_EQ(names(got), (QStringList{QStringLiteral("Dropbox - B"), QStringLiteral("Dropbox - b"),
                                       QStringLiteral("Google Drive - ann"), QStringLiteral("Nextcloud - Team (old)"),
                                       QStringLiteral("OneDrive - Personal")}));
    // The path keeps the folder's real name; only the shown name is rewritten.
    EXPECT_EQ(got[0].path, QStringLiteral("/home/u/Dropbox-B"));
    EXPECT_EQ(got[0].symbol, QStringLiteral("cloud.fill"));
    EXPECT_EQ(got[0].tint, LumvexTheme::Token::systemCyan);
}

TEST(SidebarSources, VolumesPutTheRootFirstAndSkipWhatIsNotAPlace)
{
    // Three mounts are dropped for what they are: the one with its first flag set, the one without
    // a path and the second "/". Sync is dropped because its path is in the list of cloud places,
    // where it already has a row.
    QList<VolumeMount> mounts{
        {QStringLiteral("Shadowed"), QStringLiteral("/media/u/S"), true, false, false},
        {QStringLiteral("Network"), std::nullopt, false, false, false},
        {QStringLiteral("Root again"), QStringLiteral("/"), false, false, false},
        {QStringLiteral("Stick"), QStringLiteral("/srv/stick"), false, true, false},
        {QStringLiteral("Card"), QStringLiteral("/srv/card"), false, false, true},
        {QString(), QStringLiteral("/media/u/DISK"), false, false, false},
        {QStringLiteral("Data"), QStringLiteral("/data"), false, false, false},
        {QStringLiteral("Sync"), QStringLiteral("/home/u/Dropbox"), false, false, false},
    };
    // The root row isn't taken from the mounts: it is put first under the name given in the last
    // argument, and the others keep their order.
    const QList<SidebarRoot> got = volumes(mounts, {QStringLiteral("/media/u")}, {QStringLiteral("/home/u/Dropbox")},
                                           QStringLiteral("system"));
    EXPECT_EQ(paths(got), (QStringList{QStringLiteral("/"), QStringLiteral("/srv/stick"), QStringLiteral("/srv/card"),
                                       QStringLiteral("/media/u/DISK"), QStringLiteral("/data")}));
    // The mount without a name is shown by the last part of its path, DISK.
    EXPECT_EQ(names(got), (QStringList{QStringLiteral("system"), QStringLiteral("Stick"), QStringLiteral("Card"),
                                       QStringLiteral("DISK"), QStringLiteral("Data")}));
    // Either of the last two flags gives the external icon, and so does a path below /media/u,
    // which is why DISK has it with no flag set. /data matches none of these and is internal.
    const QStringList symbols{got[0].symbol, got[1].symbol, got[2].symbol, got[3].symbol, got[4].symbol};
    EXPECT_EQ(symbols, (QStringList{QStringLiteral("internaldrive.fill"), QStringLiteral("externaldrive.fill"),
                                    QStringLiteral("externaldrive.fill"), QStringLiteral("externaldrive.fill"),
                                    QStringLiteral("internaldrive.fill")}));
    // Without mounts the root row is still there, and without a name for it the path is shown.
    EXPECT_EQ(names(volumes({}, {}, {}, QString())), QStringList{QStringLiteral("/")});
}

TEST(SidebarSources, LoadReadsTheUsersFoldersAndHome)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString home = root.filePath(QStringLiteral("home"));
    TempHome tempHome(home);
    // Kept so that the variable can be put back for the tests that run later in this process.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    // Only two lines name a usable folder: "$HOME/" is home itself, and Gone is never created.
    TestSupport::writeFile(home + QStringLiteral("/.config/user-dirs.dirs"),
                           "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n"
                           "XDG_DOWNLOAD_DIR=\"$HOME/\"\n"
                           "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n"
                           "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
    QDir().mkpath(home + QStringLiteral("/桌面"));
    QDir().mkpath(home + QStringLiteral("/Pictures"));
    QDir().mkpath(home + QStringLiteral("/Dropbox"));
    QDir().mkpath(root.filePath(QStringLiteral("elsewhere/od")));
    // A link to a real folder counts as a cloud place. The link below, whose target doesn't exist,
    // and the plain file GoogleDrive must both be left out.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("elsewhere/od")), home + QStringLiteral("/OneDrive-Work")));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("missing")), home + QStringLiteral("/Nextcloud")));
    TestSupport::writeFile(home + QStringLiteral("/GoogleDrive"));

    const Lists lists = load({{QStringLiteral("Stick"), QStringLiteral("/srv/stick"), false, true, false}});
    // Put back before the results are checked, so the ASSERT on the volumes can't return with the
    // variable still changed. A null value means it wasn't set before, so it is removed and not
    // set to an empty text.
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);

    EXPECT_EQ(paths(lists.places),
              (QStringList{home, home + QStringLiteral("/桌面"), home + QStringLiteral("/Pictures")}));
    EXPECT_EQ(names(lists.cloudPlaces), (QStringList{QStringLiteral("Dropbox"), QStringLiteral("OneDrive - Work")}));
    // One mount gives two rows, as the root row is added in front.
    ASSERT_EQ(lists.volumes.size(), 2);
    EXPECT_EQ(lists.volumes[0].path, QStringLiteral("/"));
    EXPECT_EQ(lists.volumes[1].name, QStringLiteral("Stick"));
}
