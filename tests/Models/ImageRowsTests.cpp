#include "Models/ImageRows.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QList<ImageRecord> records(const QStringList& names)
{
    QList<ImageRecord> out;
    for (const QString& name : names)
        out.append(ImageRecord{.path = QStringLiteral("/p/") + name, .filename = name});
    return out;
}

QStringList names(const ImageRows& rows)
{
    QStringList out;
    for (const ImageRecord& r : rows)
        out << r.filename;
    return out;
}

} // namespace

// Picked rows read as the records they point at, in the rows' order, through
// every way a list is read; equality looks at the records, not the lists.
TEST(ImageRows, PickedRowsReadAsTheirRecordsInOrder)
{
    const QList<ImageRecord> listed = records({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                               QStringLiteral("d")});
    const ImageRows picked(listed, QList<qsizetype>{3, 0, 2});
    EXPECT_EQ(names(picked), (QStringList{QStringLiteral("d"), QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(picked.size(), 3);
    EXPECT_EQ(picked.at(1).filename, QStringLiteral("a"));
    EXPECT_EQ(picked.constLast().filename, QStringLiteral("c"));
    EXPECT_EQ(picked.value(3).path, QString());
    EXPECT_EQ(picked.rowAt(0), 3);
    EXPECT_EQ(std::find_if(picked.cbegin(), picked.cend(), [](const ImageRecord& r) { return r.filename == QLatin1String("c"); })
                  - picked.cbegin(),
              2);
    EXPECT_TRUE(picked.records().isSharedWith(listed));
    EXPECT_EQ(picked.toList(), records({QStringLiteral("d"), QStringLiteral("a"), QStringLiteral("c")}));

    // Every record, and the same records picked as every row, are equal lists.
    const ImageRows whole(listed);
    EXPECT_EQ(whole, ImageRows(listed, QList<qsizetype>{0, 1, 2, 3}));
    EXPECT_EQ(whole, ImageRows(records({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                        QStringLiteral("d")})));
    EXPECT_NE(whole, picked);
    EXPECT_TRUE(ImageRows(listed, {}).isEmpty());
    EXPECT_FALSE(ImageRows(listed, {}).isSharedWith(ImageRows(listed)));

    // The same rows of records read again keep their order.
    QList<ImageRecord> sized = listed;
    sized[3].width = 40;
    const ImageRows again = picked.withRecords(sized);
    EXPECT_EQ(again.constFirst().width, 40);
    EXPECT_EQ(names(again), names(picked));
    EXPECT_FALSE(again.isSharedWith(picked));
}

// A record added after the shared ones is read through the rows like any
// other, leaves the shared list as it was, and is found by path; lists made
// from other stores are neither shared nor, when their records differ, equal.
TEST(ImageRows, AddedRecordsReadAsTheRestAndLeaveTheSharedOnesAlone)
{
    const QList<ImageRecord> listed = records({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    const ImageRows whole(listed);
    const ImageRows grown = whole.withAdded(ImageRecord{.path = QStringLiteral("/p/z"), .filename = QStringLiteral("z")});
    EXPECT_EQ(names(grown), names(whole)); // not in a row yet
    EXPECT_EQ(grown.storedCount(), 4);
    EXPECT_TRUE(grown.records().isSharedWith(listed));
    EXPECT_FALSE(grown.isSharedWith(whole));

    // "b" renamed to "z": its row points at the added record.
    const ImageRows renamed = grown.withRows(QList<qsizetype>{0, 3, 2});
    EXPECT_EQ(names(renamed), (QStringList{QStringLiteral("a"), QStringLiteral("z"), QStringLiteral("c")}));
    EXPECT_EQ(renamed.at(1).path, QStringLiteral("/p/z"));
    EXPECT_EQ(renamed.toList(), records({QStringLiteral("a"), QStringLiteral("z"), QStringLiteral("c")}));
    EXPECT_EQ(renamed, ImageRows(records({QStringLiteral("a"), QStringLiteral("z"), QStringLiteral("c")})));
    EXPECT_EQ(names(whole), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(names(ImageRows(listed)), names(whole));

    // Sized again: the same rows of the new records and the added ones.
    QList<ImageRecord> sized = listed;
    sized[2].width = 7;
    const ImageRows again = renamed.withRecords(sized, renamed.added());
    EXPECT_EQ(names(again), names(renamed));
    EXPECT_EQ(again.at(2).width, 7);
    EXPECT_EQ(again.at(1).path, QStringLiteral("/p/z"));

    struct Find {
        const ImageRows* rows;
        const char* path;
        qsizetype from;
        qsizetype index;
    } const finds[] = {
        {&whole, "/p/b", 0, 1},  {&whole, "/p/b", 2, -1},   {&whole, "/p/q", 0, -1},   {&renamed, "/p/z", 0, 1},
        {&renamed, "/p/b", 0, -1}, {&renamed, "/p/c", 1, 2}, {&renamed, "/p/a", -3, 0}, {&again, "/p/c", 0, 2},
    };
    for (const Find& f : finds)
        EXPECT_EQ(f.rows->indexOfPath(QString::fromUtf8(f.path), f.from), f.index) << f.path << " from " << f.from;
}
