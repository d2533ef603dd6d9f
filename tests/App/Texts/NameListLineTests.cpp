#include "App/Texts/NameListLine.h"

#include "Utilities/Localization.h"

#include <gtest/gtest.h>

namespace {

// One unit per character, so a room is a number of characters.
qreal characters(const QString& line)
{
    return qreal(line.size());
}

QString done(const QString& list)
{
    return Localization::format("已完成 %lld 张：%@", 3, list);
}

} // namespace

TEST(NameListLine, HoldsWholeNamesThenAnEllipsis)
{
    const QStringList names{QStringLiteral("a.jpg"), QStringLiteral("bb.jpg"), QStringLiteral("ccc.jpg")};
    // "已完成 3 张：" is 8 characters; each name adds its length and "、".
    struct Case {
        qreal room;
        QString shown;
    } cases[] = {
        {100, QStringLiteral("已完成 3 张：a.jpg、bb.jpg、ccc.jpg")},
        {28, QStringLiteral("已完成 3 张：a.jpg、bb.jpg、ccc.jpg")}, // exactly the whole line
        {27, QStringLiteral("已完成 3 张：a.jpg、bb.jpg、…")},       // the last name never half shown
        {22, QStringLiteral("已完成 3 张：a.jpg、bb.jpg、…")},
        {21, QStringLiteral("已完成 3 张：a.jpg、…")},
        {15, QStringLiteral("已完成 3 张：a.jpg、…")},
        {14, QStringLiteral("已完成 3 张：…")},
        {3, QStringLiteral("已完成 3 张：…")}, // the count stays, however narrow
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameListLine::fitted(names, done, characters, c.room), c.shown) << c.room;
}

TEST(NameListLine, ALongListIsMeasuredAFewTimes)
{
    QStringList names;
    for (int i = 0; i < 10000; ++i)
        names << QStringLiteral("f%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
    int measured = 0;
    const auto width = [&measured](const QString& line) {
        ++measured;
        return characters(line);
    };
    // Room for the sentence, three names with their separators and "…".
    const QString shown = NameListLine::fitted(names, done, width, 8 + 3 * 11 + 1);
    EXPECT_EQ(shown, QStringLiteral("已完成 3 张：f00000.jpg、f00001.jpg、f00002.jpg、…"));
    EXPECT_LE(measured, 20);
}
