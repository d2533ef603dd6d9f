/*
 * Checks folder listing against real temporary directories: the order of names, the split between
 * files and subfolders, links, unreadable places, names that are not valid text, cancellation and
 * the rules for extensions. A test builds its own tree, lists it, and compares file names or last
 * path parts through two small helpers. The cache of subfolder listings is driven by a clock that
 * the test sets by hand, so no test has to wait for time to pass.
 */
#include "Services/FolderScanner.h"
#include "Models/FolderChildrenCache.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

QStringList names(const std::vector<ImageRecord>& records)
{
    QStringList out;
    for (const auto& r : records)
        out << r.filename;
    return out;
}

// Section -1 counts from the end, so "/tmp/x/Sub" gives "Sub".
QStringList baseNames(const QStringList& paths)
{
    QStringList out;
    for (const auto& p : paths)
        out << p.section(QLatin1Char('/'), -1);
    return out;
}

} // namespace

TEST(FolderScanner, ListsFilesInNameOrderAndSubfoldersApart)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // Plain byte order would fail here: it puts "Img10.jpg" and "PHOTO.JPG" before "a.png".
    for (const char* n : {"b.jpg", "a.png", "Img10.jpg", "img2.jpg", ".hidden.jpg", "PHOTO.JPG", "README"})
        writeFile(root + QLatin1Char('/') + QLatin1String(n));
    QDir(root).mkdir(QStringLiteral("Sub"));
    QDir(root).mkdir(QStringLiteral("sub10"));
    QDir(root).mkdir(QStringLiteral("sub9"));
    QDir(root).mkdir(QStringLiteral(".git"));

    const auto records = FolderScanner::scanFiles(root);
    EXPECT_EQ(names(records), (QStringList{"a.png", "b.jpg", "img2.jpg", "Img10.jpg", "PHOTO.JPG", "README"}));
    // Digits compare as numbers, so sub9 comes before sub10. The hidden .git is left out, as
    // .hidden.jpg is above.
    EXPECT_EQ(baseNames(FolderScanner::subfolders(root)), (QStringList{"Sub", "sub9", "sub10"}));

    // One scan time for all; files have their own modification times.
    for (const auto& r : records) {
        EXPECT_EQ(r.lastScannedAt, records.front().lastScannedAt);
        EXPECT_EQ(r.path, root + QLatin1Char('/') + r.filename);
        EXPECT_FALSE(r.width);
        // Holds because writeFile without a second argument leaves one byte; other default content
        // would break this check.
        EXPECT_EQ(r.fileSize, 1);
    }
    // Index 4 is PHOTO.JPG, so the format is the extension in lower case. Index 5 is README, which
    // has none; QString treats null and empty as equal, so either passes.
    EXPECT_EQ(records[4].format, QStringLiteral("jpg"));
    EXPECT_EQ(records[5].format, QString());
}

TEST(FolderScanner, UnreadableOrMissingFolderGivesEmptyLists)
{
    EXPECT_TRUE(FolderScanner::scanFiles(QStringLiteral("/nonexistent/folder")).empty());
    EXPECT_TRUE(FolderScanner::subfolders(QStringLiteral("/nonexistent/folder")).isEmpty());

    QTemporaryDir dir;
    writeFile(dir.path() + QStringLiteral("/file.jpg"));
    EXPECT_TRUE(FolderScanner::scanFiles(dir.path() + QStringLiteral("/file.jpg")).empty());

    // Root reads a folder whatever its mode bits say, and a.jpg would then be listed, so the rest
    // makes sense only where permissions bind.
    ASSERT_TRUE(TestSupport::permissionsBind());
    const QString locked = dir.path() + QStringLiteral("/locked");
    // Nothing else creates the folder "locked", so this relies on writeFile making missing
    // parents.
    writeFile(locked + QStringLiteral("/a.jpg"));
    chmod(QFile::encodeName(locked).constData(), 0);
    EXPECT_TRUE(FolderScanner::scanFiles(locked).empty());
    // The mode has to be restored before dir is destroyed, because QTemporaryDir cannot empty a
    // folder it may not read.
    chmod(QFile::encodeName(locked).constData(), 0755);
}

TEST(FolderScanner, SymbolicLinksAreNotFollowed)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QDir(root).mkdir(QStringLiteral("real"));
    ASSERT_EQ(symlink((root + QStringLiteral("/real")).toUtf8().constData(),
                      (root + QStringLiteral("/link")).toUtf8().constData()), 0);
    // A link to a folder is not a subfolder (no loops through links).
    EXPECT_EQ(baseNames(FolderScanner::subfolders(root)), QStringList{"real"});
    // The link itself is still listed, as a file entry, even though its target is a folder.
    EXPECT_EQ(names(FolderScanner::scanFiles(root)), QStringList{"link"});
}

TEST(FolderScanner, RecordForMatchesScan)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/x.HEIC");
    writeFile(file, QByteArray(1234, 'a'));
    // 1000.25 is exact in binary, so the comparison below shows whether the fraction of a second
    // survives.
    setModificationTime(file, 1000.25);
    const auto scanned = FolderScanner::scanFiles(dir.path());
    ASSERT_EQ(scanned.size(), 1u);
    auto single = FolderScanner::recordFor(file);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->format, QStringLiteral("heic"));
    EXPECT_EQ(single->fileSize, 1234);
    EXPECT_DOUBLE_EQ(single->modifiedAt, 1000.25);
    // The two records come from separate calls with their own scan times. This field is made equal
    // so that the comparison of whole records tests the others.
    single->lastScannedAt = scanned[0].lastScannedAt;
    EXPECT_EQ(*single, scanned[0]);

    QFile::remove(file);
    EXPECT_FALSE(FolderScanner::recordFor(file));
}

TEST(FolderScanner, ExtensionRules)
{
    struct Case { const char* ext; bool image; } cases[] = {
        {"jpg", true}, {"cr3", true}, {"pef", true}, {"", false},
        {"JPG", true},  // decided by the MIME database, not the set
        {"svg", true}, {"xcf", true}, {"txt", false}, {"mp4", false}, {"zip", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FolderScanner::isImageExtension(QString::fromLatin1(c.ext)), c.image) << c.ext;
    // Adding or dropping an extension in either set fails here until the count is changed too.
    EXPECT_EQ(FolderScanner::supportedExtensions().size(), 21);
    EXPECT_EQ(FolderScanner::videoExtensions().size(), 9);
    EXPECT_TRUE(FolderScanner::isVideoExtension(QStringLiteral("m2ts")));
    // The video check is case-sensitive, unlike the image check, which accepts "JPG". Callers have
    // to pass the extension in lower case.
    EXPECT_FALSE(FolderScanner::isVideoExtension(QStringLiteral("MP4")));
}

TEST(FolderChildrenCache, ReusesListingForFiveSecondsOfMonotonicTime)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    double now = 100;
    // The lambda captures now by reference, so assigning to now moves the cache's clock.
    FolderChildrenCache cache([&] { return now; });

    // No subfolders gives an empty optional, not an empty list, and that answer is cached as well:
    // at 104.9 it is 4.9 seconds old and hides the two new folders.
    EXPECT_FALSE(cache.children(root)); // no subfolders
    QDir(root).mkdir(QStringLiteral("B"));
    QDir(root).mkdir(QStringLiteral("a"));
    now = 104.9;
    EXPECT_FALSE(cache.children(root)); // still the cached answer
    // An age of exactly 5 seconds already counts as expired, so the folder is listed again.
    now = 105.0;
    auto kids = cache.children(root);
    ASSERT_TRUE(kids);
    ASSERT_EQ(kids->size(), 2);
    EXPECT_EQ((*kids)[0].path, root + QStringLiteral("/a"));
    EXPECT_EQ((*kids)[1].path, root + QStringLiteral("/B"));

    EXPECT_FALSE(cache.children(QStringLiteral("/nonexistent/folder")));
}

TEST(FolderScanner, OneListingGivesBothLists)
{
    QTemporaryDir dir;
    writeFile(dir.path() + QStringLiteral("/b.jpg"));
    writeFile(dir.path() + QStringLiteral("/a.jpg"));
    QDir(dir.path()).mkdir(QStringLiteral("Z"));
    QDir(dir.path()).mkdir(QStringLiteral("y"));
    const auto contents = FolderScanner::scanFolder(dir.path());
    EXPECT_EQ(names(contents.files), (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_EQ(contents.subfolders, FolderScanner::subfolders(dir.path()));
    EXPECT_EQ(baseNames(contents.subfolders), (QStringList{"y", "Z"}));
}

TEST(FolderScanner, NamesThatAreNotTextAreCountedNotListed)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // Declared after dir, so its destructor runs before that of QTemporaryDir.
    const TreeRemover remover{root};
    // Each file holds its own name, so a record that reaches another file shows.
    const QList<QByteArray> text = {"x\xef\xbf\xbd.png", "caf\xc3\xa9.png", "a.png[0]", "-rf.png", "100%.png", "b:c?.png"};
    // None of these is valid UTF-8. Decoding puts replacement characters in the name, so a path
    // built from the text would not lead back to the file.
    const QList<QByteArray> notText = {
        "caf\xe9.png",                          // Latin-1
        "x\xe9.png", "x\xe8.png", "x\xff.png", // all decode to the first name above
        "\xc0\xaf.png",                         // overlong "/"
        "\xed\xa0\x80.png",                     // a surrogate
    };
    for (const QByteArray& name : text + notText)
        writeFileNamed(root, name, name);
    QDir(root).mkdir(QStringLiteral("dir"));
    ASSERT_EQ(mkdir((root.toUtf8() + "/d\xe9").constData(), 0755), 0);

    const auto contents = FolderScanner::scanFolder(root);
    // Six file names plus the folder "d\xe9" make 7: files and folders share one count.
    EXPECT_EQ(contents.unlistableCount, notText.size() + 1);
    EXPECT_EQ(baseNames(contents.subfolders), QStringList{"dir"});
    ASSERT_EQ(contents.files.size(), size_t(text.size()));
    QSet<QByteArray> opened;
    for (const ImageRecord& r : contents.files) {
        const QByteArray bytes = readFile(r.path);
        EXPECT_EQ(bytes, r.filename.toUtf8()) << r.path.toStdString();
        opened.insert(bytes);
    }
    // Together with the size check above, equal sets mean that each file was reached exactly once;
    // two records opening the same file would leave the set too small.
    EXPECT_EQ(opened, QSet<QByteArray>(text.cbegin(), text.cend()));
}

TEST(FolderScanner, CancelledListingStopsWithinTheCheckInterval)
{
    QTemporaryDir dir;
    const int count = FolderScanner::kEntriesPerCancellationCheck * 3;
    for (int i = 0; i < count; ++i)
        writeFileNamed(dir.path(), QByteArray::number(i) + ".jpg");

    const auto whole = FolderScanner::scanFolder(dir.path());
    EXPECT_FALSE(whole.cancelled);
    EXPECT_EQ(whole.files.size(), size_t(count));

    CancellationToken token;
    // Cancelled before the listing starts, so the first check has to stop it, before a full
    // interval of entries is collected.
    token.cancel();
    const auto stopped = FolderScanner::scanFolder(dir.path(), token);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_LT(stopped.files.size(), size_t(FolderScanner::kEntriesPerCancellationCheck));
}
