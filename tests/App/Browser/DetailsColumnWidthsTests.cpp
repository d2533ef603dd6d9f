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
