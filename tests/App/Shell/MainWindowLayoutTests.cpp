/*
 * The sidebar's width and visibility are followed from the settings store into MainWindowLayout
 * and back. Building a layout reads both keys and replaces an unusable value in memory without
 * touching the store. Later changes take two paths: visibility is written by its setter, while a
 * width stays in memory until storeSidebarWidth is called. Each store is a JSON file in a
 * temporary folder of its own.
 */
#include "App/Shell/MainWindowLayout.h"
#include "Utilities/JsonSettingsFormat.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <limits>

namespace {

// An empty optional leaves the key out of the store, which is a different case from a key holding
// a value of the wrong type.
struct StoredCase {
    const char* label;
    std::optional<QVariant> width;
    std::optional<QVariant> visible;
    double expectedWidth;
    bool expectedVisible;
};

} // namespace

// Stored values of the wrong type or out of range give the defaults and are
// left as stored.
TEST(MainWindowLayout, ReadsStoredValuesOrTheirDefaults)
{
    // A stored width counts from 160 to 320, both included. Outside that range it falls back to
    // 200 and is not moved to the nearest bound: 100 gives 200, not 160. Types are strict too: the
    // text "false" and the number 0 both leave the sidebar visible.
    const std::vector<StoredCase> cases = {
        {"absent", std::nullopt, std::nullopt, 200, true},
        {"lower bound", 160.0, false, 160, false},
        {"upper bound", 320, true, 320, true},
        {"inside", 250.5, std::nullopt, 250.5, true},
        {"too narrow", 100, std::nullopt, 200, true},
        {"too wide", 400, std::nullopt, 200, true},
        {"huge", 1e308, std::nullopt, 200, true},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), std::nullopt, 200, true},
        {"text", QStringLiteral("wide"), QStringLiteral("false"), 200, true},
        {"numeric text", QStringLiteral("250"), 0, 200, true},
        {"boolean width", true, std::nullopt, 200, true},
    };
    for (const StoredCase& c : cases) {
        // A new folder for each row, so that a row without a value finds no key left by the row
        // before.
        QTemporaryDir dir;
        auto stored = JsonSettingsFormat::open(dir.filePath(QStringLiteral("settings.json")));
        QSettings& defaults = *stored;
        if (c.width)
            defaults.setValue(QStringLiteral("sidebarWidth"), *c.width);
        if (c.visible)
            defaults.setValue(QStringLiteral("sidebarVisible"), *c.visible);
        // Read before the layout is built, as the reference for the check that reading wrote
        // nothing back.
        const QVariant storedWidth = defaults.value(QStringLiteral("sidebarWidth"));
        MainWindowLayout layout(&defaults);
        EXPECT_EQ(layout.sidebarWidth(), c.expectedWidth) << c.label;
        EXPECT_EQ(layout.isSidebarVisible(), c.expectedVisible) << c.label;
        EXPECT_FALSE(layout.shownTheme().has_value());
        // Nothing rewritten (NaN never compares equal: compare its type).
        EXPECT_EQ(defaults.value(QStringLiteral("sidebarWidth")).typeId(), storedWidth.typeId()) << c.label;
        if (c.width && storedWidth == storedWidth) {
            EXPECT_EQ(defaults.value(QStringLiteral("sidebarWidth")), storedWidth) << c.label;
        }
    }
}

TEST(MainWindowLayout, VisibilityIsStoredAtOnceWidthOnlyWhenAskedAndDragWidthsClamp)
{
    QTemporaryDir dir;
    auto stored = JsonSettingsFormat::open(dir.filePath(QStringLiteral("settings.json")));
    QSettings& defaults = *stored;
    defaults.setValue(QStringLiteral("sidebarWidth"), 180.0);
    MainWindowLayout layout(&defaults);
    int visibleSignals = 0;
    QObject::connect(&layout, &MainWindowLayout::isSidebarVisibleChanged, [&] { ++visibleSignals; });

    layout.setSidebarVisible(false);
    EXPECT_EQ(defaults.value(QStringLiteral("sidebarVisible")), QVariant(false));
    // Setting the value already held must not signal again, so the count stays at 1.
    layout.setSidebarVisible(false);
    EXPECT_EQ(visibleSignals, 1);

    // A drag publishes every width; only its end writes.
    layout.setSidebarWidth(300);
    EXPECT_EQ(layout.sidebarWidth(), 300);
    EXPECT_EQ(defaults.value(QStringLiteral("sidebarWidth")).toDouble(), 180.0);
    layout.storeSidebarWidth();
    EXPECT_EQ(defaults.value(QStringLiteral("sidebarWidth")).toDouble(), 300.0);

    // A dragged width goes to the nearest bound, unlike a stored one: 820 gives 320, where a
    // stored 400 gives the default 200. NaN has no nearest bound and ends at 160.
    const std::vector<std::pair<double, double>> clamps = {
        {-50, 160}, {160, 160}, {161, 161}, {320, 320}, {820, 320}, {std::numeric_limits<double>::quiet_NaN(), 160}};
    for (const auto& [in, out] : clamps)
        EXPECT_EQ(MainWindowLayout::clampedWidth(in), out) << in;
    JsonSettingsFormat::waitForSaves(); // before its folder goes
}
