#include "App/Browser/DetailsRows.h"
#include "Utilities/InfoFormatters.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include <limits>

using namespace DetailsRows;
using Key = AppState::SortKey;

TEST(DetailsRows, FolderOrderPerKeyAndDirection)
{
    const QStringList folders{QStringLiteral("/f/A"), QStringLiteral("/f/B"), QStringLiteral("/f/C"), QStringLiteral("/f/D")};
    // D's date is not known (yet): it counts as 0.
    const QHash<QString, double> dates{{QStringLiteral("/f/A"), 30}, {QStringLiteral("/f/B"), 10}, {QStringLiteral("/f/C"), 10}};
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
    EXPECT_FALSE(sortColumn(Key::CreatedAt));
    EXPECT_EQ(sortColumn(Key::Format), Column::Type);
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
    for (double nothing : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300})
        EXPECT_TRUE(dateText(nothing).isEmpty()) << nothing;
    EXPECT_EQ(dateText(1700000000.4), InfoFormatters::shortDateTime(1700000000.4));
    EXPECT_FALSE(dateText(1700000000.4).contains(QStringLiteral(":20"))) << "no seconds";
}

TEST(DetailsRows, TypesByExtension)
{
    EXPECT_EQ(typeText(QString()), QStringLiteral("文件"));
    EXPECT_EQ(typeText(QStringLiteral("zzqx")), QStringLiteral("ZZQX 文件"));
    // The catch-all binary type names no type.
    EXPECT_EQ(typeText(QStringLiteral("bin")), QStringLiteral("BIN 文件"));
    const QString jpeg = typeText(QStringLiteral("jpg"));
    EXPECT_FALSE(jpeg.isEmpty());
    EXPECT_NE(jpeg, QStringLiteral("JPG 文件"));
    EXPECT_EQ(typeText(QStringLiteral("JPG")), jpeg);
    EXPECT_EQ(folderTypeText(), QStringLiteral("文件夹"));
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
