#include "App/Header/Breadcrumbs.h"

#include <gtest/gtest.h>

using Breadcrumbs::Crumb;

TEST(Breadcrumbs, OneCrumbPerComponentOfTheCleanedPath)
{
    struct Case {
        std::optional<QString> folder;
        std::optional<QString> rootLabel;
        QList<Crumb> expected;
    } cases[] = {
        {std::nullopt, QStringLiteral("System"), {}},
        {QStringLiteral("/"), QStringLiteral("Debian"), {{QStringLiteral("Debian"), QStringLiteral("/")}}},
        {QStringLiteral("/"), std::nullopt, {{QStringLiteral("/"), QStringLiteral("/")}}},
        {QStringLiteral("/"), QString(), {{QStringLiteral("/"), QStringLiteral("/")}}},
        {QStringLiteral("//home/./me/../you/"), std::nullopt,
         {{QStringLiteral("/"), QStringLiteral("/")},
          {QStringLiteral("home"), QStringLiteral("/home")},
          {QStringLiteral("you"), QStringLiteral("/home/you")}}},
        // Names are shown literally: "&" stays single, line breaks become U+FFFD.
        {QStringLiteral("/a&b/line\nbreak"), QStringLiteral("Disk\n1"),
         {{QStringLiteral("Disk\uFFFD1"), QStringLiteral("/")},
          {QStringLiteral("a&b"), QStringLiteral("/a&b")},
          {QStringLiteral("line\uFFFDbreak"), QStringLiteral("/a&b/line\nbreak")}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Breadcrumbs::crumbs(c.folder, c.rootLabel), c.expected) << c.folder.value_or("<none>").toStdString();
}

TEST(Breadcrumbs, LongNamesAreNeverShortened)
{
    QString name;
    for (int i = 0; i < 85; ++i) // 255 bytes of UTF-8
        name += QStringLiteral("图");
    const QList<Crumb> crumbs = Breadcrumbs::crumbs(QStringLiteral("/x/") + name, std::nullopt);
    ASSERT_EQ(crumbs.size(), 3);
    EXPECT_EQ(crumbs.last().name, name);
}

TEST(Breadcrumbs, CrumbsGiveWayFromTheRootOneAtATime)
{
    // Crumbs 40, 30, 20, 10 wide; chevron 5, marker 8.
    const QList<double> widths{40, 30, 20, 10};
    const double full = 40 + 30 + 20 + 10 + 3 * 5;     // 115: row 0
    const double from1 = 8 + 30 + 20 + 10 + 3 * 5;     // 83
    const double from2 = 8 + 20 + 10 + 2 * 5;          // 48
    const double from3 = 8 + 10 + 5;                   // 23
    struct Case {
        double available;
        int expected;
    } cases[] = {
        {1000, 0}, {full, 0}, {full - 0.5, 1}, {from1, 1}, {from1 - 1, 2},
        {from2, 2}, {from2 - 1, 3}, {from3, 3},
        {from3 - 1, 3}, // nothing fits: the marker and the last crumb anyway
        {0, 3}, {-10, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Breadcrumbs::visibleFrom(widths, 5, 8, c.available), c.expected) << c.available;
}

TEST(Breadcrumbs, CollapseEdgeCases)
{
    // No crumbs and a lone crumb always show from the start, whatever the width.
    EXPECT_EQ(Breadcrumbs::visibleFrom({}, 5, 8, 0), 0);
    EXPECT_EQ(Breadcrumbs::visibleFrom({500}, 5, 8, 10), 0);
    // A marker wider than the first crumb: row 1 is wider than row 0, so row 0
    // fits first and is taken.
    EXPECT_EQ(Breadcrumbs::visibleFrom({4, 50}, 5, 20, 59), 0);
    EXPECT_EQ(Breadcrumbs::visibleFrom({4, 50}, 5, 20, 58), 1);
    // A deep path stays linear: 10,000 crumbs in one call.
    const QList<double> deep(10000, 10.0);
    EXPECT_EQ(Breadcrumbs::visibleFrom(deep, 2, 8, 8 + 3 * 12), 9997);
}
