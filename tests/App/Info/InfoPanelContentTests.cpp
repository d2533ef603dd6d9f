/*
 * Checks how a selection count and an optional focused record become the info panel's content: a
 * count, a placeholder, or details with labelled rows. The content is a variant that can be
 * compared, so tests match whole values or take out the Details and look at its rows, title, path
 * and location flag. Expected sizes and times come from InfoFormatters, which keeps these tests
 * independent of how they are formatted.
 */
#include "App/Info/InfoPanelContent.h"

#include "Utilities/InfoFormatters.h"

#include <gtest/gtest.h>

using namespace InfoPanelContent;

namespace {

// Leaves width, height and creation time unset, so a plain record gives three rows: format, size
// and modification time.
ImageRecord record(const QString& filename, const QString& format)
{
    ImageRecord r;
    r.path = QStringLiteral("/photos/") + filename;
    r.filename = filename;
    r.format = format;
    r.fileSize = 2500000;
    r.modifiedAt = 1700000000;
    return r;
}

// std::get throws if the content is not Details, so this is for records that are expected to be
// described.
QStringList labels(const Content& content)
{
    QStringList out;
    for (const Row& row : std::get<Details>(content).rows)
        out << row.label;
    return out;
}

} // namespace

TEST(InfoPanelContent, CountPlaceholderOrDetailsByTheSelectionAndFocus)
{
    const ImageRecord photo = record(QStringLiteral("a.jpg"), QStringLiteral("jpg"));
    // From two files on, the count wins even though a focused record is given.
    EXPECT_EQ(make(2, photo), Content(Multiple{2}));
    EXPECT_EQ(make(5, std::nullopt), Content(Multiple{5}));
    EXPECT_EQ(Multiple{5}.text(), QStringLiteral("已选 5 项"));
    EXPECT_EQ(make(0, std::nullopt), Content(NoFile{}));
    EXPECT_EQ(make(1, std::nullopt), Content(NoFile{}));
    EXPECT_EQ(noFileText(), QStringLiteral("未选择文件"));
    // One or no file selected: the focused record is described.
    ASSERT_TRUE(std::holds_alternative<Details>(make(1, photo)));
    EXPECT_EQ(std::get<Details>(make(0, photo)).title, QStringLiteral("a.jpg"));
}

TEST(InfoPanelContent, RowsByWhatTheRecordKnows)
{
    const QStringList all{QStringLiteral("格式"), QStringLiteral("尺寸"), QStringLiteral("大小"), QStringLiteral("修改时间"),
                          QStringLiteral("创建时间")};

    ImageRecord full = record(QStringLiteral("a.jpg"), QStringLiteral("jpg"));
    full.width = 6000;
    full.height = 4000;
    full.createdAt = 1600000000;
    const Details d = std::get<Details>(make(1, full));
    EXPECT_EQ(labels(d), all);
    // The format is stored in lower case and shown in capitals.
    EXPECT_EQ(d.rows[0].value, QStringLiteral("JPG"));
    EXPECT_EQ(d.rows[1].value, QStringLiteral("6000 × 4000")); // no digit grouping
    EXPECT_EQ(d.rows[2].value, InfoFormatters::fileSize(2500000));
    EXPECT_EQ(d.rows[3].value, InfoFormatters::wrappableDateTime(1700000000));
    EXPECT_EQ(d.rows[4].value, InfoFormatters::wrappableDateTime(1600000000));
    EXPECT_TRUE(d.showsLocation);
    EXPECT_EQ(d.path, QStringLiteral("/photos/a.jpg"));
    EXPECT_EQ(d.modifiedAt, 1700000000);

    struct Case {
        const char* name;
        ImageRecord record;
        QStringList labels;
        QString format;
        // True for the photo formats here, RAW included, and false for the video and for the file
        // without an extension.
        bool location;
    };
    ImageRecord onlyWidth = record(QStringLiteral("b.png"), QStringLiteral("png"));
    // The height stays unset, and half a pixel size is not shown: the dimensions row is left out
    // altogether.
    onlyWidth.width = 10;
    ImageRecord empty = record(QStringLiteral("zero.jpg"), QStringLiteral("jpg"));
    // Zero does not count as unknown here. The size and time rows stay, unlike the row for missing
    // dimensions.
    empty.fileSize = 0;
    empty.modifiedAt = 0;
    const QStringList basic{QStringLiteral("格式"), QStringLiteral("大小"), QStringLiteral("修改时间")};
    const Case cases[] = {
        {"no extension", record(QStringLiteral("README"), QString()), basic, QStringLiteral("文件"), false},
        {"a video", record(QStringLiteral("clip.mov"), QStringLiteral("mov")), basic, QStringLiteral("MOV"), false},
        {"a RAW photo", record(QStringLiteral("x.cr2"), QStringLiteral("cr2")), basic, QStringLiteral("CR2"), true},
        {"pixel size half known", onlyWidth, basic, QStringLiteral("PNG"), true},
        {"size and time zero", empty, basic, QStringLiteral("JPG"), true},
    };
    for (const Case& c : cases) {
        const Details details = std::get<Details>(make(1, c.record));
        EXPECT_EQ(labels(details), c.labels) << c.name;
        EXPECT_EQ(details.rows[0].value, c.format) << c.name;
        EXPECT_EQ(details.showsLocation, c.location) << c.name;
    }
    EXPECT_EQ(std::get<Details>(make(1, empty)).rows[1].value, InfoFormatters::fileSize(0));

    // A line break in a name never adds a line to the title; the path row
    // keeps the path as stored, to be copied.
    const Details broken = std::get<Details>(make(1, record(QStringLiteral("a\nb.jpg"), QStringLiteral("jpg"))));
    // The line break is replaced by U+FFFD in the title alone.
    EXPECT_EQ(broken.title, QStringLiteral("a\uFFFDb.jpg"));
    EXPECT_EQ(broken.path, QStringLiteral("/photos/a\nb.jpg"));
}

TEST(InfoPanelContent, EqualRecordsGiveEqualContentSoNothingIsRebuilt)
{
    ImageRecord r = record(QStringLiteral("a.jpg"), QStringLiteral("jpg"));
    const Content before = make(1, r);
    r.lastScannedAt = 99; // a field the panel does not show
    // Content built from a changed record still compares equal as long as what it shows is the
    // same. Setting both width and height below adds the dimensions row, and the two then differ.
    EXPECT_EQ(make(1, r), before);
    r.width = 10;
    r.height = 20;
    EXPECT_NE(make(1, r), before); // the pixel size arrived
}
