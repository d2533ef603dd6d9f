#include "Services/MovedAlbumEntries.h"

#include "Database/DatabaseTestSupport.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DatabaseTestSupport;

namespace {

QByteArray md5(const QString& file)
{
    return QCryptographicHash::hash(TestSupport::readFile(file), QCryptographicHash::Md5);
}

} // namespace

// A transfer stopped midway: the album items of what it moved already point
// at the new places when the next item starts (a quit that cuts it off then
// loses nothing), those of what it did not move stay, and a copy changes no
// album item and leaves no temporary. An album item inside a moved folder
// follows it too.
TEST(MovedAlbumEntries, AlbumItemsFollowEachMovedItemAsItIsDone)
{
    struct Row {
        const char* name;
        bool move;
        bool folders; // each item is a folder holding the album's file
    };
    const Row rows[] = {{"move files", true, false}, {"move folders", true, true}, {"copy files", false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        TempDatabase t;
        const QString from = dir.filePath(QStringLiteral("from"));
        const QString to = dir.filePath(QStringLiteral("to"));
        QDir().mkpath(from);
        QDir().mkpath(to);
        QStringList sources;
        QStringList files; // what the album holds, before
        QStringList moved; // where each lands
        QMap<QString, QByteArray> sums;
        for (int i = 0; i < 4; ++i) {
            const QString name = QStringLiteral("p%1").arg(i) + (row.folders ? QString() : QStringLiteral(".jpg"));
            const QString source = from + QLatin1Char('/') + name;
            QString file = source;
            if (row.folders) {
                QDir().mkpath(source);
                file = source + QStringLiteral("/inner.jpg");
            }
            TestSupport::writeFile(file, "picture " + QByteArray::number(i));
            sources << source;
            files << file;
            moved << QString(file).replace(from, to);
            sums.insert(file, md5(file));
        }
        const qint64 album = *t.db->createAlbum(QStringLiteral("A")).id;
        std::vector<AlbumItem> items;
        for (const QString& file : files)
            items.push_back({album, file, std::nullopt, 1});
        t.db->insertAlbumItems(items);
        auto albumPaths = [&] {
            QStringList out;
            for (const AlbumItem& item : t.db->albumItems(album))
                out << item.path;
            out.sort();
            return out;
        };
        auto expected = [&](int followed) {
            QStringList out = moved.mid(0, followed) + files.mid(followed);
            out.sort();
            return out;
        };

        const auto plan = FileOperations::planTransfer(sources, to, row.move, {});
        ASSERT_EQ(plan.plan.size(), 4u);
        const CancellationToken token;
        MovedAlbumEntries albums(t.db.get());
        QStringList seenAtThird;
        const auto result = FileOperations::executeTransfer(
            plan.plan, row.move, std::nullopt, token,
            [&](const FileOperations::TransferProgress& p) {
                // The third item starts: stopped after it.
                if (p.itemIndex == 2 && seenAtThird.isEmpty()) {
                    seenAtThird = albumPaths();
                    token.cancel();
                }
            },
            [&](const FileOperations::TransferredItem& item) { albums.follow(item); });

        EXPECT_TRUE(result.cancelled);
        // A rename ends at once; a copy under way is abandoned by the stop.
        const int done = row.move ? 3 : 2;
        ASSERT_EQ(int(result.done.size()), done);
        EXPECT_EQ(seenAtThird, expected(row.move ? 2 : 0));
        EXPECT_EQ(albumPaths(), expected(row.move ? done : 0));
        for (int i = 0; i < 4; ++i) {
            const bool there = i < done;
            EXPECT_EQ(TestSupport::entryExists(moved[i]), there) << i;
            EXPECT_EQ(TestSupport::entryExists(files[i]), !(row.move && there)) << i;
            EXPECT_EQ(md5(there ? moved[i] : files[i]), sums.value(files[i])) << i;
        }
        EXPECT_EQ(QDir(to).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), done);
    }
}
