/*
 * Checks the rules behind the details list without a view: the order of folders, what a header
 * click does to the sort, and the texts for dates, types, sizes and the detail line. Sorting runs
 * through small tables of input and result. Where a text depends on the locale or the MIME
 * database, the expected value is mostly asked of Qt or InfoFormatters instead of being spelled
 * out. One test swaps the default locale and the catalog, which the whole process shares, and puts
 * both back before it compares.
 */
#include "App/Browser/DetailsRows.h"
#include "Utilities/InfoFormatters.h"
#include "Utilities/Localization.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <QMimeDatabase>

#include <algorithm>
#include <limits>

using namespace DetailsRows;
using Key = AppState::SortKey;

TEST(DetailsRows, FolderOrderPerKeyAndDirection)
{
    const QStringList folders{QStringLiteral("/f/A"), QStringLiteral("/f/B"), QStringLiteral("/f/C"), QStringLiteral("/f/D")};
    // D's date is not known (yet): it counts as 0.
    const QHash<QString, double> dates{{QStringLiteral("/f/A"), 30}, {QStringLiteral("/f/B"), 10}, {QStringLiteral("/f/C"), 10}};
    // Of the keys listed, the name and the modified date order folders; the other three leave the
    // listing order alone even when descending. A descending sort is the ascending one reversed,
    // ties included: dates D 0, B 10, C 10, A 30 give DBCA upwards and ACBD downwards, so C then
    // comes before B.
    struct Case {
        Key key;
        bool ascending;
        const char* expected;
    } cases[] = {
        {Key::Filename, true, "ABCD"},
        {Key::Filename, false, "DCBA"},
        {Key::ModifiedAt, true, "DBCA"},  // equal dates keep their listing order
        {Key::ModifiedAt, false, "ACBD"},
        {Key::FileSize, false, "ABCD"},
        {Key::CreatedAt, false, "ABCD"},
        {Key::Format, false, "ABCD"},
    };
    for (const Case& c : cases) {
        QString order;
        for (const QString& f : orderedFolders(folders, dates, c.key, c.ascending))
            order += f.right(1);
        EXPECT_EQ(order, QString::fromLatin1(c.expected)) << int(c.key) << c.ascending;
    }
}

TEST(DetailsRows, HeaderClicksWriteTheSort)
{
    // The creation date is a valid sort key without a column of its own, so the optional comes
    // back empty.
    EXPECT_FALSE(sortColumn(Key::CreatedAt));
    EXPECT_EQ(sortColumn(Key::Format), Column::Type);
    // A click on the column that already sorts flips its direction; a click on another one starts
    // ascending, whatever the direction was before.
    struct Case {
        Column clicked;
        Sort before;
        Sort after;
    } cases[] = {
        {Column::ModifiedAt, {Key::CreatedAt, false}, {Key::ModifiedAt, true}},
        {Column::ModifiedAt, {Key::ModifiedAt, true}, {Key::ModifiedAt, false}},
        {Column::ModifiedAt, {Key::ModifiedAt, false}, {Key::ModifiedAt, true}},
        {Column::Name, {Key::ModifiedAt, false}, {Key::Filename, true}},
        {Column::Type, {Key::Filename, true}, {Key::Format, true}},
        {Column::Size, {Key::FileSize, true}, {Key::FileSize, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(headerClicked(c.clicked, c.before), c.after) << int(c.clicked);
    // Every column's key shows on that column.
    for (const ColumnInfo& info : columns())
        EXPECT_EQ(sortColumn(headerClicked(info.column, {Key::CreatedAt, true}).key), info.column) << info.title;
}

TEST(DetailsRows, DatesOnlyWhenThereIsOne)
{
    // 1e300 is finite and positive, so tests for sign, NaN and infinity alone would let it
    // through, yet no 64-bit count of seconds can hold it.
    for (double nothing : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300})
        EXPECT_TRUE(dateText(nothing).isEmpty()) << nothing;
    // This moment is 22:13:20 UTC. Offsets of whole minutes leave the seconds at 20, so a text
    // that showed seconds would contain ":20".
    EXPECT_EQ(dateText(1700000000.4), InfoFormatters::shortDateTime(1700000000.4));
    EXPECT_FALSE(dateText(1700000000.4).contains(QStringLiteral(":20"))) << "no seconds";
}

TEST(DetailsRows, TypesByExtension)
{
    EXPECT_EQ(typeText(QString()), QStringLiteral("文件"));
    EXPECT_EQ(typeText(QStringLiteral("zzqx")), QStringLiteral("ZZQX 文件"));
    // The catch-all binary type names no type.
    EXPECT_EQ(typeText(QStringLiteral("bin")), QStringLiteral("BIN 文件"));
    // The wording for jpg belongs to the system, so only its traits are checked: it is not empty,
    // not the fallback built from the extension, and the same for either letter case.
    const QString jpeg = typeText(QStringLiteral("jpg"));
    EXPECT_FALSE(jpeg.isEmpty());
    EXPECT_NE(jpeg, QStringLiteral("JPG 文件"));
    EXPECT_EQ(typeText(QStringLiteral("JPG")), jpeg);
    EXPECT_EQ(folderTypeText(), QStringLiteral("文件夹"));
}

TEST(DetailsRows, VideoTypesSayTaiwansWordInTraditionalChinese)
{
    const QLocale before;
    const QLocale taiwan(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan);
    QLocale::setDefault(taiwan);
    ASSERT_TRUE(Localization::installCatalog(taiwan));
    const QString video = typeText(QStringLiteral("mp4"));
    const QString picture = typeText(QStringLiteral("png"));
    const QString systemVideo = QMimeDatabase().mimeTypeForName(QStringLiteral("video/mp4")).comment();
    const QString systemPicture = QMimeDatabase().mimeTypeForName(QStringLiteral("image/png")).comment();
    // The texts are already held as strings, so the language can go back before the checks. The
    // last check depends on that: it shows that typeText does not hold on to the answer of an
    // earlier language.
    QLocale::setDefault(before);
    Localization::installCatalog(before);
    EXPECT_FALSE(video.contains(QStringLiteral("視訊"))) << video.toStdString();
    // Built from the system's own text, so it also holds when that text lacks the word and the
    // replacement changes nothing.
    EXPECT_EQ(video, QString(systemVideo).replace(QStringLiteral("視訊"), QStringLiteral("影片")));
    EXPECT_EQ(picture, systemPicture);
    // Asked again in the language it started with, the system's words come back.
    EXPECT_EQ(typeText(QStringLiteral("mp4")), QMimeDatabase().mimeTypeForName(QStringLiteral("video/mp4")).comment());
}

// The samples a column is measured by are at least as long as any value it
// shows: a size of any unit, a date of any month and hour.
TEST(DetailsRows, WidestSamplesCoverEveryValue)
{
    const auto longest = [](const QStringList& texts) {
        qsizetype out = 0;
        for (const QString& t : texts)
            out = std::max(out, t.size());
        return out;
    };
    const qsizetype size = longest(widestSizeTexts());
    // Values near a change of digits or unit: to one decimal, 999'949 is 999.9 thousand while
    // 999'999 rounds up to 1000.0.
    for (const qint64 bytes : {qint64(0), qint64(7), qint64(999), qint64(1000), qint64(123'456), qint64(999'949),
                               qint64(999'999), qint64(55'600'000), qint64(3'200'000'000), qint64(1) << 50})
        EXPECT_LE(sizeText(bytes).size(), size) << sizeText(bytes).toStdString();
    const qsizetype date = longest(widestDateTexts());
    for (int month = 1; month <= 12; ++month)
        for (const int day : {1, 9, 10, 31})
            for (const int hour : {0, 9, 12, 23}) {
                const QDate when(2026, month, 1);
                // The day is capped at the month's length: 31 in February 2026 becomes the 28th
                // instead of spilling into March.
                const QDateTime moment(when.addDays(std::min(day, when.daysInMonth()) - 1), QTime(hour, 5));
                EXPECT_LE(dateText(double(moment.toSecsSinceEpoch())).size(), date);
            }
}

TEST(DetailsRows, DetailLineShowsThePartsThatApply)
{
    ImageRecord r;
    r.fileSize = 2'500'000;
    r.format = QStringLiteral("jpg");
    const QString size = sizeText(r.fileSize);
    EXPECT_EQ(size, QLocale().formattedDataSize(2'500'000, 1, QLocale::DataSizeSIFormat));
    EXPECT_EQ(detailLine(r), size + QStringLiteral(" · JPG"));
    r.width = 4000;
    EXPECT_EQ(detailLine(r), size + QStringLiteral(" · JPG")) << "a width without a height is no size";
    r.height = 3000;
    EXPECT_EQ(detailLine(r), QStringLiteral("4000 × 3000 · ") + size + QStringLiteral(" · JPG"));
    r.format.clear();
    EXPECT_EQ(detailLine(r), QStringLiteral("4000 × 3000 · ") + size);
}
