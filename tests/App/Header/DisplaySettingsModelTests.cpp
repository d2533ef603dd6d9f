/*
 * Checks the functions behind the display settings panel: which rows they list and enable for
 * given inputs, the choices offered by the pickers, and the value the size slider shows. They are
 * called with plain values, so no window or application state is set up. Rows come back as a list
 * in display order, with the enabled flag beside each row, and the two helpers below read one or
 * the other.
 */
#include "App/Header/DisplaySettingsModel.h"

#include <gtest/gtest.h>

#include <limits>

using namespace DisplaySettingsModel;
using Language = SettingsManager::AppLanguage;

namespace {

// Drops the enabled flags and keeps the order, so a whole panel can be compared with one list.
QList<Row> shown(const QList<RowState>& rows)
{
    QList<Row> out;
    for (const RowState& r : rows)
        out.append(r.row);
    return out;
}

bool enabled(const QList<RowState>& rows, Row row)
{
    for (const RowState& r : rows) {
        if (r.row == row)
            return r.enabled;
    }
    // Reports the missing row as a failure of its own. The false returned next would otherwise
    // satisfy an EXPECT_FALSE for a row that is not there.
    ADD_FAILURE() << "row not shown";
    return false;
}

} // namespace

TEST(DisplaySettingsModel, RowsFollowViewModeAndLanguage)
{
    const QList<Row> always{Row::Heading, Row::InfoPanelDefault, Row::InfoPanelNote, Row::FolderColor, Row::Theme,
                            Row::Language, Row::UpdateHeading, Row::Version, Row::CheckForUpdates, Row::UpdateNote,
                            Row::Settings};
    struct Case {
        const char* name;
        Inputs inputs;
        bool iconSize;
        // Relaunch is listed when the two languages in the inputs differ, as with en and system,
        // and not when both are zhHant.
        bool relaunch;
    } cases[] = {
        {"grid", {AppState::ViewMode::Grid}, true, false},
        {"list", {AppState::ViewMode::List}, false, false},
        {"details", {AppState::ViewMode::Details}, false, false},
        {"another language chosen", {AppState::ViewMode::List, Language::en, Language::system}, false, true},
        {"the launch language chosen again", {AppState::ViewMode::Grid, Language::zhHant, Language::zhHant}, true, false},
    };
    for (const Case& c : cases) {
        const QList<Row> rows = shown(DisplaySettingsModel::rows(c.inputs));
        EXPECT_EQ(rows.contains(Row::IconSize), c.iconSize) << c.name;
        EXPECT_EQ(rows.contains(Row::Relaunch), c.relaunch) << c.name;
        // With the two conditional rows taken out, the remaining rows must equal the fixed list in
        // every case, order included.
        QList<Row> rest = rows;
        rest.removeAll(Row::IconSize);
        rest.removeAll(Row::Relaunch);
        EXPECT_EQ(rest, always) << c.name;
    }
}

TEST(DisplaySettingsModel, WhatIsNotThereYetIsShownDisabled)
{
    // The languages differ so that the Relaunch row is listed at all, which the checks on its
    // enabled flag need.
    Inputs in{AppState::ViewMode::Grid, Language::en, Language::system};
    QList<RowState> rows = DisplaySettingsModel::rows(in);
    EXPECT_TRUE(enabled(rows, Row::Theme));
    EXPECT_FALSE(enabled(rows, Row::Relaunch));
    EXPECT_FALSE(enabled(rows, Row::Settings));
    EXPECT_FALSE(enabled(rows, Row::CheckForUpdates));

    in.blocksThemeSwitch = true;
    in.canRelaunch = true;
    in.hasSettingsWindow = true;
    rows = DisplaySettingsModel::rows(in);
    EXPECT_FALSE(enabled(rows, Row::Theme));
    EXPECT_TRUE(enabled(rows, Row::Relaunch));
    EXPECT_TRUE(enabled(rows, Row::Settings));
    // None of the three flags set above enables this row.
    EXPECT_FALSE(enabled(rows, Row::CheckForUpdates));
}

TEST(DisplaySettingsModel, ChoicesInPickerOrder)
{
    // Only themes with a shell are offered.
    const auto themes = themeChoices({ThemeKind::clay, ThemeKind::classic, ThemeKind::aurora});
    ASSERT_EQ(themes.size(), 3);
    EXPECT_EQ(themes[0], (Choice<ThemeKind>{ThemeKind::classic, QStringLiteral("经典"), true}));
    EXPECT_EQ(themes[1], (Choice<ThemeKind>{ThemeKind::aurora, QStringLiteral("悬浮玻璃"), true}));
    EXPECT_EQ(themes[2], (Choice<ThemeKind>{ThemeKind::clay, QStringLiteral("立体黏土"), true}));

    // The picker shows the theme the window shows, not a saved one it cannot.
    const QSet<ThemeKind> classicOnly{ThemeKind::classic};
    // The arguments are the theme the window shows, the saved theme and the themes available. A
    // shown theme wins; without one the saved theme counts if it is available, and classic is used
    // if it is not.
    EXPECT_EQ(pickerTheme(ThemeKind::classic, ThemeKind::aurora, classicOnly), ThemeKind::classic);
    EXPECT_EQ(pickerTheme(std::nullopt, ThemeKind::aurora, classicOnly), ThemeKind::classic);
    EXPECT_EQ(pickerTheme(std::nullopt, ThemeKind::aurora, {ThemeKind::classic, ThemeKind::aurora}), ThemeKind::aurora);
    EXPECT_EQ(pickerTheme(ThemeKind::aurora, ThemeKind::clay, {ThemeKind::classic, ThemeKind::aurora}), ThemeKind::aurora);

    const auto colors = folderColorChoices();
    ASSERT_EQ(colors.size(), 2);
    EXPECT_EQ(colors[0].title, QStringLiteral("经典黄"));
    EXPECT_EQ(colors[1].title, QStringLiteral("系统蓝"));

    QStringList languages;
    for (const auto& c : languageChoices())
        languages << c.title;
    EXPECT_EQ(languages, (QStringList{QStringLiteral("跟随系统"), QStringLiteral("简体中文"), QStringLiteral("繁體中文"),
                                      QStringLiteral("English")}));
}

TEST(DisplaySettingsModel, SliderShowsStoredWidthsWithinItsRange)
{
    struct Case {
        double stored;
        double shown;
    } cases[] = {{120, 120}, {90, 90}, {240, 240}, {500, 240}, {0, 90}, {-5, 90},
                 {std::numeric_limits<double>::quiet_NaN(), 120}, {std::numeric_limits<double>::infinity(), 120}};
    // Finite widths are clamped to 90 to 240, so 500 shows as 240 and -5 as 90. NaN and infinity
    // are not clamped but replaced by 120.
    for (const Case& c : cases)
        EXPECT_EQ(sliderValue(c.stored), c.shown) << c.stored;
}
