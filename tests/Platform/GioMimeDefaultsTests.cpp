// Its own program: GLib reads the XDG folders once, so they point into a
// temporary folder before anything touches GLib.
#include "Platform/GioMimeDefaults.h"
#include "Services/DefaultViewer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>

namespace {

// Points at the QTemporaryDir in main, which outlives the test run. It is null until main sets it,
// so config() and applications() can't be used in static initialisers.
QTemporaryDir* g_root = nullptr;

QString config() { return g_root->filePath(QStringLiteral("config")); }
QString applications() { return g_root->filePath(QStringLiteral("data/applications")); }

// ASSERT_TRUE needs a void function and leaves only this one: after a failed open the calling test
// goes on with the old file. The QFile closes on return, so the bytes are written out before the
// caller asks GIO.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// GIO notices changed files through monitors on its own worker thread.
template <typename Check>
bool eventually(Check check)
{
    // Up to 200 tries 10 ms apart, about two seconds besides the time the checks take. The check
    // runs once more after it has succeeded, so it must bear repeating.
    for (int i = 0; i < 200 && !check(); ++i)
        QThread::msleep(10);
    return check();
}

// Exec names a program that exists because GIO drops an entry whose program it can't find.
void installEntry(const QString& id, const QString& name)
{
    writeFile(applications() + QLatin1Char('/') + id,
              "[Desktop Entry]\nType=Application\nName=" + name.toUtf8()
                  + "\nExec=/bin/true %F\nMimeType=image/jpeg;image/png;\n");
}

} // namespace

// Both tests share one folder and nothing is removed between them. This one must run first: the
// other leaves lumvex.desktop behind, and isInstalled() would then be true from the start.
TEST(GioMimeDefaults, SetsReadsBackAndSeesOutsideEdits)
{
    GioMimeDefaults gio;
    installEntry(QStringLiteral("other.desktop"), QStringLiteral("Other Viewer"));
    writeFile(config() + QStringLiteral("/mimeapps.list"), "[Default Applications]\nimage/jpeg=other.desktop\n");
    EXPECT_FALSE(gio.isInstalled());
    installEntry(QStringLiteral("lumvex.desktop"), QStringLiteral("Lumvex"));
    ASSERT_TRUE(eventually([&] { return gio.isInstalled(); }));
    EXPECT_EQ(gio.defaultFor(QStringLiteral("image/jpeg")), QStringLiteral("other.desktop"));
    EXPECT_EQ(gio.displayName(QStringLiteral("other.desktop")), QStringLiteral("Other Viewer"));

    EXPECT_FALSE(gio.refusalToChange());
    // A false result means the change went through, as the next two checks show; a true one would
    // carry a refusal.
    EXPECT_FALSE(gio.makeDefault(QStringLiteral("image/jpeg")));
    EXPECT_EQ(gio.defaultFor(QStringLiteral("image/jpeg")), QStringLiteral("lumvex.desktop"));
    EXPECT_TRUE(readFile(config() + QStringLiteral("/mimeapps.list")).contains("image/jpeg=lumvex.desktop"));

    // Changed back in the file manager meanwhile: seen.
    writeFile(config() + QStringLiteral("/mimeapps.list"), "[Default Applications]\nimage/jpeg=other.desktop\n");
    EXPECT_TRUE(eventually([&] { return gio.defaultFor(QStringLiteral("image/jpeg")) == QStringLiteral("other.desktop"); }));
}

TEST(GioMimeDefaults, ACorruptAssociationsFileStaysByteIdentical)
{
    GioMimeDefaults gio;
    installEntry(QStringLiteral("lumvex.desktop"), QStringLiteral("Lumvex"));
    ASSERT_TRUE(eventually([&] { return gio.isInstalled(); }));
    const QString list = config() + QStringLiteral("/mimeapps.list");
    // In turn: a group header without its closing bracket, text outside a group, and a well-formed
    // file that lacks the default applications group.
    for (const QByteArray& corrupt : {QByteArray("[Default Applications\nimage/png=x.desktop\n"),
                                      QByteArray("just some text\n"), QByteArray("[Other]\nkey=value\n")}) {
        writeFile(list, corrupt);
        EXPECT_EQ(DefaultViewer::makeDefault(gio, DefaultViewer::imageTypes(false)),
                  QStringLiteral("mimeapps.list 无法读取，未改动"));
        EXPECT_EQ(readFile(list), corrupt);
    }
}

int main(int argc, char** argv)
{
    // Declared before the application object, so the folder is removed after it.
    QTemporaryDir root;
    g_root = &root;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(root.filePath(QStringLiteral("none"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root.filePath(QStringLiteral("none"))));
    qputenv("XDG_CURRENT_DESKTOP", "");
    qputenv("GIO_USE_VFS", "local");
    QDir().mkpath(config());
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
