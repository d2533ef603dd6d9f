#include "App/Browser/DetailsColumnWidths.h"

#include "Utilities/JsonSettingsFormat.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <limits>

using namespace DetailsColumnWidths;

TEST(DetailsColumnWidths, StoredValuesOfAnotherFormCountAsEmpty)
{
    EXPECT_TRUE(read(QVariant()).isEmpty());
    EXPECT_TRUE(read(QStringLiteral("名称=200")).isEmpty());
    EXPECT_TRUE(read(QVariantList{200, 100}).isEmpty());
    EXPECT_TRUE(read(QVariantMap{{QStringLiteral("名称"), 200}, {QStringLiteral("大小"), QStringLiteral("90")}}).isEmpty());
    EXPECT_TRUE(read(QVariantMap{{QStringLiteral("名称"), true}}).isEmpty());
    const QHash<QString, double> widths = read(QVariantMap{{QStringLiteral("名称"), 200}, {QStringLiteral("大小"), 95.5}});
    EXPECT_EQ(widths.value(QStringLiteral("名称")), 200);
    EXPECT_EQ(widths.value(QStringLiteral("大小")), 95.5);
}

TEST(DetailsColumnWidths, OnlyUsableWidthsAreRestored)
{
    const QHash<QString, double> stored{{QStringLiteral("ok"), 200.4},    {QStringLiteral("small"), 59},
                                        {QStringLiteral("min"), 60},      {QStringLiteral("huge"), 1e12},
                                        {QStringLiteral("max"), 1048575}, {QStringLiteral("nan"), std::numeric_limits<double>::quiet_NaN()},
                                        {QStringLiteral("inf"), std::numeric_limits<double>::infinity()}};
    struct Case {
        const char* title;
        std::optional<int> expected;
    } cases[] = {{"ok", 200}, {"small", std::nullopt}, {"min", 60}, {"huge", std::nullopt},
                 {"max", 1048575}, {"nan", std::nullopt}, {"inf", std::nullopt}, {"absent", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(restored(stored, QString::fromUtf8(c.title), 60, 1048575), c.expected) << c.title;
}

TEST(DetailsColumnWidths, SavesMergeIntoWhatIsStoredAcrossViews)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.json"));
    {
        // A broken value is replaced by the first save.
        auto settings = JsonSettingsFormat::open(file);
        settings->setValue(QLatin1String(settingsKey), QStringLiteral("garbage"));
        settings->setValue(QLatin1String(settingsKey),
                           merged(settings->value(QLatin1String(settingsKey)),
                                  {{QStringLiteral("名称"), 300}, {QStringLiteral("大小"), 90}, {QString(), 50}}));
    }
    {
        // A second view with other columns keeps the first one's entries.
        auto settings = JsonSettingsFormat::open(file);
        settings->setValue(QLatin1String(settingsKey),
                           merged(settings->value(QLatin1String(settingsKey)), {{QStringLiteral("修改日期"), 170}}));
    }
    auto settings = JsonSettingsFormat::open(file);
    const QHash<QString, double> widths = read(settings->value(QLatin1String(settingsKey)));
    EXPECT_EQ(widths, (QHash<QString, double>{{QStringLiteral("名称"), 300}, {QStringLiteral("大小"), 90},
                                             {QStringLiteral("修改日期"), 170}}));
    EXPECT_EQ(restored(widths, QStringLiteral("名称"), 120, 1048575), 300);
}

// Name, date, type, size: name and then type give up width so the date and
// the size keep theirs; the size stretches over what is left.
TEST(DetailsColumnWidths, NarrowPanesTakeWidthFromTheNamesAndTypesFirst)
{
    const QList<int> wanted{280, 150, 130, 90};
    const QList<int> minimums{120, 140, 60, 80};
    const QList<int> narrowFirst{0, 2};
    struct Case {
        int available;
        QList<int> widths;
    } cases[] = {
        {900, {280, 150, 130, 340}}, // room to spare: the size stretches
        {640, {280, 150, 130, 80}},  // exactly the wanted widths with the size's minimum
        {600, {240, 150, 130, 80}},  // the name gives first
        {470, {120, 150, 120, 80}},  // then the type
        {400, {120, 150, 60, 80}},   // every narrowable column at its minimum
        {300, {120, 150, 60, 80}},   // no room for the minimums: they overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetailsColumnWidths::fitted(wanted, minimums, narrowFirst, c.available), c.widths) << c.available;
    // A wanted width under its minimum (a font grown since it was stored)
    // takes the minimum: a date or size is never narrower than its values.
    EXPECT_EQ(DetailsColumnWidths::fitted({280, 100, 130, 90}, minimums, narrowFirst, 900),
              (QList<int>{280, 140, 130, 350}));
    EXPECT_TRUE(DetailsColumnWidths::fitted({}, {}, narrowFirst, 500).isEmpty());
}
