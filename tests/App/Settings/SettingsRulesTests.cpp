#include "App/Settings/AppUpdater.h"
#include "App/Settings/RelaunchArguments.h"
#include "App/Settings/SettingsRules.h"
#include "Services/FolderScanner.h"

#include <QFile>
#include <QMimeDatabase>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

using namespace SettingsRules;

TEST(SettingsRules, parseCountClampsAndRefusesWhatIsNoNumber)
{
    struct Case {
        const char* text;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"50", 50},
        {" 120 ", 120},
        {"0", 1},
        {"-5", 1},
        {"10000", 10000},
        {"10001", 10000},
        {"50000", 10000},
        {"123456789012345678901234567890", 10000}, // 30 digits: no overflow
        {"1,000", 1000},                           // the locale's grouping
        {"+7", 7},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1.5", std::nullopt},
        {"-", std::nullopt},
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const Case& c : cases)
        EXPECT_EQ(parseCount(QString::fromUtf8(c.text), english, kThresholdMinimum, kThresholdMaximum), c.expected)
            << c.text;
    // A locale whose group separator is a space-like character.
    const QLocale french(QLocale::French, QLocale::France);
    EXPECT_EQ(parseCount(QStringLiteral("2") + french.groupSeparator() + QStringLiteral("500"), french, 1, 10000),
              2500);
    EXPECT_EQ(parseCount(QStringLiteral("75"), english, kIntervalMinimum, kIntervalMaximum), 60);
}

TEST(SettingsRules, versionTextHasFullWidthParenthesesAlsoWithoutBuild)
{
    EXPECT_EQ(appVersion(QStringLiteral("2.3"), QStringLiteral("41")), QStringLiteral("2.3（41）"));
    EXPECT_EQ(appVersion(QStringLiteral("0.1.0"), QString()), QStringLiteral("0.1.0（）"));
    EXPECT_TRUE(appVersion().endsWith(QStringLiteral("）")));
}

TEST(SettingsRules, themeRowFollowsEditingShownAndStoredTheme)
{
    struct Case {
        bool editing;
        std::optional<ThemeKind> shown;
        ThemeKind stored;
        ThemeRow row;
    };
    const Case cases[] = {
        // Editing replaces the reopen row even when the themes differ.
        {true, ThemeKind::aurora, ThemeKind::clay, ThemeRow::editingNote},
        {true, ThemeKind::aurora, ThemeKind::aurora, ThemeRow::editingNote},
        {false, ThemeKind::aurora, ThemeKind::clay, ThemeRow::reopen},
        {false, ThemeKind::clay, ThemeKind::clay, ThemeRow::none},
        // The main window has not appeared yet.
        {false, std::nullopt, ThemeKind::clay, ThemeRow::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(themeRow(c.editing, c.shown, c.stored), c.row);
    EXPECT_FALSE(themePickerEnabled(true));
    EXPECT_TRUE(themePickerEnabled(false));
    EXPECT_EQ(reopenToolTip(true), QStringLiteral("先关闭批处理或压缩面板"));
    EXPECT_TRUE(reopenToolTip(false).isEmpty());
}

TEST(SettingsRules, conditionalRows)
{
    using L = SettingsManager::AppLanguage;
    EXPECT_FALSE(showsRelaunchRow(L::system, L::system));
    EXPECT_TRUE(showsRelaunchRow(L::en, L::system));
    EXPECT_FALSE(showsRelaunchRow(L::en, L::en));
    EXPECT_TRUE(showsClaySwitch(ThemeKind::clay));
    EXPECT_FALSE(showsClaySwitch(ThemeKind::pop));
    EXPECT_TRUE(showsOverwriteNote(SettingsManager::EditSaveBehavior::overwrite));
    EXPECT_FALSE(showsOverwriteNote(SettingsManager::EditSaveBehavior::copy));
    EXPECT_FALSE(showsOverwriteNote(SettingsManager::EditSaveBehavior::ask));
}

TEST(SettingsRules, relaunchIsRefusedWhileAnyWorkWouldBeCut)
{
    EXPECT_FALSE(relaunchBlocked({}));
    EXPECT_TRUE(relaunchToolTip({}).isEmpty());
    const RelaunchBlockers each[] = {{true, false, false, false},
                                     {false, true, false, false},
                                     {false, false, true, false},
                                     {false, false, false, true}};
    for (const RelaunchBlockers& b : each) {
        EXPECT_TRUE(relaunchBlocked(b));
        EXPECT_EQ(relaunchToolTip(b), QStringLiteral("正在编辑、批处理、压缩或拷贝，完成或取消后才能重新打开。"));
    }
}

TEST(RelaunchArguments, keepsProgramAndToolkitOptionsNeverPaths)
{
    // QApplication took "-platform offscreen" and "-style Fusion" out.
    const QStringList original{QStringLiteral("/opt/my apps/lumvex"), QStringLiteral("-platform"),
                               QStringLiteral("offscreen"), QStringLiteral("/home/u/a.jpg"), QStringLiteral("-style"),
                               QStringLiteral("Fusion"), QStringLiteral("/home/u/b folder")};
    const QStringList remaining{QStringLiteral("/opt/my apps/lumvex"), QStringLiteral("/home/u/a.jpg"),
                                QStringLiteral("/home/u/b folder")};
    EXPECT_EQ(RelaunchArguments::forRelaunch(original, remaining),
              (QStringList{QStringLiteral("/opt/my apps/lumvex"), QStringLiteral("-platform"), QStringLiteral("offscreen"),
                           QStringLiteral("-style"), QStringLiteral("Fusion")}));
    // A path that equals an option's value stays out.
    EXPECT_EQ(RelaunchArguments::forRelaunch({QStringLiteral("lumvex"), QStringLiteral("x")},
                                             {QStringLiteral("lumvex"), QStringLiteral("x")}),
              QStringList{QStringLiteral("lumvex")});
    EXPECT_TRUE(RelaunchArguments::forRelaunch({}, {}).isEmpty());
    EXPECT_FALSE(RelaunchArguments::executablePath().empty());
}

TEST(AppUpdater, isInertAndAnnouncesDroppedWrites)
{
    AppUpdater updater;
    QSignalSpy changed(&updater, &AppUpdater::changed);
    EXPECT_FALSE(updater.isAvailable());
    EXPECT_FALSE(updater.canCheckForUpdates());
    updater.setAutomaticallyChecksForUpdates(true);
    updater.setAutomaticallyDownloadsUpdates(true);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(updater.automaticallyChecksForUpdates());
    EXPECT_FALSE(updater.automaticallyDownloadsUpdates());
    updater.checkForUpdates();
    EXPECT_FALSE(AppUpdater::updateNote().isEmpty());
}

// The desktop entry offers Lumvex for every extension the browser lists as
// a picture or a video, as the MIME database names it.
TEST(DesktopEntry, offersEveryImageAndVideoExtension)
{
    QFile entry(QStringLiteral(DESKTOP_ENTRY_IN));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    QStringList offered;
    for (const QByteArray& line : entry.readAll().split('\n')) {
        if (line.startsWith("MimeType="))
            offered = QString::fromUtf8(line.mid(9)).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    ASSERT_FALSE(offered.isEmpty());
    const QMimeDatabase mime;
    QStringList extensions = FolderScanner::supportedExtensions().values();
    extensions += FolderScanner::videoExtensions().values();
    for (const QString& extension : extensions) {
        const QMimeType type = mime.mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
        if (type.isDefault())
            continue; // the database has no name for it (srw on some systems)
        QStringList names = type.aliases();
        names << type.name();
        const bool found = std::any_of(names.cbegin(), names.cend(), [&](const QString& n) { return offered.contains(n); });
        EXPECT_TRUE(found) << extension.toStdString() << " " << type.name().toStdString();
    }
}
