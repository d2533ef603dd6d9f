/*
 * Checks how an appearance mode reaches the running application: its style, its palette and
 * whether that palette counts as dark. One test applies modes directly, one lets a settings store
 * drive them after install, and one asks for the decision alone, with the desktop's answer passed
 * in. The first two read the result back from QApplication, whose style and palette they share, so
 * each applies the modes it needs before it checks.
 */
#include "App/SettingsManager.h"
#include "App/Theme/LumvexTheme.h"
#include "Views/Common/Appearance.h"
#include "Views/Common/AppStyle.h"
#include "Views/Common/BandedScrollBarStyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>
#include <QTemporaryDir>

TEST(Appearance, ModesSetFusionAndTheirPalette)
{
    QTemporaryDir runtime;
    // Without a session bus address and with an empty runtime directory, the "system" step below
    // does not depend on the machine that runs the test.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

    Appearance::apply(AppearanceMode::dark);
    ASSERT_TRUE(qobject_cast<AppStyle*>(QApplication::style()));
    EXPECT_EQ(AppStyle::drawingStyleName(QApplication::style()).toLower(), QStringLiteral("fusion"));
    // Styles made over the application's draw with Fusion too.
    BandedScrollBarStyle banded;
    EXPECT_EQ(banded.baseStyle()->name().toLower(), QStringLiteral("fusion"));
    EXPECT_TRUE(LumvexTheme::isDark(QApplication::palette()));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Appearance::darkPalette().color(QPalette::Window));

    Appearance::apply(AppearanceMode::light);
    EXPECT_FALSE(LumvexTheme::isDark(QApplication::palette()));

    // No desktop to ask: "system" is light.
    Appearance::apply(AppearanceMode::dark);
    // Dark was applied just before, so a light palette here can't be left over.
    Appearance::apply(AppearanceMode::system);
    EXPECT_FALSE(LumvexTheme::isDark(QApplication::palette()));
}

TEST(Appearance, FollowsTheSettingsStore)
{
    QTemporaryDir dir;
    SettingsManager settings(dir.filePath(QStringLiteral("settings.json")));
    settings.setAppearanceMode(AppearanceMode::dark); // before install: stored only
    // Light goes first, so that dark after install can only come from the stored mode.
    Appearance::apply(AppearanceMode::light);
    EXPECT_FALSE(LumvexTheme::isDark(QApplication::palette()));

    Appearance::install(settings); // applies the stored mode
    EXPECT_TRUE(LumvexTheme::isDark(QApplication::palette()));
    settings.setAppearanceMode(AppearanceMode::light);
    EXPECT_FALSE(LumvexTheme::isDark(QApplication::palette()));
    settings.setAppearanceMode(AppearanceMode::dark);
    EXPECT_TRUE(LumvexTheme::isDark(QApplication::palette()));
    settings.setAppearanceHandler({});
}

TEST(Appearance, DarkOnlyForDarkOrADarkDesktopUnderSystem)
{
    EXPECT_TRUE(Appearance::isDark(AppearanceMode::dark, false));
    EXPECT_TRUE(Appearance::isDark(AppearanceMode::system, true));
    EXPECT_FALSE(Appearance::isDark(AppearanceMode::system, false));
    EXPECT_FALSE(Appearance::isDark(AppearanceMode::light, true));
}
