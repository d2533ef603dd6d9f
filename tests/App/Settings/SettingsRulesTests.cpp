/*
 * Checks the settings rules as plain function calls, then the relaunch argument filter, the
 * updater and the desktop entry. Several rule tests are tables: a row holds the inputs and the
 * expected answer, and a loop compares them, so a new case is a new row. The updater test hands in
 * a FakeController through a factory. Its reports come from another thread and reach the updater
 * only once the test runs the event loop, so report, processEvents and the check must stay in that
 * order.
 */
#include "App/Settings/AppUpdater.h"
#include "App/Settings/RelaunchArguments.h"
#include "App/Settings/SettingsRules.h"
#include "Services/FolderScanner.h"

#include <QFile>
#include <QMimeDatabase>

#include <QSignalSpy>

#include <thread>

#include <gtest/gtest.h>

#include <algorithm>

using namespace SettingsRules;

TEST(SettingsRules, parseCountClampsAndRefusesWhatIsNoNumber)
{
    struct Case {
        const char* text;
        std::optional<int> expected;
    };
    // A number outside the range is pulled to the nearer end, so 0 gives 1 and 10001 gives 10000.
    // Only text that is not a whole number, such as 1.5, 12abc or a lone minus, gives nullopt,
    // which lets a caller tell a bad entry from a clamped one.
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
    // The separator is asked from the locale rather than typed in, because the exact character
    // depends on the locale data. 2, separator, 500 has to read as 2500.
    EXPECT_EQ(parseCount(QStringLiteral("2") + french.groupSeparator() + QStringLiteral("500"), french, 1, 10000),
              2500);
    // The interval has its own, lower ceiling: 75 would pass as a threshold but comes back as 60
    // here.
    EXPECT_EQ(parseCount(QStringLiteral("75"), english, kIntervalMinimum, kIntervalMaximum), 60);
}

TEST(SettingsRules, versionTextHasTheBuildInFullWidthParenthesesOrStandsAlone)
{
    EXPECT_EQ(appVersion(QStringLiteral("2.3"), QStringLiteral("41")), QStringLiteral("2.3（41）"));
    // A null build must not leave an empty pair of parentheses behind the version.
    EXPECT_EQ(appVersion(QStringLiteral("0.1.0"), QString()), QStringLiteral("0.1.0"));
}

TEST(SettingsRules, themeRowFollowsEditingShownAndStoredTheme)
{
    struct Case {
        bool editing;
        std::optional<ThemeKind> shown;
        ThemeKind stored;
        ThemeRow row;
    };
    // The reopen row needs three things at once: no editing, a theme already shown, and a stored
    // theme that differs from it. Taking any one of them away gives another row.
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
    // The wording is compared literally, so changing the text in the rule means changing it here
    // too.
    EXPECT_EQ(reopenToolTip(true), QStringLiteral("先关闭批处理或压缩面板"));
    EXPECT_TRUE(reopenToolTip(false).isEmpty());
}

TEST(SettingsRules, conditionalRows)
{
    using L = SettingsManager::AppLanguage;
    // The row depends on the two languages differing, not on which one is chosen: en against
    // system shows it, en against en does not.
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
    // One flag is set per row, so each is shown to block by itself and a flag dropped from the
    // rule fails its own row. The values are filled in by position, so reordering the struct's
    // fields changes what a row stands for.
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
    // Of the seven original entries, the two paths also stand in the remaining list and drop out.
    // The program name is in both lists too but has to stay first, and the four option entries
    // keep their order, which leaves five.
    EXPECT_EQ(RelaunchArguments::forRelaunch(original, remaining),
              (QStringList{QStringLiteral("/opt/my apps/lumvex"), QStringLiteral("-platform"), QStringLiteral("offscreen"),
                           QStringLiteral("-style"), QStringLiteral("Fusion")}));
    // A path that equals an option's value stays out.
    EXPECT_EQ(RelaunchArguments::forRelaunch({QStringLiteral("lumvex"), QStringLiteral("x")},
                                             {QStringLiteral("lumvex"), QStringLiteral("x")}),
              QStringList{QStringLiteral("lumvex")});
    // With no program name to keep, the result is empty rather than a read past the end of the
    // list.
    EXPECT_TRUE(RelaunchArguments::forRelaunch({}, {}).isEmpty());
    EXPECT_FALSE(RelaunchArguments::executablePath().empty());
}

namespace {

// The framework's controller as a script: its options, its can-check flag
// (reported from another thread, as the framework does) and the checks asked.
class FakeController : public UpdateController {
public:
    bool canCheck = true;
    bool checks = false;
    bool downloads = false;
    int checksAsked = 0;
    // Set by observeCanCheck, where a later call replaces the earlier callback. It must be set
    // before report runs, since calling an empty std::function throws.
    std::function<void(bool)> observer;

    bool canCheckForUpdates() const override { return canCheck; }
    bool automaticallyChecksForUpdates() const override { return checks; }
    void setAutomaticallyChecksForUpdates(bool on) override { checks = on; }
    bool automaticallyDownloadsUpdates() const override { return downloads; }
    void setAutomaticallyDownloadsUpdates(bool on) override { downloads = on; }
    void checkForUpdates() override { ++checksAsked; }
    void observeCanCheck(std::function<void(bool)> o) override
    {
        // Stored before the report below, which copies it. That first report passes on the
        // starting value; without it the updater would hear nothing until a test called report
        // itself.
        observer = std::move(o);
        report(canCheck);
    }
    void report(bool value)
    {
        canCheck = value;
        // The callback runs on a short-lived thread, and join holds report back until it has
        // returned. Whatever the callback queued is therefore waiting when the test next calls
        // processEvents.
        std::thread([o = observer, value] { o(value); }).join();
    }
};

QVariantMap information(const QVariant& feed, const QVariant& key)
{
    // An invalid QVariant leaves its key out of the map altogether, which is a different case from
    // a key present with a blank or wrongly typed value. The rows below use both.
    QVariantMap map;
    if (feed.isValid())
        map.insert(AppUpdater::kFeedKey, feed);
    if (key.isValid())
        map.insert(AppUpdater::kSigningKeyKey, key);
    return map;
}

} // namespace

// Configured means an https feed address, as written after trimming, and a
// signing key that is not blank; only then is the framework's controller
// made, and everything follows it. Otherwise every answer is off and writes
// are announced and dropped.
TEST(AppUpdater, startsTheFrameworkOnlyForAnHttpsFeedAndASigningKey)
{
    const QString feed = QStringLiteral("https://updates.example.org/appcast.xml");
    const QString key = QStringLiteral("pfIShU4dEXqPd5ObYNfDBiQWcXozk7estwzTnF9BamQ=");
    struct Row {
        const char* name;
        QVariantMap info;
        bool configured;
    } rows[] = {
        {"feed and key", information(feed, key), true},
        {"spaces and a newline around the feed", information(QStringLiteral("  ") + feed + QStringLiteral("\n"), key), true},
        {"the plain web scheme", information(QStringLiteral("http://updates.example.org/appcast.xml"), key), false},
        {"the scheme in capitals", information(QStringLiteral("HTTPS://updates.example.org/appcast.xml"), key), false},
        {"no scheme", information(QStringLiteral("updates.example.org/appcast.xml"), key), false},
        {"a feed that does not parse", information(QStringLiteral("https://exa mple.org/%zz"), key), false},
        {"a blank key", information(feed, QStringLiteral(" \t\n")), false},
        {"no key", information(feed, QVariant()), false},
        {"a key that is no text", information(feed, QVariant(42)), false},
        {"a feed that is no text", information(QVariant(QStringList{feed}), key), false},
        {"nothing", QVariantMap(), false},
    };
    for (const Row& row : rows) {
        // Adds the row's name to failure messages from this turn of the loop, since the same
        // checks run for every row.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AppUpdater::isConfigured(row.info), row.configured);

        // Borrowed from the unique_ptr the factory gives away, so it is for use only while the
        // updater lives. It stays null when the factory is not called, which the check further
        // down relies on to skip unconfigured rows.
        FakeController* controller = nullptr;
        int made = 0;
        AppUpdater updater(row.info, [&](const QString&) {
            ++made;
            auto c = std::make_unique<FakeController>();
            controller = c.get();
            return c;
        });
        // Attached after construction, so a signal sent by the constructor itself would not be
        // counted.
        QSignalSpy changed(&updater, &AppUpdater::changed);
        EXPECT_EQ(made, row.configured ? 1 : 0);
        EXPECT_EQ(updater.isAvailable(), row.configured);
        // The first value arrives on the main thread a turn later.
        EXPECT_FALSE(updater.canCheckForUpdates());
        QCoreApplication::processEvents();
        EXPECT_EQ(updater.canCheckForUpdates(), row.configured);

        updater.setAutomaticallyChecksForUpdates(true);
        updater.setAutomaticallyDownloadsUpdates(true);
        // Both setters announce themselves whether or not the write is kept, which makes 2. A
        // configured row has one more, from the can-check value that arrived during processEvents,
        // which makes 3.
        EXPECT_EQ(changed.count(), row.configured ? 3 : 2);
        // The fake starts with both options off, so true here shows that the write reached the
        // controller and was read back from it.
        EXPECT_EQ(updater.automaticallyChecksForUpdates(), row.configured);
        EXPECT_EQ(updater.automaticallyDownloadsUpdates(), row.configured);
        // Called for unconfigured rows as well, where there is no controller and the call must
        // simply return.
        updater.checkForUpdates();
        if (!controller)
            continue;
        EXPECT_EQ(controller->checksAsked, 1);
        // A check under way: no second one can start until it ends.
        controller->report(false);
        QCoreApplication::processEvents();
        EXPECT_FALSE(updater.canCheckForUpdates());
        controller->report(true);
        QCoreApplication::processEvents();
        EXPECT_TRUE(updater.canCheckForUpdates());
    }
}

// A configured build without a framework to start stays inert; this build's
// own updater is configured exactly when its configuration says so.
TEST(AppUpdater, aConfiguredBuildWithoutAFrameworkStaysInert)
{
    // A key of one letter is enough, as only a blank one is refused. No factory is passed, so
    // being available has to depend on a controller that exists and not on the configuration
    // alone.
    AppUpdater updater(information(QStringLiteral("https://updates.example.org/a.xml"), QStringLiteral("k")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(updater.isAvailable());
    EXPECT_FALSE(updater.canCheckForUpdates());
    EXPECT_FALSE(AppUpdater::shared().isAvailable());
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
        // The prefix is nine characters long, so mid(9) starts at the first type.
        // "MimeType=image/png;image/jpeg;" gives two entries, the empty part after the last
        // semicolon being skipped. Were there several such lines, the last would win.
        if (line.startsWith("MimeType="))
            offered = QString::fromUtf8(line.mid(9)).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    // Stops here with one clear failure; going on with an empty list would fail once for each
    // known extension.
    ASSERT_FALSE(offered.isEmpty());
    const QMimeDatabase mime;
    QStringList extensions = FolderScanner::supportedExtensions().values();
    extensions += FolderScanner::videoExtensions().values();
    for (const QString& extension : extensions) {
        // MatchExtension goes by the name alone, so no file called x.jpg has to exist.
        const QMimeType type = mime.mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
        if (type.isDefault())
            continue; // the database has no name for it (srw on some systems)
        // One match among the type's name and its aliases is enough, because the entry may list a
        // name that this system's database keeps only as an alias.
        QStringList names = type.aliases();
        names << type.name();
        const bool found = std::any_of(names.cbegin(), names.cend(), [&](const QString& n) { return offered.contains(n); });
        EXPECT_TRUE(found) << extension.toStdString() << " " << type.name().toStdString();
    }
}
