#include "App/FolderWatcher.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

using namespace TestSupport;
using namespace std::chrono_literals;

TEST(FolderWatcher, ReportsEntriesComingAndGoingInTheAdoptedFolderOnly)
{
    QTemporaryDir root;
    const QString watched = root.filePath(QStringLiteral("watched"));
    const QString other = root.filePath(QStringLiteral("other"));
    QDir().mkpath(watched);
    QDir().mkpath(other);
    writeFile(watched + QStringLiteral("/old.jpg"));
    writeFile(other + QStringLiteral("/o.jpg"));

    FolderWatcher watcher;
    int changes = 0;
    watcher.adopt(FolderWatcher::open(watched), [&] { ++changes; });
    ASSERT_TRUE(watcher.isWatching());

    const struct {
        const char* what;
        std::function<void()> act;
        bool reported;
    } cases[] = {
        {"created", [&] { writeFile(watched + QStringLiteral("/new.jpg")); }, true},
        {"renamed", [&] { QFile::rename(watched + QStringLiteral("/new.jpg"), watched + QStringLiteral("/b.jpg")); }, true},
        {"removed", [&] { QFile::remove(watched + QStringLiteral("/b.jpg")); }, true},
        {"moved in", [&] { QFile::rename(other + QStringLiteral("/o.jpg"), watched + QStringLiteral("/o.jpg")); }, true},
        {"contents rewritten", [&] {
             QFile file(watched + QStringLiteral("/old.jpg"));
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("more");
         }, false},
        {"another folder", [&] { writeFile(other + QStringLiteral("/x.jpg")); }, false},
    };
    for (const auto& c : cases) {
        changes = 0;
        c.act();
        waitUntil([&] { return changes > 0; }, c.reported ? 2000ms : 150ms);
        EXPECT_EQ(changes > 0, c.reported) << c.what;
    }

    // Another handle replaces the first; a folder that cannot be watched
    // leaves nothing watched.
    watcher.adopt(FolderWatcher::open(other), [&] { ++changes; });
    changes = 0;
    writeFile(watched + QStringLiteral("/late.jpg"));
    waitUntil([&] { return changes > 0; }, 150ms);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(FolderWatcher::open(root.filePath(QStringLiteral("missing"))));
    watcher.adopt(nullptr, [&] { ++changes; });
    EXPECT_FALSE(watcher.isWatching());
    writeFile(other + QStringLiteral("/late.jpg"));
    waitUntil([&] { return changes > 0; }, 150ms);
    EXPECT_EQ(changes, 0);
}
