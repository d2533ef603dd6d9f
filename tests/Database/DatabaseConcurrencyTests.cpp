/*
 * Runs eight threads that write image and export records while the main thread creates, moves and
 * removes album entries, all on one DatabaseManager. Workers note exceptions and wrong ids in
 * shared counters and strings, which are read only after the threads are joined. The final row
 * counts then show that no write was lost or doubled.
 */
#include "Database/DatabaseTestSupport.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

using namespace DatabaseTestSupport;

TEST(DatabaseConcurrency, BackgroundImageWritesBesideMainThreadAlbumWork)
{
    TempDatabase t;
    constexpr int kThreads = 8;
    constexpr int kRecords = 150;
    std::atomic<int> failures{0};
    std::atomic<bool> done{false};
    // One slot for each thread, sized up front, so the workers write without a lock.
    std::vector<std::string> errors(kThreads);

    std::vector<std::thread> threads;
    for (int n = 0; n < kThreads; ++n) {
        // n is captured by value because the loop goes on changing it; the rest outlives the
        // threads, which are joined below.
        threads.emplace_back([&, n] {
            try {
                for (int i = 0; i < kRecords; ++i) {
                    ImageRecord r;
                    r.path = QStringLiteral("/t%1/%2.jpg").arg(n).arg(i);
                    r.filename = QStringLiteral("%1.jpg").arg(i);
                    r.format = QStringLiteral("jpg");
                    r.width = i;
                    const ImageRecord stored = t.db->upsert(r);
                    // A second write of the same path updates, never duplicates.
                    r.height = i;
                    if (t.db->upsert(r).recordID != stored.recordID)
                        ++failures;
                    if (i % 10 == 0) {
                        t.db->insertExportRecords({{r.path, r.path + QStringLiteral(".out")}}, QStringLiteral("crop"),
                                                  QStringLiteral("copy"), std::nullopt);
                    }
                }
            } catch (const std::exception& e) {
                // An exception leaving a thread's function would end the whole process, so it is
                // kept as text instead.
                errors[n] = e.what();
                ++failures;
            }
        });
    }

    // Album work on the main thread meanwhile.
    int rounds = 0;
    try {
        const qint64 album = *t.db->createAlbum(QStringLiteral("Main")).id;
        while (rounds < 200) {
            const QString path = QStringLiteral("/m/%1.jpg").arg(rounds);
            t.db->insertAlbumItems({{album, path, std::nullopt, double(rounds)}});
            t.db->updateAlbumPaths({{path, path + QStringLiteral(".moved")}});
            if (rounds % 3 == 0)
                t.db->removeFromAllAlbums({path + QStringLiteral(".moved")});
            t.db->fetchAlbums();
            ++rounds;
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    for (std::thread& thread : threads)
        thread.join();
    done = true;

    for (const std::string& e : errors)
        EXPECT_EQ(e, "");
    EXPECT_EQ(failures.load(), 0);
    // count(height) skips NULL, so it reaches 8 * 150 = 1200 only if each second write took
    // effect.
    const auto count = query(t.path, QStringLiteral("SELECT count(*) AS n, count(height) AS h FROM images"));
    EXPECT_EQ(count[0].value(QStringLiteral("n")).toInt(), kThreads * kRecords);
    EXPECT_EQ(count[0].value(QStringLiteral("h")).toInt(), kThreads * kRecords);
    EXPECT_EQ(query(t.path, QStringLiteral("SELECT count(*) AS n FROM export_records"))[0].value(QStringLiteral("n")).toInt(),
              kThreads * (kRecords / 10));
    // The first album of a new database has id 1. Rounds 0, 3, ..., 198 remove their entry again,
    // 67 of the 200.
    EXPECT_EQ(t.db->albumItems(1).size(), 200u - 67u);
}
