/*
 * Runs the batch processor on real picture files in a temporary folder and checks the outcome from
 * outside: the returned summary, the bytes and pixels on disk, and the folder listings. A test
 * writes its sources into the fixture's photos folder, fills in a BatchSettings, and passes
 * records of those files to the fixture's run(), which forwards to BatchProcessor::run. The two
 * tests about stopping call the processor directly, because they need to set the worker count and
 * the abort token. Races and interruptions are staged through the stage hook, which lets a test
 * act at a named point of the work on one image. Where folder modes are changed, they are put back
 * before the checks, so an early return from an ASSERT leaves nothing locked.
 */
#include "Services/BatchProcessor.h"

#include "Editing/EditFixtures.h"
#include "Editing/ImageEncoder.h"
#include "TempHome.h"
#include "Services/BatchFailureReason.h"
#include "TestSupport.h"
#include "Platform/PosixFile.h"
#include "Utilities/SystemErrorText.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <stop_token>
#include <thread>

namespace {

using namespace EditFixtures;
using F = BatchSettings::OutputFormat;
using M = BatchSettings::ResizeMode;

// Gives a test its own temporary tree with a home folder and a photos folder, plus helpers to fill
// and list it. The photos folder starts out empty, so comparing its full listing after a run shows
// exactly what the run added or removed.
class BatchProcessorTest : public ::testing::Test {
protected:
    // Must stay the first member: home and photos are initialised from its path, and members are
    // built in declaration order and destroyed in reverse.
    QTemporaryDir dir;
    TempHome home{dir.filePath(QStringLiteral("home"))};
    QString photos = dir.filePath(QStringLiteral("photos"));

    void SetUp() override { QDir().mkpath(photos); }

    QString path(const QString& name) const { return photos + QLatin1Char('/') + name; }

    // Sets the path and file name and leaves the other fields, width and height among them, at
    // their defaults. A test that depends on recorded dimensions has to fill them in itself.
    static ImageRecord record(const QString& p)
    {
        ImageRecord r;
        r.path = p;
        r.filename = QFileInfo(p).fileName();
        return r;
    }

    // Names are taken relative to the photos folder and are not checked for existence, so a test
    // can also hand over files that are damaged or closed.
    QList<ImageRecord> records(const QStringList& names) const
    {
        QList<ImageRecord> out;
        for (const QString& n : names)
            out << record(path(n));
        return out;
    }

    // Blocks until the batch is done, so the callback may capture the local arguments by
    // reference. Apart from the hook, the options keep their defaults, including the worker count.
    // When progress is given, each callback adds an entry such as "1 a.png"; with null the calls
    // are ignored.
    BatchSummary run(const QList<ImageRecord>& images, const BatchSettings& settings,
                     std::stop_token stop = {}, BatchProcessor::StageHook hook = {},
                     QStringList* progress = nullptr)
    {
        BatchProcessor::Options options;
        options.hook = std::move(hook);
        return BatchProcessor::run(
            images, settings,
            [&](qsizetype completed, const QString& name) {
                if (progress)
                    *progress << QString::number(completed) + QLatin1Char(' ') + name;
            },
            std::move(stop), options);
    }

    // Every entry of the folder, hidden ones too.
    QStringList entries(const QString& folder) const
    {
        // Sorting by name gives a fixed order, so the result can be compared with a literal list.
        // Hidden entries matter because a leftover temporary file with a leading dot would
        // otherwise go unnoticed.
        QStringList out = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        return out;
    }

    void writeGrey(const QString& name, int w, int h)
    {
        save(markedPicture(w, h), path(name));
    }
};

// Looks a result up by file name, so tests need not rely on the order of the results. The pointer
// points into the summary and is good for as long as that summary lives and its list is unchanged;
// null means no result has that name.
const BatchItemResult* resultFor(const BatchSummary& summary, const QString& name)
{
    for (const auto& r : summary.results) {
        if (r.filename == name)
            return &r;
    }
    return nullptr;
}

// The width asked for must apply to the picture as shown. The file stores 400 × 200 but shows as
// 200 × 400, so a width of 100 halves it to 100 × 200; measuring the stored pixels would give 100
// × 50 instead.
TEST_F(BatchProcessorTest, TurnedPhotoComesOutUprightAtTheWidthAskedWithItsLocation)
{
    writeTurnedGeotaggedJpeg(path("turned.jpg"), 400, 200); // shown 200 × 400
    BatchSettings s;
    s.format = F::jpeg;
    s.resizeMode = M::width;
    s.resizeValue = 100;
    const BatchSummary summary = run(records({"turned.jpg"}), s);
    ASSERT_EQ(summary.results.size(), 1);
    const BatchItemResult& r = summary.results.front();
    ASSERT_TRUE(r.outputPath) << r.errorMessage.value_or("").toStdString();
    // The source already holds turned.jpg and is kept, so the output moves on to the first
    // numbered name.
    EXPECT_EQ(*r.outputPath, path("turned (1).jpg"));
    const vips::VImage out = load(*r.outputPath);
    EXPECT_EQ(out.width(), 100);
    EXPECT_EQ(out.height(), 200);
    // The output is 100 wide, so x = 95, y = 5 lies just inside the top right corner. This tells a
    // real turn from a picture that merely has the right dimensions.
    EXPECT_TRUE(isRed(out, 95, 5)) << "the stored corner is at the top right";
    const auto m = metadataOf(*r.outputPath);
    EXPECT_EQ(m.at("Exif.GPSInfo.GPSLatitude"), "31/1 14/1 0/1");
    // The pixels are already turned. If the tag still said 6, a viewer would turn them a second
    // time.
    EXPECT_NE(m.at("Exif.Image.Orientation"), "6");
}

// Checks the long edge in three cases: shrinking, enlarging within the limit, and enlarging beyond
// it.
TEST_F(BatchProcessorTest, SizesDownAndUpWithTheEnlargementLimited)
{
    writeGrey(QStringLiteral("a.png"), 400, 300);
    struct Row {
        int value;
        QSize size;
        bool clamped;
    };
    // From 400 × 300, 100 is a quarter and gives 100 × 75. 800 is twice the size and is allowed.
    // 2000 would be five times the size, so it stops at three times, 1200 × 900, and is flagged as
    // clamped.
    const Row rows[] = {{100, QSize(100, 75), false}, {2000, QSize(1200, 900), true}, {800, QSize(800, 600), false}};
    for (const Row& row : rows) {
        BatchSettings s;
        s.resizeMode = M::longEdge;
        s.resizeValue = row.value;
        const BatchSummary summary = run(records({"a.png"}), s);
        ASSERT_EQ(summary.results.size(), 1);
        const BatchItemResult& r = summary.results.front();
        ASSERT_TRUE(r.outputPath) << r.errorMessage.value_or("").toStdString();
        const vips::VImage out = load(*r.outputPath);
        EXPECT_EQ(QSize(out.width(), out.height()), row.size) << row.value;
        EXPECT_EQ(r.resizeClamped, row.clamped) << row.value;
        EXPECT_EQ(summary.resizeClampedCount(), row.clamped ? 1 : 0);
        // Frees the output name and leaves a.png alone in the folder, so the next row starts from
        // the same state.
        QFile::remove(*r.outputPath);
    }
}

// JPEG has no alpha channel, so transparency has to be flattened against some colour, and this
// test fixes that colour as white.
TEST_F(BatchProcessorTest, TransparentPngBecomesJpegOnWhite)
{
    // All four bands are zero, which makes the picture black as well as fully transparent. Simply
    // dropping the alpha band would therefore give black, not white. The sRGB interpretation is
    // what makes the fourth band count as alpha.
    const vips::VImage clear = vips::VImage::black(40, 30, vips::VImage::option()->set("bands", 4))
                                   .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                                   .cast(VIPS_FORMAT_UCHAR);
    save(clear, path("logo.png"));
    BatchSettings s;
    s.format = F::jpeg;
    const BatchSummary summary = run(records({"logo.png"}), s);
    ASSERT_EQ(summary.succeededCount(), 1);
    const vips::VImage out = load(*summary.results.front().outputPath);
    EXPECT_EQ(out.bands(), 3);
    // A bound rather than exactly 255, because JPEG is lossy.
    EXPECT_GT(out.getpoint(0, 0)[0], 250);
}

TEST_F(BatchProcessorTest, UnchangeableSourcesAreCopiedWholeAndFlagged)
{
    // An animated GIF and an animated WebP, watermark asked, format kept.
    vips::VImage frames = markedPicture(20, 60).copy();
    // Splits the 20 × 60 strip into three frames of 20 rows each. It is set on a copy because
    // libvips metadata is changed in place and image data may be shared.
    frames.set("page-height", 20);
    save(frames, path("anim.gif"));
    save(frames, path("anim.webp"));
    BatchSettings s;
    s.watermark.enabled = true;
    // A default layer is enough here: the point is that a watermark was asked for and the result
    // must report that it was not applied.
    s.watermark.layers.append(WatermarkLayer{});
    const BatchSummary summary = run(records({"anim.gif", "anim.webp"}), s);
    ASSERT_EQ(summary.succeededCount(), 2);
    EXPECT_EQ(summary.watermarkSkippedCount(), 2);
    for (const char* name : {"anim.gif", "anim.webp"}) {
        const BatchItemResult* r = resultFor(summary, QString::fromUtf8(name));
        ASSERT_TRUE(r && r->outputPath);
        // Equal bytes prove a copy; decoding and encoding again could give the same picture but
        // hardly the same file.
        EXPECT_EQ(TestSupport::readFile(*r->outputPath), TestSupport::readFile(path(QString::fromUtf8(name)))) << name;
    }

    // Replacing: the copy still goes through the Trash.
    s.originalMode = BatchSettings::OriginalMode::replace;
    // Read before the run, because the same path holds the new file afterwards. Equal bytes alone
    // could not tell a replacement from doing nothing; the trashed path and the Trash listing
    // below do that.
    const QByteArray before = TestSupport::readFile(path("anim.gif"));
    const BatchSummary replaced = run(records({"anim.gif"}), s);
    ASSERT_EQ(replaced.succeededCount(), 1);
    EXPECT_TRUE(replaced.results.front().trashedOriginalPath);
    EXPECT_EQ(TestSupport::readFile(path("anim.gif")), before);
    EXPECT_EQ(home.trashedNames(), QStringList{"anim.gif"});
}

// Kept in their own format, animations and page files are resized page by
// page; a source that cannot be is copied and its result says so.
TEST_F(BatchProcessorTest, MultiPageSourcesAreResizedEveryPageOrSaySoUnderTheOriginalFormat)
{
    // Three pages unlike each other (a WebP encoder merges equal frames).
    std::vector<vips::VImage> pages;
    // Gives the pages the flat grey levels 40, 120 and 200, far enough apart to stay distinct
    // after lossy encoding.
    for (int i = 0; i < 3; ++i)
        pages.push_back((vips::VImage::black(200, 160, vips::VImage::option()->set("bands", 3)) + (40.0 + 80 * i))
                            .cast(VIPS_FORMAT_UCHAR));
    // With one image across, the pages are stacked into a single strip of 200 × 480, which is how
    // libvips holds multi-page pictures.
    vips::VImage frames = vips::VImage::arrayjoin(pages, vips::VImage::option()->set("across", 1))
                              .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // 480 rows at 160 per page make three pages. Without this field the strip would be saved as
    // one tall picture.
    frames.set("page-height", 160);
    save(frames, path("anim.gif"));
    save(frames, path("anim.webp"));
    save(frames, path("pages.tiff"));
    TestSupport::writeFile(path("logo.svg"),
                           "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='160'>"
                           "<rect width='200' height='160' fill='red'/></svg>");
    struct Row {
        const char* name;
        bool replace;
    };
    // The replacing row comes last because it swaps anim.gif for its resized version; a later row
    // using the same source would start from 100 × 80 pages.
    for (const Row row : {Row{"anim.gif", false}, Row{"anim.webp", false}, Row{"pages.tiff", false},
                          Row{"anim.gif", true}}) {
        BatchSettings s;
        s.resizeMode = M::longEdge;
        s.resizeValue = 100;
        if (row.replace)
            s.originalMode = BatchSettings::OriginalMode::replace;
        const BatchSummary summary = run(records({QString::fromUtf8(row.name)}), s);
        ASSERT_EQ(summary.succeededCount(), 1) << row.name;
        const BatchItemResult& r = summary.results.front();
        EXPECT_FALSE(r.resizeSkipped) << row.name;
        // n = -1 loads all the pages; by default libvips loads the first one, and the height check
        // below would then see a single page.
        const vips::VImage out = vips::VImage::new_from_file(r.outputPath->toUtf8().constData(),
                                                             vips::VImage::option()->set("n", -1));
        // The long edge is that of one page: 200 × 160 becomes 100 × 80, and three pages stack to
        // 240 rows. Had the 480-row strip been measured instead, the width would come out near 42.
        EXPECT_EQ(out.width(), 100) << row.name;
        EXPECT_EQ(out.get_int("page-height"), 80) << row.name;
        EXPECT_EQ(out.height(), 240) << row.name << ": every page kept";
        EXPECT_EQ(QFileInfo(*r.outputPath).suffix(), QFileInfo(QString::fromUtf8(row.name)).suffix()) << row.name;
        EXPECT_EQ(row.replace, r.trashedOriginalPath.has_value()) << row.name;
    }
    // A format that is only copied: whole, and the result says the size was not applied.
    BatchSettings s;
    s.resizeMode = M::longEdge;
    s.resizeValue = 100;
    const BatchSummary summary = run(records({"logo.svg"}), s);
    ASSERT_EQ(summary.succeededCount(), 1);
    EXPECT_TRUE(summary.results.front().resizeSkipped);
    EXPECT_EQ(summary.resizeSkipped().size(), 1);
    EXPECT_EQ(TestSupport::readFile(*summary.results.front().outputPath), TestSupport::readFile(path("logo.svg")));
}

// A name that was free at planning time can be gone by the time the file is put in place. The run
// must then move on to another name, never overwrite, and leave the other images' names as they
// were.
TEST_F(BatchProcessorTest, NameTakenDuringTheRunIsLeftAlone)
{
    writeGrey(QStringLiteral("a.png"), 40, 30);
    writeGrey(QStringLiteral("b.png"), 40, 30);
    BatchSettings s;
    s.format = F::jpeg;
    // Another program writes a.jpg and a (1).jpg after planning.
    const auto hook = [&](BatchProcessor::Stage stage, const QString& source) {
        // Acts at the last stage before a.png gets its name. Taking the first numbered name as
        // well means a single retry is not enough: the search has to go on to a (2).jpg.
        if (stage == BatchProcessor::Stage::placing && source.endsWith(QStringLiteral("/a.png"))) {
            TestSupport::writeFile(path("a.jpg"), "theirs");
            TestSupport::writeFile(path("a (1).jpg"), "theirs too");
        }
    };
    const BatchSummary summary = run(records({"a.png", "b.png"}), s, {}, hook);
    ASSERT_EQ(summary.succeededCount(), 2);
    EXPECT_EQ(TestSupport::readFile(path("a.jpg")), QByteArray("theirs"));
    EXPECT_EQ(TestSupport::readFile(path("a (1).jpg")), QByteArray("theirs too"));
    EXPECT_EQ(*resultFor(summary, "a.png")->outputPath, path("a (2).jpg"));
    EXPECT_EQ(*resultFor(summary, "b.png")->outputPath, path("b.jpg"));
}

// When a planned name is lost, the substitute must avoid both the files on disk and the names
// promised to other images in the same run, even if those have not been written yet.
TEST_F(BatchProcessorTest, ATakenNameSkipsNamesOtherImagesWereGiven)
{
    for (const bool replace : {false, true}) {
        // The first round leaves its outputs and the foreign x.jpg behind. They would change the
        // names planned in the second round, so the folder is rebuilt.
        QDir(photos).removeRecursively();
        QDir().mkpath(photos);
        writeGrey(QStringLiteral("x.png"), 40, 30);
        writeGrey(QStringLiteral("x.gif"), 40, 30);
        BatchSettings s;
        s.format = F::jpeg;
        if (replace)
            s.originalMode = BatchSettings::OriginalMode::replace;
        // Planned: x.png as x.jpg, x.gif as x (1).jpg. Another program takes
        // x.jpg before x.png lands: x (1).jpg still belongs to x.gif.
        const auto hook = [&](BatchProcessor::Stage stage, const QString& source) {
            if (stage == BatchProcessor::Stage::placing && source.endsWith(QStringLiteral("/x.png")))
                TestSupport::writeFile(path("x.jpg"), "theirs");
        };
        const BatchSummary summary = run(records({"x.png", "x.gif"}), s, {}, hook);
        ASSERT_EQ(summary.succeededCount(), 2) << replace;
        EXPECT_EQ(*resultFor(summary, "x.gif")->outputPath, path("x (1).jpg")) << replace;
        // x.jpg is taken by the other program and x (1).jpg is reserved for x.gif, so x (2).jpg is
        // the first name left. This holds whichever of the two images lands first.
        EXPECT_EQ(*resultFor(summary, "x.png")->outputPath, path("x (2).jpg")) << replace;
        EXPECT_EQ(TestSupport::readFile(path("x.jpg")), QByteArray("theirs"));
    }
}

// Covers both shapes of replacement: a.jpg gets a successor under a new name, while b.png gets one
// under its own name, so the original has to leave that path first.
TEST_F(BatchProcessorTest, ReplacingSendsOriginalsToTheTrash)
{
    writeGrey(QStringLiteral("a.jpg"), 40, 30);
    writeGrey(QStringLiteral("b.png"), 40, 30);
    BatchSettings s;
    s.format = F::png;
    s.originalMode = BatchSettings::OriginalMode::replace;
    const BatchSummary summary = run(records({"a.jpg", "b.png"}), s);
    ASSERT_EQ(summary.succeededCount(), 2);
    const BatchItemResult* a = resultFor(summary, "a.jpg");
    EXPECT_EQ(*a->outputPath, path("a.png"));
    ASSERT_TRUE(a->trashedOriginalPath);
    EXPECT_TRUE(QFileInfo::exists(*a->trashedOriginalPath));
    EXPECT_FALSE(QFileInfo::exists(path("a.jpg")));
    const BatchItemResult* b = resultFor(summary, "b.png");
    EXPECT_EQ(*b->outputPath, path("b.png")) << "re-encoded under its own name";
    EXPECT_TRUE(b->trashedOriginalPath);
    // The exact listing shows that a.jpg is gone, that b.png did not become a numbered copy, and
    // that no hidden temporary file was left.
    EXPECT_EQ(entries(photos), (QStringList{"a.png", "b.png"}));
    EXPECT_EQ(home.trashedNames().size(), 2);
}

// A read-only state folder stops every replacement before it starts: each
// photo, in a folder that can be written, is as it was, and its message
// names the state folder and the cause instead of blaming the photo's own
// folder.
TEST_F(BatchProcessorTest, AReadOnlyStateFolderStopsReplacementsAndSaysSo)
{
    // Permission bits do not stop a privileged process. Without this check the chmod below could
    // have no effect and the test would prove nothing.
    ASSERT_TRUE(TestSupport::permissionsBind());
    writeGrey(QStringLiteral("a.jpg"), 40, 30);
    writeGrey(QStringLiteral("b.png"), 40, 30);
    const QByteArray a = TestSupport::readFile(path("a.jpg"));
    const QByteArray b = TestSupport::readFile(path("b.png"));
    const QString state = dir.filePath(QStringLiteral("state"));
    QDir().mkpath(state);
    // Mode 0500 lets the folder be entered and listed but nothing be created in it.
    ASSERT_EQ(::chmod(state.toUtf8().constData(), 0500), 0);
    qputenv("XDG_STATE_HOME", state.toUtf8());
    BatchSettings s;
    s.format = F::png; // a.jpg under another name, b.png under its own
    s.originalMode = BatchSettings::OriginalMode::replace;
    // The mode is put back directly after the run and before the checks, so a failing ASSERT
    // cannot leave the folder locked.
    const BatchSummary summary = run(records({"a.jpg", "b.png"}), s);
    ::chmod(state.toUtf8().constData(), 0700);
    EXPECT_EQ(summary.succeededCount(), 0);
    for (const char* name : {"a.jpg", "b.png"}) {
        const BatchItemResult* r = resultFor(summary, QString::fromUtf8(name));
        ASSERT_TRUE(r && r->errorMessage) << name;
        // The message must name the program's own folder inside the state folder and give the
        // system's text for EACCES, so that the user can find the place that needs fixing.
        EXPECT_TRUE(r->errorMessage->contains(state + QStringLiteral("/Lumvex"))) << r->errorMessage->toStdString();
        EXPECT_TRUE(r->errorMessage->contains(SystemErrorText::of(EACCES))) << r->errorMessage->toStdString();
        EXPECT_FALSE(r->trashedOriginalPath) << name;
    }
    EXPECT_EQ(TestSupport::readFile(path("a.jpg")), a);
    EXPECT_EQ(TestSupport::readFile(path("b.png")), b);
    // Neither a converted file nor a temporary one may appear beside the untouched originals.
    EXPECT_EQ(entries(photos), (QStringList{"a.jpg", "b.png"}));
    EXPECT_TRUE(home.trashedNames().isEmpty());
}

// A renamed photo that is only copied keeps its date and permission bits, as
// the file manager's copy does, so a library sorted by date keeps its order;
// a re-encoded one is a new picture of today.
TEST_F(BatchProcessorTest, ByteCopiesKeepTheSourcesTimesAndPermissionBits)
{
    // The nanoseconds are deliberately not round: a copy that kept only whole microseconds would
    // give 123456000 and fail the check below.
    const timespec taken{1454500000, 123456789}; // 2016-02-03
    struct Row {
        const char* label;
        BatchSettings::OriginalMode mode;
        F format;
        bool keepsTime;
    };
    // The first two rows keep the format and change only the name, so the bytes can be copied. The
    // last turns a JPEG into a PNG, which needs a new encoding and so gets a new time.
    const QList<Row> rows{
        {"renamed, originals replaced", BatchSettings::OriginalMode::replace, F::original, true},
        {"renamed, originals kept", BatchSettings::OriginalMode::keepBoth, F::original, true},
        {"re-encoded", BatchSettings::OriginalMode::keepBoth, F::png, false},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Each row gets its own folder, so the rename numbering starts at 001 again and no earlier
        // output is in the way.
        const QString folder = dir.filePath(QStringLiteral("run%1").arg(++n));
        QDir().mkpath(folder);
        const QString source = folder + QStringLiteral("/IMG_1002.JPG");
        save(markedPicture(40, 30), source);
        ::chmod(QFile::encodeName(source).constData(), 0640);
        // utimensat takes the access time first and the modification time second. It is called
        // after the file has been written, since writing would set the modification time anew.
        const timespec times[2] = {taken, taken};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(source).constData(), times, 0), 0);
        BatchSettings s;
        s.format = row.format;
        s.renameEnabled = true;
        s.renamePrefix = QStringLiteral("Lisbon tram ");
        s.originalMode = row.mode;
        const BatchSummary summary = run({record(source)}, s);
        ASSERT_EQ(summary.succeededCount(), 1);
        const QString out = *summary.results.front().outputPath;
        // Only the start is compared because the extension differs between the rows.
        EXPECT_TRUE(PosixFile::nameOf(out).startsWith(QStringLiteral("Lisbon tram 001"))) << out.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(out).constData(), &st), 0);
        // The mask removes the file type from st_mode. The mode 0640 is expected of the re-encoded
        // file too; only the time is treated differently there.
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        if (row.keepsTime) {
            EXPECT_EQ(st.st_mtim.tv_sec, taken.tv_sec);
            EXPECT_EQ(st.st_mtim.tv_nsec, taken.tv_nsec);
        } else {
            EXPECT_GT(st.st_mtim.tv_sec, taken.tv_sec);
        }
    }
}

// A 16-bit source keeps its 16 bits where the output format holds them, also
// resized or under a watermark; where the format holds fewer, the result says
// how many it got.
TEST_F(BatchProcessorTest, SixteenBitSourcesKeepTheirDepthOrSayWhatTheyGot)
{
    // Values 8-bit pictures cannot hold (not multiples of 257).
    const vips::VImage xy = vips::VImage::xyz(64, 48);
    // The red ramp reaches 63 × 1000 + 1001 = 64001 and the green one 47 × 900 + 3 = 42303, so
    // nothing overflows 16 bits. A trip through 8 bits can bring back only multiples of 257: 1001
    // would return as 1028, for example.
    const vips::VImage ramp =
        vips::VImage::bandjoin(std::vector<vips::VImage>{xy[0] * 1000 + 1001, xy[1] * 900 + 3, vips::VImage::black(64, 48) + 40000})
            .cast(VIPS_FORMAT_USHORT)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
    struct Row {
        const char* label;
        F format;
        int bits;              // the output's bits per channel
        // The depth the result must report, or nullopt when all 16 bits were kept and there is
        // nothing to tell the user.
        std::optional<int> reduced;
        bool watermark = false;
        // The long edge to ask for; 0 leaves the size alone.
        int resize = 0;
    };
    // 12 bits still count as a reduction from 16, so HEIC and AVIF report it just as the 8-bit
    // formats do.
    const QList<Row> rows{
        {"png", F::png, 16, std::nullopt},
        {"png resized", F::png, 16, std::nullopt, false, 32},
        {"png watermarked", F::png, 16, std::nullopt, true},
        {"tiff", F::tiff, 16, std::nullopt},
        {"jpeg", F::jpeg, 8, 8},
        {"webp", F::webp, 8, 8},
        {"heic", F::heic, 12, 12},
        {"avif", F::avif, 12, 12},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        if (row.format == F::avif && !BatchProcessor::supportsAVIFEncoding())
            continue; // no AV1 encoder on this machine
        const QString folder = dir.filePath(QStringLiteral("deep%1").arg(++n));
        QDir().mkpath(folder);
        const QString source = folder + QStringLiteral("/deep.png");
        ramp.pngsave(source.toUtf8().constData());
        BatchSettings s;
        s.format = row.format;
        if (row.watermark) {
            s.watermark.enabled = true;
            WatermarkLayer mark;
            mark.kind = WatermarkLayerKind::text;
            mark.text = QStringLiteral("Lumvex");
            mark.sizePercent = 40;
            s.watermark.layers.append(mark);
        }
        if (row.resize) {
            s.resizeMode = M::longEdge;
            s.resizeValue = row.resize;
        }
        const BatchSummary summary = run({record(source)}, s);
        ASSERT_EQ(summary.succeededCount(), 1) << summary.results.front().errorMessage.value_or(QString()).toStdString();
        const BatchItemResult& result = summary.results.front();
        // Checks what the result claims; the file itself is examined below, so the claim and the
        // output cannot drift apart unnoticed.
        EXPECT_EQ(result.reducedToBits, row.reduced);
        EXPECT_EQ(summary.depthReduced().size(), row.reduced ? 1 : 0);
        const vips::VImage out = vips::VImage::new_from_file(result.outputPath->toUtf8().constData());
        // libvips has no 12-bit band format, so the pixel type cannot show this depth and the
        // file's metadata is read instead.
        if (row.format == F::heic || row.format == F::avif) {
            EXPECT_EQ(out.get_int("heif-bitdepth"), row.bits);
            continue;
        }
        EXPECT_EQ(out.format(), row.bits == 16 ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR);
        // Resizing blends neighbouring pixels, so exact values can be expected only at full size.
        if (row.bits == 16 && !row.resize) {
            // The values themselves, where the watermark did not draw.
            EXPECT_EQ(out.getpoint(0, 0), (std::vector<double>{1001, 3, 40000}));
            // One step right and one step down adds 1000 to red and 900 to green, which shows that
            // the ramp itself survived and not just its first pixel.
            EXPECT_EQ(out.getpoint(1, 1), (std::vector<double>{2001, 903, 40000}));
            if (row.watermark) {
                // The corner pixels above are unchanged, so a watermark that was silently left out
                // would pass them too. A difference somewhere in the picture rules that out.
                EXPECT_GT((out.cast(VIPS_FORMAT_INT) - ramp.cast(VIPS_FORMAT_INT)).abs().max(), 0) << "the mark is drawn";
            }
        }
    }
}

// Contrasts the two ways of ending a run early. A stop lets images already begun finish, while a
// quit through the abort token also drops those. In both cases the summary must list exactly the
// files found in the output folder.
TEST_F(BatchProcessorTest, StopKeepsImagesInFlightAndQuitDropsThem)
{
    for (int i = 0; i < 6; ++i)
        writeGrey(QStringLiteral("p%1.png").arg(i), 300, 200);
    const QStringList names{"p0.png", "p1.png", "p2.png", "p3.png", "p4.png", "p5.png"};
    const QStringList before = entries(photos);
    for (const bool quitting : {false, true}) {
        BatchSettings s;
        s.format = F::jpeg;
        s.destination = BatchSettings::Destination::customFolder;
        const QString out = dir.filePath(quitting ? QStringLiteral("quit") : QStringLiteral("stop"));
        s.outputFolder = out;
        std::stop_source stop;
        std::stop_source quit;
        BatchProcessor::Options options;
        // Allows three images to be in work at once, which the hook below relies on when it counts
        // to three.
        options.workers = 3;
        options.abort = quit.get_token();
        std::mutex mutex;
        QStringList started;
        // Stopped while the third image decodes: three are in flight.
        options.hook = [&](BatchProcessor::Stage stage, const QString& source) {
            if (stage != BatchProcessor::Stage::decoding)
                return;
            // The hook is called from several workers, so the list needs the lock.
            std::lock_guard lock(mutex);
            started << QFileInfo(source).fileName();
            // The requests come from inside the third image's own decoding stage, so that image is
            // certainly unfinished when they are made.
            if (started.size() == 3) {
                stop.request_stop();
                if (quitting)
                    quit.request_stop();
            }
        };
        const BatchSummary summary = BatchProcessor::run(records(names), s, {}, stop.get_token(), options);
        EXPECT_TRUE(summary.cancelled) << quitting;
        QStringList listed;
        QStringList expected;
        // Collects the source names and the output names separately: the first are compared with
        // what was started, the second with what is on disk.
        for (const auto& r : summary.results) {
            ASSERT_TRUE(r.outputPath) << quitting;
            listed << r.filename;
            expected << QFileInfo(*r.outputPath).fileName();
            EXPECT_EQ(load(*r.outputPath).width(), 300) << "whole";
        }
        listed.sort();
        started.sort();
        expected.sort();
        // At least the image whose hook raised the quit cannot finish, so fewer than three results
        // remain. The other two may or may not have been done by then, hence no exact number.
        if (quitting) {
            // Quitting stops the work in flight: what did not finish leaves nothing.
            EXPECT_LT(summary.results.size(), 3);
        } else {
            // Every image that had started is written and listed; none started after.
            EXPECT_EQ(listed, started);
            // A lower bound, since another image may reach decoding just as the stop is being
            // requested.
            EXPECT_GE(started.size(), 3);
        }
        // The listing includes hidden files, so a temporary file left by a dropped image would
        // show up here.
        EXPECT_EQ(entries(out), expected) << "no temporaries, nothing unlisted";
        EXPECT_EQ(entries(photos), before);
    }
}

// The pictures waiting for the one HEIC encoder are let go by a stop or by a
// quit alone while the encoder is still held, and nothing starts after:
// neither is looked at on a clock, so the run must be woken by the request.
TEST_F(BatchProcessorTest, AStopOrAQuitAloneLetsTheEncodersWaitersGoWhileItIsHeld)
{
    // Fails instead of skipping when HEIC cannot be written, because the whole test depends on its
    // encoder.
    ASSERT_TRUE(ImageEncoder::canWrite(ImageEncoder::Type::heic));
    const QStringList names{"h0.png", "h1.png", "h2.png", "h3.png", "h4.png"};
    for (const QString& name : names)
        writeGrey(name, 96, 64);
    for (const bool quitting : {false, true}) {
        SCOPED_TRACE(quitting ? "quit" : "stop");
        BatchSettings s;
        s.format = F::heic;
        s.destination = BatchSettings::Destination::customFolder;
        s.outputFolder = dir.filePath(quitting ? QStringLiteral("heic-quit") : QStringLiteral("heic-stop"));
        std::stop_source stop;
        std::stop_source quit;
        // State shared by the test thread and the workers. All of it is read and written under the
        // mutex while the run is alive, and changes are announced through the condition variable.
        struct Shared {
            std::mutex mutex;
            std::condition_variable changed;
            int queued = 0;
            int inFlight = 0;
            bool encoding = false;
            bool release = false;
            // Names of images that entered decoding or encoding after a request had been made; it
            // must stay empty.
            QStringList startedAfter;
        } shared;
        BatchProcessor::Options options;
        // One worker will be held inside the encoder while the other two wait behind it.
        options.workers = 3;
        options.abort = quit.get_token();
        options.activity = [&](int inFlight) {
            std::lock_guard lock(shared.mutex);
            shared.inFlight = inFlight;
            shared.changed.notify_all();
        };
        // Runs on the workers and holds the lock throughout, except while the first encode waits
        // below; that wait gives the lock up, so the other workers can still report their stages.
        options.hook = [&](BatchProcessor::Stage stage, const QString& source) {
            std::unique_lock lock(shared.mutex);
            const bool asked = stop.stop_requested() || quit.stop_requested();
            if (asked && (stage == BatchProcessor::Stage::decoding || stage == BatchProcessor::Stage::encoding))
                shared.startedAfter << QFileInfo(source).fileName();
            if (stage == BatchProcessor::Stage::queued)
                ++shared.queued;
            // The first image to reach the encoder is parked here until the test releases it,
            // which keeps the encoder occupied for as long as the test needs. The flag stays set,
            // so no later image is parked.
            if (stage == BatchProcessor::Stage::encoding && !shared.encoding) {
                shared.encoding = true;
                shared.changed.notify_all();
                shared.changed.wait(lock, [&] { return shared.release; });
            }
            shared.changed.notify_all();
        };
        // Written by the runner thread and read here only after join(), so it needs no lock.
        BatchSummary summary;
        std::thread runner([&] { summary = BatchProcessor::run(records(names), s, {}, stop.get_token(), options); });
        // The time limit turns a lost wake-up into a failed check instead of a test that never
        // ends. The condition is evaluated with the lock held.
        auto waitFor = [&](auto condition) {
            std::unique_lock lock(shared.mutex);
            return shared.changed.wait_for(lock, std::chrono::seconds(60), condition);
        };
        // Three images have queued, one of which has gone on into the encoder, so two are waiting.
        // Requesting any earlier could miss the case under test.
        const bool held = waitFor([&] { return shared.encoding && shared.queued == 3; });
        if (held) {
            if (quitting)
                quit.request_stop();
            else
                stop.request_stop();
        }
        // The two waiting behind the held encode finish while it is held.
        const bool letGo = held && waitFor([&] { return shared.inFlight == 1; });
        {
            // The release happens whether or not the waits succeeded; otherwise the parked encode
            // would never return and join() would hang.
            std::lock_guard lock(shared.mutex);
            shared.release = true;
        }
        shared.changed.notify_all();
        // Joining comes before the first ASSERT: an ASSERT returns from the test, and destroying a
        // thread that is still joinable ends the program.
        runner.join();
        ASSERT_TRUE(held);
        EXPECT_TRUE(letGo);
        EXPECT_TRUE(shared.startedAfter.isEmpty()) << shared.startedAfter.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(summary.cancelled);
        // The one inside the encoder cannot be interrupted: written and listed.
        ASSERT_EQ(summary.results.size(), 1);
        EXPECT_TRUE(summary.results.front().outputPath);
        // Of five images one was written. The two that were waiting for the encoder count as not
        // started, together with the two that no worker had taken.
        EXPECT_EQ(summary.notStarted.size(), 4);
    }
}

// One damaged file must not disturb its neighbours, and unusual file names must pass through as
// plain names. Three of the six inputs fail and three succeed.
TEST_F(BatchProcessorTest, BadInputFailsAloneAndOddNamesWork)
{
    // Noise compresses badly, so the file is mostly pixel data and cutting it loses part of the
    // picture, not just trailing metadata.
    const vips::VImage noise = vips::VImage::gaussnoise(200, 150, vips::VImage::option()->set("sigma", 60.0))
                                   .cast(VIPS_FORMAT_UCHAR);
    save(noise, path("good.jpg"));
    const QByteArray jpeg = TestSupport::readFile(path("good.jpg"));
    TestSupport::writeFile(path("cut.jpg"), jpeg.left(jpeg.size() * 6 / 10));
    TestSupport::writeFile(path("text.jpg"), "not a picture");
    TestSupport::writeFile(path("empty.png"), "");
    // Each name means something to some interface: a leading dash looks like an option, libvips
    // reads square brackets after a file name as load or save options, and a percent sign is a
    // placeholder in format strings.
    for (const char* odd : {"-lead.jpg", "x[0].jpg", "100%.jpg"})
        QFile::copy(path("good.jpg"), path(QString::fromUtf8(odd)));
    BatchSettings s;
    s.format = F::png;
    QStringList progress;
    const BatchSummary summary = run(records({"cut.jpg", "text.jpg", "empty.png", "-lead.jpg", "x[0].jpg", "100%.jpg"}),
                                     s, {}, {}, &progress);
    // Failed images are counted in the progress as well, so it reaches the full number of inputs.
    EXPECT_EQ(progress.size(), 6);
    EXPECT_EQ(resultFor(summary, "cut.jpg")->errorMessage, QStringLiteral("无法读取：文件不完整或已损坏"));
    EXPECT_EQ(resultFor(summary, "text.jpg")->errorMessage, QStringLiteral("无法读取：这不是图片文件，或扩展名和实际格式不符"));
    EXPECT_EQ(resultFor(summary, "empty.png")->errorMessage, QStringLiteral("无法读取：文件是空的"));
    for (const char* odd : {"-lead.png", "x[0].png", "100%.png"})
        EXPECT_TRUE(QFileInfo::exists(path(QString::fromUtf8(odd)))) << odd;
    EXPECT_EQ(summary.succeededCount(), 3);
}

// A failure says why, whatever the output format: the source cut short, empty,
// not a picture, in a format nothing here reads, closed to us, or a
// destination we may not write into.
TEST_F(BatchProcessorTest, FailuresSayWhy)
{
    const vips::VImage noise = vips::VImage::gaussnoise(200, 150, vips::VImage::option()->set("sigma", 60.0))
                                   .cast(VIPS_FORMAT_UCHAR);
    save(noise, path("whole.png"));
    const QByteArray png = TestSupport::readFile(path("whole.png"));
    ASSERT_TRUE(TestSupport::permissionsBind()) << "the test program drops the capabilities that override permissions";
    // Depends on how the installed libvips was built: the lookup gives 0 when there is no such
    // loader. The expected message for the JXL row is chosen by it.
    const bool jxlReadable = vips_type_find("VipsOperation", "jxlload_source") != 0;
    struct Row {
        const char* name;
        QByteArray content;
        const char* reason;
        // Takes all permissions from the source; its content is a valid picture, so only the
        // access can be the reason for the failure.
        bool lockSource = false;
        // Makes the output folder readable but not writable, so reading succeeds and the failure
        // falls on the writing side.
        bool lockDestination = false;
    };
    const QList<Row> rows{
        {"cut.png", png.left(png.size() / 2), "无法读取：文件不完整或已损坏"},
        {"empty.jpg", QByteArray(), "无法读取：文件是空的"},
        {"notes.jpg", "shopping list: milk, eggs\n", "无法读取：这不是图片文件，或扩展名和实际格式不符"},
        {"photo.jxl", QByteArray("\xff\x0a", 2) + QByteArray(64, '\x11'), "无法读取：系统不支持读取这种格式（JXL）"},
        {"closed.png", png, "无法读取：没有权限", true},
        {"fine.png", png, "写入失败：没有权限", false, true},
    };
    // TIFF: every source here is re-encoded, none copied as it is.
    for (const Row& row : rows) {
        const QString name = QString::fromUtf8(row.name);
        TestSupport::writeFile(path(name), row.content);
        // A separate output folder for each row keeps the locked one from affecting the others and
        // makes the emptiness check below meaningful.
        const QString out = dir.filePath(QStringLiteral("out-") + name);
        QDir().mkpath(out);
        if (row.lockSource)
            ::chmod(path(name).toUtf8().constData(), 0);
        if (row.lockDestination)
            ::chmod(out.toUtf8().constData(), 0555);
        BatchSettings s;
        s.format = F::tiff;
        s.destination = BatchSettings::Destination::customFolder;
        s.outputFolder = out;
        // Both modes are restored straight after the run, whether or not this row changed them,
        // before any ASSERT can leave the loop.
        const BatchSummary summary = run(records({name}), s);
        ::chmod(path(name).toUtf8().constData(), 0644);
        ::chmod(out.toUtf8().constData(), 0755);
        ASSERT_EQ(summary.results.size(), 1) << row.name;
        EXPECT_FALSE(summary.results.front().outputPath) << row.name;
        // Where JPEG XL has a reader, a cut one is damaged like any other;
        // the reason for a format without one is checked on its own below.
        const QString reason = jxlReadable && name.endsWith(QStringLiteral(".jxl"))
            ? QStringLiteral("无法读取：文件不完整或已损坏")
            : QString::fromUtf8(row.reason);
        EXPECT_EQ(summary.results.front().errorMessage.value_or(QString()), reason) << row.name;
        // A failed image must leave nothing behind, not even a partly written file.
        EXPECT_TRUE(entries(out).isEmpty()) << row.name;
        QFile::remove(path(name));
    }
}

// A format this system has no reader for is named, whatever the machine
// the test runs on has installed.
TEST_F(BatchProcessorTest, AFormatWithoutAReaderIsNamed)
{
    TestSupport::writeFile(path("photo.jxl"), QByteArray("\xff\x0a", 2) + QByteArray(64, '\x11'));
    // The caller decides which formats count as readable, so both answers can be tested on any
    // machine. The same bytes are reported as an unsupported format here and as a damaged file
    // when the predicate accepts everything.
    const auto withoutJxl = [](ImageFormat format) { return format != ImageFormat::Jxl; };
    EXPECT_EQ(BatchFailureReason::readFailure(path("photo.jxl"), withoutJxl),
              QStringLiteral("无法读取：系统不支持读取这种格式（JXL）"));
    EXPECT_EQ(BatchFailureReason::readFailure(path("photo.jxl"), [](ImageFormat) { return true; }),
              QStringLiteral("无法读取：文件不完整或已损坏"));
}

// The size check goes by the dimensions in the record. From 20000 × 10000, a long edge of 60000
// asks for 60000 × 30000, or 1.8 billion pixels, and is refused. The real file of 200 × 100 would
// have stayed small under the enlargement limit.
TEST_F(BatchProcessorTest, OutputsOverTheCeilingFail)
{
    writeGrey(QStringLiteral("small.png"), 200, 100);
    ImageRecord r = record(path("small.png"));
    r.width = 20000; // a stale record: the file is smaller
    r.height = 10000;
    BatchSettings s;
    s.resizeMode = M::longEdge;
    s.resizeValue = 60000;
    const BatchSummary summary = run({r}, s);
    ASSERT_EQ(summary.results.size(), 1);
    EXPECT_EQ(summary.results.front().errorMessage, QStringLiteral("图片尺寸超出处理上限"));
    // The refusal leaves no output and no temporary file.
    EXPECT_EQ(entries(photos), QStringList{"small.png"});
}

TEST_F(BatchProcessorTest, UnusableOutputFolders)
{
    writeGrey(QStringLiteral("a.png"), 40, 30);
    writeGrey(QStringLiteral("b.png"), 40, 30);
    // A regular file stands where the output path needs a folder, so creating plain/out cannot
    // succeed.
    TestSupport::writeFile(dir.filePath("plain"), "a file");
    BatchSettings s;
    s.destination = BatchSettings::Destination::customFolder;
    s.outputFolder = dir.filePath("plain/out");
    QStringList progress;
    const BatchSummary summary = run(records({"a.png", "b.png"}), s, {}, {}, &progress);
    ASSERT_EQ(summary.results.size(), 2);
    // When the folder cannot be made, each image still gets a result with the error, but none is
    // reported as progress.
    EXPECT_TRUE(progress.isEmpty());
    for (const auto& r : summary.results) {
        EXPECT_FALSE(r.outputPath);
        // Only the beginning is fixed; the rest of the message is free to carry the cause.
        EXPECT_TRUE(r.errorMessage.value_or("").startsWith(QStringLiteral("无法创建输出文件夹："))) << r.errorMessage->toStdString();
    }

    // A folder that cannot be written: the reason, and nothing left there.
    ASSERT_TRUE(TestSupport::permissionsBind()) << "the test program drops the capabilities that override permissions";
    const QString locked = dir.filePath("locked");
    QDir().mkpath(locked);
    ::chmod(locked.toUtf8().constData(), 0555);
    // The same settings are reused with a folder that exists but refuses writes, so this time the
    // failure comes while writing and not while creating the folder.
    s.outputFolder = locked;
    s.format = F::jpeg;
    const BatchSummary denied = run(records({"a.png"}), s);
    ::chmod(locked.toUtf8().constData(), 0755);
    ASSERT_EQ(denied.results.size(), 1);
    EXPECT_EQ(denied.results.front().errorMessage.value_or(""), QStringLiteral("写入失败：没有权限"));
    EXPECT_TRUE(entries(locked).isEmpty());
}

TEST_F(BatchProcessorTest, CustomFolderAndEmptyRuns)
{
    // An empty selection is a valid run that gives an empty summary, not an error.
    EXPECT_TRUE(run({}, BatchSettings{}).results.isEmpty());
    writeGrey(QStringLiteral("a.png"), 40, 30);
    BatchSettings s;
    s.destination = BatchSettings::Destination::customFolder;
    // Neither level of this path exists yet, so the run has to create both.
    s.outputFolder = dir.filePath("new/deeper");
    s.renameEnabled = true;
    s.renamePrefix = QStringLiteral("IMG_");
    const BatchSummary summary = run(records({"a.png"}), s);
    ASSERT_EQ(summary.succeededCount(), 1);
    EXPECT_EQ(*summary.results.front().outputPath, dir.filePath("new/deeper/IMG_001.png"));
    // Only the name and the folder change, so the picture must arrive byte for byte instead of
    // being encoded again.
    EXPECT_EQ(TestSupport::readFile(dir.filePath("new/deeper/IMG_001.png")), TestSupport::readFile(path("a.png")));
}

} // namespace
