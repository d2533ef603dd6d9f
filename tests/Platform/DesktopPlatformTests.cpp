/*
 * Checks how the desktop's wishes become the program's own: a dark or light look, and what a
 * double click on the titlebar does. For the double click the program's own setting comes first,
 * then the desktop's answer, then zoom. The mapping functions are tested with plain values;
 * DesktopSetting is tested against a GNOME schema that FakeGnomeSettings provides.
 */
#include "Platform/ColorSchemePreference.h"
#include "Platform/DesktopPreferences.h"
#include "Platform/DesktopSession.h"
#include "Platform/DesktopSetting.h"
#include "Platform/FakeGnomeSettings.h"
#include "Utilities/JsonSettingsFormat.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using Action = DesktopPreferences::TitlebarDoubleClick;

TEST(ColorSchemePreference, NoSessionBusMeansLight)
{
    QTemporaryDir runtime;
    // A session bus can be found by this address or by a socket in the runtime folder, so the one
    // is unset and the other pointed at an empty folder.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    EXPECT_FALSE(DesktopSession::hasSessionBus());
    ColorSchemePreference preference;
    EXPECT_FALSE(preference.prefersDark());
}

// isDarkValue gives a plain yes or no, while statedDarkValue keeps "nothing stated" apart from
// light: 0 is false to the first and nullopt to the second, 2 is false to both.
TEST(ColorSchemePreference, PortalValuesMapToDarkOnlyForPreferDark)
{
    EXPECT_TRUE(ColorSchemePreference::isDarkValue(QVariant(uint(1))));
    EXPECT_FALSE(ColorSchemePreference::isDarkValue(QVariant(uint(0))));
    EXPECT_FALSE(ColorSchemePreference::isDarkValue(QVariant(uint(2))));
    EXPECT_FALSE(ColorSchemePreference::isDarkValue(QVariant()));
    // Only 1 and 2 state a look; 0 and anything else leave it to the platform.
    EXPECT_EQ(ColorSchemePreference::statedDarkValue(QVariant(uint(1))), true);
    EXPECT_EQ(ColorSchemePreference::statedDarkValue(QVariant(uint(2))), false);
    EXPECT_EQ(ColorSchemePreference::statedDarkValue(QVariant(uint(0))), std::nullopt);
    EXPECT_EQ(ColorSchemePreference::statedDarkValue(QVariant(uint(7))), std::nullopt);
    EXPECT_EQ(ColorSchemePreference::statedDarkValue(QVariant()), std::nullopt);
}

TEST(DesktopPreferences, OwnPreferenceDecidesTheDoubleClick)
{
    QTemporaryDir dir;
    FakeGnomeSettings gnome; // no desktop answer behind it
    auto defaults = JsonSettingsFormat::open(dir.filePath(QStringLiteral("s.json")));
    const QString key = QStringLiteral("AppleActionOnDoubleClick");
    // The own setting is matched by exact case: "minimize" is not "Minimize" and gives zoom, yet
    // it still keeps the desktop's "none" from being used.
    const QList<QPair<QVariant, Action>> rows {
        { QStringLiteral("Minimize"), Action::minimize },
        { QStringLiteral("None"), Action::none },
        { QStringLiteral("Maximize"), Action::zoom },
        { QStringLiteral("minimize"), Action::zoom },
    };
    for (const auto& [value, expected] : rows) {
        defaults->setValue(key, value);
        // The own preference wins over the desktop's.
        EXPECT_EQ(DesktopPreferences::titlebarDoubleClickAction(defaults.get(), QStringLiteral("none")), expected)
            << value.toString().toStdString();
    }
    // With the key gone the desktop's answer counts, and without one, or without any settings
    // object, the action is zoom.
    defaults->remove(key);
    EXPECT_EQ(DesktopPreferences::titlebarDoubleClickAction(defaults.get(), std::nullopt), Action::zoom);
    EXPECT_EQ(DesktopPreferences::titlebarDoubleClickAction(nullptr, std::nullopt), Action::zoom);
    // The same lower-case word that gave zoom as an own preference is the desktop's spelling, so
    // here it means minimize.
    EXPECT_EQ(DesktopPreferences::titlebarDoubleClickAction(defaults.get(), QStringLiteral("minimize")),
              Action::minimize);
}

TEST(DesktopPreferences, FallsBackToGnomesTitlebarSetting)
{
    EXPECT_EQ(DesktopPreferences::fromGnomeAction(QStringLiteral("minimize")), Action::minimize);
    EXPECT_EQ(DesktopPreferences::fromGnomeAction(QStringLiteral("none")), Action::none);
    EXPECT_EQ(DesktopPreferences::fromGnomeAction(QStringLiteral("toggle-maximize")), Action::zoom);
    // An action with no counterpart here falls to zoom. These four checks need no gsettings tools,
    // so they run before the skip.
    EXPECT_EQ(DesktopPreferences::fromGnomeAction(QStringLiteral("lower")), Action::zoom);

    if (!FakeGnomeSettings::toolsAvailable())
        GTEST_SKIP() << "gsettings tools are not installed";
    // No session bus: GIO answers, at once, and its changes are followed.
    FakeGnomeSettings gnome;
    const QString schema = QStringLiteral("org.gnome.desktop.wm.preferences");
    const QString key = QStringLiteral("action-double-click-titlebar");
    // The schema must exist before set can give its key a value. Its default differs from the
    // value set next, so reading "minimize" proves that the set value was read and not the
    // default.
    ASSERT_TRUE(gnome.addSchema(schema, { { key, QStringLiteral("toggle-maximize") } }));
    // The value is GVariant text, so a string carries quotes of its own inside the C++ ones.
    ASSERT_TRUE(FakeGnomeSettings::set(schema, key, QStringLiteral("'minimize'")));
    DesktopSetting setting(DesktopSession::sessionBus(), { schema, key, schema, key });
    EXPECT_TRUE(setting.isAnswered());
    ASSERT_TRUE(setting.value());
    EXPECT_EQ(setting.value()->toString(), QStringLiteral("minimize"));
    ASSERT_TRUE(FakeGnomeSettings::set(schema, key, QStringLiteral("'none'")));
    // The change arrives some time after set returns, so it is waited for; the value is tested
    // first because an empty optional must not be dereferenced.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return setting.value() && setting.value()->toString() == QLatin1String("none"); }));

    // A schema this desktop lacks: answered, without a value.
    DesktopSetting missing(DesktopSession::sessionBus(), { schema, key, QStringLiteral("org.example.none"), key });
    EXPECT_TRUE(missing.isAnswered());
    // Just the third string differs from the setting above, so without a bus it is this schema
    // name that decides whether there is a value.
    EXPECT_FALSE(missing.value());
}
