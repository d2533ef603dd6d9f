/*
 * Tests for the settings store: how it reads, clamps, announces and saves preferences, how it
 * chooses the interface language, and how it copes with damaged files and failed saves. Fixture
 * tests work on a settings file in a temporary folder of their own. A typical test writes raw JSON
 * or leaves the file missing, constructs the store, assigns values, and compares both its
 * properties and the JSON on disk. Saves end on another thread, so a test must wait for them
 * before it reads the file. Notices, installed translations, the umask and environment variables
 * belong to the whole process, so tests clear, restore or deliberately leave them.
 */
#include "App/AppNotifications.h"
#include "App/SettingsManager.h"
#include "Utilities/InputLimits.h"
#include "Utilities/JsonSettingsFormat.h"
#include "Utilities/Localization.h"
#include "Utilities/StartupNotices.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QTimer>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>

using namespace TestSupport;

namespace {

// An empty optional becomes the text "none", so a forgotten choice can stand in the same table
// column as a stored one.
QString optionalRaw(const auto& value)
{
    return value ? rawValue(*value) : QStringLiteral("none");
}

// Every property of the store as text, so tables can name expectations.
QJsonObject describe(const SettingsManager& s)
{
    // The keys here are property names, which are not always the names used in the file:
    // confirmBeforeReplace is stored as batchConfirmBeforeReplace, rememberedRotationCanvasMode as
    // rotationCanvasMode, and appLanguage as AppleLanguages.
    return QJsonObject {
        { "slideshowInterval", s.slideshowInterval() },
        { "confirmBeforeReplace", s.confirmBeforeReplace() },
        { "editSaveBehavior", rawValue(s.editSaveBehavior()) },
        { "rememberedRotationCanvasMode", optionalRaw(s.rememberedRotationCanvasMode()) },
        { "folderColorStyle", rawValue(s.folderColorStyle()) },
        { "bulkConfirmThreshold", s.bulkConfirmThreshold() },
        { "ctrlActsAsCommand", s.ctrlActsAsCommand() },
        { "noTrashMoveMode", optionalRaw(s.noTrashMoveMode()) },
        { "appearanceMode", rawValue(s.appearanceMode()) },
        { "themeKind", rawValue(s.themeKind()) },
        { "clayFolderPreviewOnNetwork", s.clayFolderPreviewOnNetwork() },
        { "appLanguage", rawValue(s.appLanguage()) },
        { "launchLanguage", rawValue(s.launchLanguage()) },
    };
}

// Reads the file directly, past any values a settings object holds in memory. A file that is
// missing, malformed or not an object gives an empty object, and looking up a key in that yields
// Undefined.
QJsonObject readFileObject(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Each test gets a fresh temporary folder, so no stored value passes from one test to the next
// through the file.
class SettingsStore : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Must be declared after dir, whose folder it is built from, because members are initialised
    // in order of declaration. The subfolders do not exist yet, so a first save also has to create
    // them.
    QString path = dir.filePath(QStringLiteral("config/Lumvex/settings.json"));

    void writeRaw(const QByteArray& json) { writeFile(path, json); }
    // What the file holds once the saves asked for so far have ended.
    QJsonObject stored() const
    {
        // Without this wait the read could race the saver's thread and see the file as it was
        // before the last assignment.
        JsonSettingsFormat::waitForSaves();
        return readFileObject(path);
    }
};

} // namespace

TEST_F(SettingsStore, MissingFileGivesDefaultsAndConstructionWritesNothing)
{
    SettingsManager s(path);
    // The whole object is compared, so a property added to describe() needs its default here as
    // well, or the test fails.
    const QJsonObject expected {
        { "slideshowInterval", 3 }, { "confirmBeforeReplace", true }, { "editSaveBehavior", "ask" },
        { "rememberedRotationCanvasMode", "none" }, { "folderColorStyle", "windowsYellow" },
        { "bulkConfirmThreshold", 50 }, { "ctrlActsAsCommand", false }, { "noTrashMoveMode", "none" },
        { "appearanceMode", "system" }, { "themeKind", "aurora" }, { "clayFolderPreviewOnNetwork", false },
        { "appLanguage", "system" }, { "launchLanguage", "system" },
    };
    EXPECT_EQ(describe(s), expected);
    // Constructing the store and reading every property must leave the disk untouched; a file
    // appears with the first assignment.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SettingsStore, StoredValuesAreReadByTypeAndClamped)
{
    // Pairs the JSON as stored with one property as describe() names it, which is why the two
    // names differ in some rows.
    struct Row {
        const char* json;
        const char* property;
        QJsonValue expected;
    };
    // A number out of range is clamped, but a value of the wrong type gives the default: 100
    // seconds becomes 60, while the string "5" becomes 3 and not 5. Enum texts are case-sensitive,
    // so "Clay" falls back to aurora. For AppleLanguages the first entry decides: "zh-Hant-TW"
    // before "en" gives zh-Hant, while "zh-HK", which names no script, gives system.
    const Row rows[] = {
        { R"({"slideshowInterval": 7})", "slideshowInterval", 7 },
        { R"({"slideshowInterval": 100})", "slideshowInterval", 60 },
        { R"({"slideshowInterval": 0})", "slideshowInterval", 1 },
        { R"({"slideshowInterval": "5"})", "slideshowInterval", 3 },
        { R"({"slideshowInterval": 3.5})", "slideshowInterval", 3 },
        { R"({"slideshowInterval": true})", "slideshowInterval", 3 },
        { R"({"bulkConfirmThreshold": 20000})", "bulkConfirmThreshold", 10000 },
        { R"({"bulkConfirmThreshold": -4})", "bulkConfirmThreshold", 1 },
        { R"({"bulkConfirmThreshold": "500"})", "bulkConfirmThreshold", 50 },
        { R"({"batchConfirmBeforeReplace": "false"})", "confirmBeforeReplace", true },
        { R"({"batchConfirmBeforeReplace": 0})", "confirmBeforeReplace", true },
        { R"({"batchConfirmBeforeReplace": false})", "confirmBeforeReplace", false },
        { R"({"ctrlActsAsCommand": "true"})", "ctrlActsAsCommand", false },
        { R"({"ctrlActsAsCommand": 1})", "ctrlActsAsCommand", false },
        { R"({"ctrlActsAsCommand": true})", "ctrlActsAsCommand", true },
        // The lenient Boolean reading of the network-preview switch.
        { R"({"clayFolderPreviewOnNetwork": "YES"})", "clayFolderPreviewOnNetwork", true },
        { R"({"clayFolderPreviewOnNetwork": 1})", "clayFolderPreviewOnNetwork", true },
        { R"({"clayFolderPreviewOnNetwork": "no"})", "clayFolderPreviewOnNetwork", false },
        { R"({"clayFolderPreviewOnNetwork": 0})", "clayFolderPreviewOnNetwork", false },
        { R"({"themeKind": "clay"})", "themeKind", "clay" },
        { R"({"themeKind": "dark"})", "themeKind", "aurora" },
        { R"({"themeKind": "Clay"})", "themeKind", "aurora" },
        { R"({"appearanceMode": "dark"})", "appearanceMode", "dark" },
        { R"({"appearanceMode": "Dark"})", "appearanceMode", "system" },
        { R"({"editSaveBehavior": "overwrite"})", "editSaveBehavior", "overwrite" },
        { R"({"editSaveBehavior": "Copy"})", "editSaveBehavior", "ask" },
        { R"({"folderColorStyle": "systemBlue"})", "folderColorStyle", "systemBlue" },
        { R"({"folderColorStyle": 1})", "folderColorStyle", "windowsYellow" },
        { R"({"rotationCanvasMode": "cropToFill"})", "rememberedRotationCanvasMode", "cropToFill" },
        { R"({"rotationCanvasMode": "crop"})", "rememberedRotationCanvasMode", "none" },
        { R"({"noTrashMoveMode": "backupToLocalTrash"})", "noTrashMoveMode", "backupToLocalTrash" },
        { R"({"noTrashMoveMode": ["deleteOriginal"]})", "noTrashMoveMode", "none" },
        { R"({"AppleLanguages": ["zh-Hant-TW", "en"]})", "appLanguage", "zh-Hant" },
        { R"({"AppleLanguages": ["zh-Hans-CN"]})", "appLanguage", "zh-Hans" },
        { R"({"AppleLanguages": ["en-GB"]})", "appLanguage", "en" },
        { R"({"AppleLanguages": ["zh-HK"]})", "appLanguage", "system" },
        { R"({"AppleLanguages": []})", "appLanguage", "system" },
        { R"({"AppleLanguages": "zh-Hans"})", "appLanguage", "system" },
        { R"({"AppleLanguages": [5]})", "appLanguage", "system" },
        { R"({"AppleLanguages": ["en"]})", "launchLanguage", "en" },
    };
    int n = 0;
    for (const Row& row : rows) {
        // Every row has a file of its own, because QSettings objects on one path share their
        // values within a process and a row could otherwise see the data of the row before it.
        const QString file = dir.filePath(QStringLiteral("table/%1.json").arg(n++));
        writeFile(file, row.json);
        SettingsManager s(file);
        EXPECT_EQ(describe(s).value(QLatin1String(row.property)), row.expected) << row.json;
        // Reading never rewrites what is stored.
        EXPECT_EQ(readFileObject(file), QJsonDocument::fromJson(row.json).object()) << row.json;
    }
}

TEST_F(SettingsStore, ClampedAssignmentShowsBothValuesAndWritesOnlyTheClampedOne)
{
    SettingsManager s(path);
    std::vector<int> seen;
    QObject::connect(&s, &SettingsManager::slideshowIntervalChanged, [&](int v) { seen.push_back(v); });
    s.setSlideshowInterval(0);
    // Listeners hear the value as assigned and then the corrected one, so a slot on this signal
    // must cope with an out-of-range number: 0 arrives first, then 1.
    EXPECT_EQ(seen, (std::vector<int> { 0, 1 }));
    EXPECT_EQ(s.slideshowInterval(), 1);
    // The file gets the clamped number, so the next start does not have to correct it.
    EXPECT_EQ(stored().value("slideshowInterval"), QJsonValue(1));

    s.setSlideshowInterval(61);
    EXPECT_EQ(s.slideshowInterval(), 60);
    EXPECT_EQ(stored().value("slideshowInterval"), QJsonValue(60));

    s.setBulkConfirmThreshold(20000);
    EXPECT_EQ(s.bulkConfirmThreshold(), 10000);
    EXPECT_EQ(stored().value("bulkConfirmThreshold"), QJsonValue(10000));
}

TEST_F(SettingsStore, EveryAssignmentIsWrittenAtOnceWithItsType)
{
    SettingsManager s(path);
    // Here key is the name used in the file, unlike the property names in the reading table.
    struct Step {
        std::function<void()> assign;
        const char* key;
        QJsonValue expected; // Undefined: the key is removed.
    };
    // The order matters: the steps that clear a value follow steps that set it, so the key is
    // there to be removed. Choosing the system language likewise removes AppleLanguages after
    // zh-Hant has been written to it.
    const Step steps[] = {
        { [&] { s.setSlideshowInterval(12); }, "slideshowInterval", 12 },
        { [&] { s.setConfirmBeforeReplace(false); }, "batchConfirmBeforeReplace", false },
        { [&] { s.setEditSaveBehavior(SettingsManager::EditSaveBehavior::copy); }, "editSaveBehavior", "copy" },
        { [&] { s.setRememberedRotationCanvasMode(RotationCanvasMode::fullCanvas); }, "rotationCanvasMode", "fullCanvas" },
        { [&] { s.setRememberedRotationCanvasMode(std::nullopt); }, "rotationCanvasMode", QJsonValue::Undefined },
        { [&] { s.setFolderColorStyle(SettingsManager::FolderColorStyle::systemBlue); }, "folderColorStyle", "systemBlue" },
        { [&] { s.setBulkConfirmThreshold(200); }, "bulkConfirmThreshold", 200 },
        { [&] { s.setCtrlActsAsCommand(true); }, "ctrlActsAsCommand", true },
        { [&] { s.setNoTrashMoveMode(NoTrashMoveMode::deleteOriginal); }, "noTrashMoveMode", "deleteOriginal" },
        { [&] { s.setNoTrashMoveMode(std::nullopt); }, "noTrashMoveMode", QJsonValue::Undefined },
        { [&] { s.setAppearanceMode(AppearanceMode::dark); }, "appearanceMode", "dark" },
        { [&] { s.setThemeKind(ThemeKind::pop); }, "themeKind", "pop" },
        { [&] { s.setClayFolderPreviewOnNetwork(true); }, "clayFolderPreviewOnNetwork", true },
        { [&] { s.setAppLanguage(SettingsManager::AppLanguage::zhHant); }, "AppleLanguages", QJsonArray { "zh-Hant" } },
        { [&] { s.setAppLanguage(SettingsManager::AppLanguage::system); }, "AppleLanguages", QJsonValue::Undefined },
    };
    for (const Step& step : steps) {
        step.assign();
        // Looking up a missing key in a QJsonObject gives Undefined, so one comparison covers both
        // written and removed keys.
        EXPECT_EQ(stored().value(QLatin1String(step.key)), step.expected) << step.key;
    }
    // The next launch starts with what was written.
    SettingsManager next(path);
    // The launch language matches too, because the last step removed AppleLanguages and the new
    // store therefore also starts with system.
    EXPECT_EQ(describe(next), describe(s));
    EXPECT_EQ(s.launchLanguage(), SettingsManager::AppLanguage::system);
}

TEST_F(SettingsStore, LaunchLanguageKeepsTheLanguageOfTheStart)
{
    // Has to be written before the store is constructed, since the launch language is taken at
    // that moment and later assignments leave it alone.
    writeRaw(R"({"AppleLanguages": ["en"]})");
    SettingsManager s(path);
    s.setAppLanguage(SettingsManager::AppLanguage::zhHans);
    EXPECT_EQ(s.appLanguage(), SettingsManager::AppLanguage::zhHans);
    EXPECT_EQ(s.launchLanguage(), SettingsManager::AppLanguage::en);
}

// The interface speaks the chosen language, the system's Chinese or English,
// or, for any other system language, English; Qt's texts follow it.
TEST(InterfaceLanguage, QtTextsFollowTheInterfaceLanguage)
{
    using L = SettingsManager::AppLanguage;
    // An explicit choice wins over the system, as with zhHans on zh_TW. With L::system, Chinese
    // keeps its script, and other languages, the C locale included, come out as English.
    const struct {
        L language;
        const char* system;
        const char* expected;
    } cases[] = {
        {L::zhHans, "zh_TW", "zh_CN"}, {L::zhHant, "en_US", "zh_TW"}, {L::en, "zh_CN", "en_US"},
        {L::system, "zh_CN", "zh_CN"}, {L::system, "zh_HK", "zh_HK"}, {L::system, "zh_TW", "zh_TW"},
        {L::system, "C", "en_US"},     {L::system, "de_DE", "en_US"}, {L::system, "en_GB", "en_US"},
        {L::system, "fr_FR", "en_US"}, {L::system, "zh_SG", "zh_CN"},
    };
    for (const auto& c : cases) {
        const QLocale locale = SettingsManager::interfaceLocale(c.language, QLocale(QLatin1String(c.system)));
        // This is also true for the English rows, but they leave the loop before it is used.
        const bool traditional = QLatin1String(c.expected) != QLatin1String("zh_CN");
        if (QLatin1String(c.expected) == QLatin1String("en_US")) {
            // Only the language is compared for English, so en_GB may keep its own territory
            // although the table says en_US.
            EXPECT_EQ(locale.language(), QLocale::English) << c.system;
            continue;
        }
        EXPECT_EQ(locale.language(), QLocale::Chinese) << c.system;
        // Comparing the script instead of the territory lets zh_SG match the simplified row, and
        // lets zh_HK and zh_TW both count as traditional.
        EXPECT_EQ(locale.script(), traditional ? QLocale::TraditionalHanScript : QLocale::SimplifiedHanScript)
            << int(c.language) << c.system;
    }

    // Formats follow the system while it speaks the interface's language,
    // else the interface: no English month in a Chinese window on a C system.
    const QLocale chinese = SettingsManager::interfaceLocale(L::zhHans, QLocale::c());
    // The second argument is the system's locale. C and en_US do not speak Chinese, so the
    // interface's locale is used for formats; zh_SG does, so it is returned as it is, with its own
    // regional formats.
    EXPECT_EQ(SettingsManager::formatLocale(chinese, QLocale::c()), chinese);
    EXPECT_EQ(SettingsManager::formatLocale(chinese, QLocale(QStringLiteral("en_US"))), chinese);
    EXPECT_EQ(SettingsManager::formatLocale(chinese, QLocale(QStringLiteral("zh_SG"))), QLocale(QStringLiteral("zh_SG")));
    const QLocale english = SettingsManager::interfaceLocale(L::en, QLocale::c());
    EXPECT_EQ(SettingsManager::formatLocale(english, QLocale(QStringLiteral("en_GB"))), QLocale(QStringLiteral("en_GB")));

    // Qt's own buttons from the installed tables; the folder dialog's words
    // in Lumvex's, the type column's folder word too, which the tables lack.
    ASSERT_TRUE(Localization::installQtTranslations(chinese));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("位置："));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Find Directory"), QStringLiteral("打开文件夹"));
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("文件夹"));
    // Chosen English replaces them.
    const QLocale chosenEnglish(QLocale::English, QLocale::UnitedStates);
    // Both the program's catalog and Qt's tables have to be switched; changing one alone would
    // leave part of the texts in the language before. "Find Directory" reads "Open Folder" even in
    // English, so that language needs replaced texts too.
    Localization::installCatalog(chosenEnglish);
    Localization::installQtTranslations(chosenEnglish);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("Folder"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Find Directory"), QStringLiteral("Open Folder"));
    // A menu's shortcut names the arrow as the tooltips do, in every
    // language: "Ctrl+↑", never "Ctrl+Up" or Qt's "Ctrl+上鍵".
    const QLocale traditional = SettingsManager::interfaceLocale(L::zhHant, QLocale::c());
    // The languages are installed one after another in the same process, so this also checks that
    // an earlier language's key names do not linger.
    for (const QLocale& locale : {chosenEnglish, traditional, chinese}) {
        Localization::installCatalog(locale);
        Localization::installQtTranslations(locale);
        // NativeText is the form that goes through translation and is shown to users; PortableText
        // would give "Ctrl+Up" whatever the language.
        EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::Key_Up).toString(QKeySequence::NativeText), QStringLiteral("Ctrl+↑"))
            << locale.name().toStdString();
        EXPECT_EQ(QKeySequence(Qt::ALT | Qt::Key_Left).toString(QKeySequence::NativeText), QStringLiteral("Alt+←"));
    }
    // Translations are installed for the whole process. Chinese is left in place at the end, and
    // later tests here compare notices with Chinese text.
    Localization::installCatalog(chinese);
    Localization::installQtTranslations(chinese);
}

TEST_F(SettingsStore, NotificationsAndAppearanceFollowTheirAssignments)
{
    SettingsManager s(path);
    auto& center = AppNotifications::instance();
    int theme = 0, clay = 0, styleChanged = 0;
    // The notification centre outlives this test, so s is passed as context: the connections end
    // with it, and the lambdas cannot be called later with dangling references to these counters.
    QObject::connect(&center, &AppNotifications::themeDidChange, &s, [&] { ++theme; });
    QObject::connect(&center, &AppNotifications::clayFolderPreviewSettingDidChange, &s, [&] { ++clay; });
    QObject::connect(&s, &SettingsManager::folderColorStyleChanged, [&] { ++styleChanged; });

    // The same style again is written and posted again.
    s.setFolderColorStyle(SettingsManager::FolderColorStyle::windowsYellow);
    // Two identical assignments must give two posts, so the setter must not return early when the
    // value is unchanged.
    s.setFolderColorStyle(SettingsManager::FolderColorStyle::windowsYellow);
    EXPECT_EQ(theme, 2);
    EXPECT_EQ(styleChanged, 2);
    EXPECT_EQ(stored().value("folderColorStyle"), QJsonValue("windowsYellow"));

    // False is already the default, so this too shows that an assignment posts even when it
    // changes nothing.
    s.setClayFolderPreviewOnNetwork(false);
    EXPECT_EQ(clay, 1);

    std::vector<std::pair<AppearanceMode, QJsonValue>> applied;
    // The handler reads the file while it is being called, so the recorded value shows what was
    // already saved at that moment, not what is saved afterwards.
    s.setAppearanceHandler([&](AppearanceMode mode) { applied.emplace_back(mode, stored().value("appearanceMode")); });
    s.setAppearanceMode(AppearanceMode::light);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].first, AppearanceMode::light);
    EXPECT_EQ(applied[0].second, QJsonValue("light")); // saved before it is applied

    // Unrelated assignments post nothing.
    s.setThemeKind(ThemeKind::clay);
    s.setSlideshowInterval(5);
    // The counts must stand where the earlier assignments left them: two for the folder style, one
    // for the network preview.
    EXPECT_EQ(theme, 2);
    EXPECT_EQ(clay, 1);
}

TEST_F(SettingsStore, UnreadableFileIsKeptAsideBeforeItIsReplaced)
{
    // The theme stands before the point where the JSON breaks, which makes it possible to tell a
    // partly read file from one that is rejected whole.
    writeRaw("{\"themeKind\": \"pop\", broken");
    {
        SettingsManager s(path);
        // Nothing is salvaged from a malformed file: the default applies although "pop" was
        // written ahead of the damage.
        EXPECT_EQ(s.themeKind(), ThemeKind::aurora);
        s.setThemeKind(ThemeKind::clay);
    }
    QFile aside(path + QStringLiteral(".unreadable"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    // The copy must match byte for byte, so that the user can still repair the old settings by
    // hand.
    EXPECT_EQ(aside.readAll(), QByteArray("{\"themeKind\": \"pop\", broken"));
    EXPECT_EQ(stored().value("themeKind"), QJsonValue("clay"));
}

TEST_F(SettingsStore, SharedStoreLivesInTheConfigFolder)
{
    const QString config = dir.filePath(QStringLiteral("xdg"));
    // Set before shared() is called here, because the path checked below has to lie in this
    // folder. The variable stays set for the rest of the process.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    SettingsManager& s = SettingsManager::shared();
    // Repeated calls return the same object, so its file path and state are common to all who use
    // it.
    EXPECT_EQ(&s, &SettingsManager::shared());
    EXPECT_EQ(s.filePath(), config + QStringLiteral("/Lumvex/settings.json"));
    s.setThemeKind(ThemeKind::pop);
    JsonSettingsFormat::waitForSaves();
    EXPECT_EQ(readFileObject(s.filePath()).value("themeKind"), QJsonValue("pop"));
}

TEST(JsonSettingsFormat, ValuesKeepTheirTypesInTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.json"));
    {
        // The settings object writes its pending changes when it is destroyed, so the inner scope
        // has to end before the file is read.
        auto settings = JsonSettingsFormat::open(path);
        settings->setValue(QStringLiteral("flag"), true);
        settings->setValue(QStringLiteral("count"), 5);
        settings->setValue(QStringLiteral("ratio"), 2.5);
        // A digit-only string beside a real number: it must stay a string in the file and not turn
        // into 5.
        settings->setValue(QStringLiteral("name"), QStringLiteral("5"));
        settings->setValue(QStringLiteral("one"), QStringList { QStringLiteral("en") });
        settings->setValue(QStringLiteral("widths"), QVariantMap { { QStringLiteral("名称"), 180 } });
        // The length is given because the data starts with a zero byte, at which a plain C string
        // would end. These bytes are not valid UTF-8 either, so they cannot be stored directly as
        // JSON text.
        settings->setValue(QStringLiteral("bookmark"), QByteArray("\x00\x01\xff", 3));
        settings->setValue(QStringLiteral("group/key"), QStringLiteral("nested"));
    }
    const QJsonObject object = readFileObject(path);
    EXPECT_TRUE(object.value("flag").isBool());
    EXPECT_EQ(object.value("count"), QJsonValue(5));
    EXPECT_EQ(object.value("ratio"), QJsonValue(2.5));
    EXPECT_EQ(object.value("name"), QJsonValue("5"));
    EXPECT_EQ(object.value("one"), QJsonValue(QJsonArray { "en" }));
    EXPECT_EQ(object.value("widths"), QJsonValue(QJsonObject { { "名称", 180 } }));
    // The slash does not open a nested object; the full "group/key" stays one flat key in the
    // file.
    EXPECT_EQ(object.value("group/key"), QJsonValue("nested"));

    // A copy of the file is read by a settings object that has never seen it.
    const QString copy = dir.filePath(QStringLiteral("copy.json"));
    // Opening the original path again could be answered from values still held in this process. A
    // path not opened before forces a real read of the file.
    ASSERT_TRUE(QFile::copy(path, copy));
    auto settings = JsonSettingsFormat::open(copy);
    EXPECT_EQ(settings->value("flag").typeId(), QMetaType::Bool);
    // JSON does not record the integer's width, so an int comes back as a 64-bit number. Callers
    // should convert the value and not compare type ids.
    EXPECT_EQ(settings->value("count").typeId(), QMetaType::LongLong);
    EXPECT_EQ(settings->value("ratio").typeId(), QMetaType::Double);
    EXPECT_EQ(settings->value("name").typeId(), QMetaType::QString);
    EXPECT_EQ(settings->value("one").toStringList(), QStringList { "en" });
    // In the same way a string list returns as a list of variants; toStringList() still gives the
    // strings, even for a list of one.
    EXPECT_EQ(settings->value("one").typeId(), QMetaType::QVariantList);
    EXPECT_EQ(settings->value("widths").toMap().value(QStringLiteral("名称")).toInt(), 180);
    EXPECT_EQ(settings->value("bookmark").toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(settings->value("group/key").toString(), QStringLiteral("nested"));
}

// Runs only as the child of SettingsStore.TypesSurviveAProcessRestart.
TEST(SettingsChildProcess, ReportsWhatAFreshProcessReads)
{
    // The parent test passes both paths through the environment, which leaves the command line to
    // the test filter.
    const QString file = qEnvironmentVariable("LUMVEX_SETTINGS_CHILD_FILE");
    const QString report = qEnvironmentVariable("LUMVEX_SETTINGS_CHILD_REPORT");
    ASSERT_FALSE(file.isEmpty() || report.isEmpty()) << "only run by the process-restart test";
    SettingsManager s(file);
    // The result goes to a file of its own because the test framework prints its progress to
    // standard output.
    writeFile(report, QJsonDocument(describe(s)).toJson());
}

TEST_F(SettingsStore, TypesSurviveAProcessRestart)
{
    QJsonObject written;
    {
        SettingsManager s(path);
        s.setSlideshowInterval(9);
        s.setConfirmBeforeReplace(false);
        s.setEditSaveBehavior(SettingsManager::EditSaveBehavior::overwrite);
        s.setRememberedRotationCanvasMode(RotationCanvasMode::cropToFill);
        s.setFolderColorStyle(SettingsManager::FolderColorStyle::systemBlue);
        s.setBulkConfirmThreshold(77);
        s.setCtrlActsAsCommand(true);
        s.setNoTrashMoveMode(NoTrashMoveMode::backupToLocalTrash);
        s.setAppearanceMode(AppearanceMode::dark);
        s.setThemeKind(ThemeKind::classic);
        s.setClayFolderPreviewOnNetwork(true);
        s.setAppLanguage(SettingsManager::AppLanguage::zhHant);
        // Captured while this store still reports system as its launch language, since it started
        // without a file; that one entry is corrected below for the child.
        written = describe(s);
    }
    // The new process starts in the language chosen here.
    written.insert(QStringLiteral("launchLanguage"), QStringLiteral("zh-Hant"));

    const QString report = dir.filePath(QStringLiteral("report.json"));
    QProcess child;
    // Starts from a copy of the current environment, because setting one with only the two new
    // variables would strip the child of everything else it needs to run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMVEX_SETTINGS_CHILD_FILE"), path);
    env.insert(QStringLiteral("LUMVEX_SETTINGS_CHILD_REPORT"), report);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The test program starts itself again, narrowed to the one reporting test, so the values are
    // read with no memory shared with this process.
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=SettingsChildProcess.ReportsWhatAFreshProcessReads") });
    ASSERT_TRUE(child.waitForFinished(30000));
    // The channels are merged, so a failing child's messages from both streams appear in this
    // report.
    ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    // The report must equal the full description, so a value that lost its type on the way to disk
    // and fell back to its default would show here.
    EXPECT_EQ(readFileObject(report), written);
}

// ---------------------------------------------------------------------------
// Files beyond the ceilings, and saves that fail

namespace {

// A tagged value whose stream holds lists of variants `depth` deep.
QByteArray nestedTaggedValue(int depth)
{
    // Builds by hand the bytes QDataStream uses for a QVariant: type id, null flag, then the
    // value. Writing them flat avoids building a truly nested variant, whose own recursion could
    // exhaust the stack at 100,000 levels.
    QByteArray stream;
    QDataStream out(&stream, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    // Each turn opens a list with one element, and the next turn supplies that element. With depth
    // 1 the result is a list holding the integer written after the loop.
    for (int i = 0; i < depth; ++i)
        out << quint32(QMetaType::QVariantList) << qint8(0) << quint32(1);
    out << quint32(QMetaType::Int) << qint8(0) << qint32(7);
    return R"({"themeKind": "pop", "deep": {"@lumvex:variant": ")" + stream.toBase64() + "\"}}";
}

// The surrounding object counts as a level as well: nestedArrays(2) gives "deep": [[]], which is
// three levels in all.
QByteArray nestedArrays(int levels)
{
    return R"({"themeKind": "pop", "deep": )" + QByteArray(levels, '[') + QByteArray(levels, ']') + "}";
}

} // namespace

TEST_F(SettingsStore, FilesBeyondTheCeilingsAreSetAsideWithANotice)
{
    struct Row {
        const char* name;
        QByteArray file;
        // Tells whether the file as a whole is accepted, not whether the value under "deep" can be
        // read.
        bool readable;
    };
    // The padding alone is as long as the size ceiling, so the text around it pushes the file
    // over. For depth, the ceiling minus one in arrays plus the outer object lands exactly on the
    // limit and is accepted; one array more is refused.
    const Row rows[] = {
        {"arrays 100,000 deep", nestedArrays(100'000), false},
        // A tag that is not read any further is one value left out, not
        // an unreadable file (see the next test).
        {"tagged value 100,000 deep", nestedTaggedValue(100'000), true},
        {"tagged value holding a list", nestedTaggedValue(1), true},
        {"beyond the size ceiling",
         R"({"themeKind": "pop", "pad": ")" + QByteArray(InputLimits::kMaxStoredFileBytes, 'a') + "\"}", false},
        {"malformed", R"({"themeKind": "pop", broken)", false},
        {"not an object", R"(["themeKind", "pop"])", false},
        {"64 levels", nestedArrays(InputLimits::kMaxStoredDepth - 1), true},
        {"65 levels", nestedArrays(InputLimits::kMaxStoredDepth), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(path);
        // The rows share one path, so a copy left by the previous row has to go; otherwise the
        // next one would be set aside under a numbered name.
        QFile::remove(path + QStringLiteral(".unreadable"));
        writeRaw(row.file);
        // The notices are shared by the whole process, so those of earlier rows and tests would be
        // counted here.
        StartupNotices::shared().clear();
        {
            SettingsManager s(path);
            EXPECT_EQ(s.themeKind(), row.readable ? ThemeKind::pop : ThemeKind::aurora);
            if (row.readable) {
                EXPECT_TRUE(StartupNotices::shared().notices().isEmpty());
                // A readable file has nothing set aside, so the checks after the block are skipped
                // for it.
                continue;
            }
            EXPECT_EQ(StartupNotices::shared().notices(),
                      QStringList{QStringLiteral("“%1”无法读取，已改用默认设置；原文件已改名保留为“%1.unreadable”。").arg(path)});
            s.setThemeKind(ThemeKind::clay);
        }
        // Compared inside EXPECT_TRUE so that a mismatch does not print the file's entire content,
        // which is very large in some rows.
        EXPECT_TRUE(readFile(path + QStringLiteral(".unreadable")) == row.file);
        EXPECT_EQ(stored().value("themeKind"), QJsonValue("clay"));
    }
}

// One value that cannot be read back (a tag of a type this build does not
// read, or a tag holding no stream) is left out; every other setting, of
// both stores on the file, is read, and nothing is set aside or told.
TEST_F(SettingsStore, AValueThatCannotBeReadIsLeftOutAndTheRestKept)
{
    // Holds a type id and a null flag but no image data, which is enough to name a type that the
    // reader refuses.
    QByteArray foreign;
    {
        QDataStream out(&foreign, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << quint32(QMetaType::QImage) << qint8(0);
    }
    // The third case puts the bad tag inside an array next to a good value. The key is then
    // dropped as a whole and not kept as a shortened list.
    for (const QByteArray& bad : {R"({"@lumvex:variant": ")" + foreign.toBase64() + "\"}",
                                  QByteArray(R"({"@lumvex:variant": 5})"),
                                  R"([1, {"@lumvex:variant": ")" + foreign.toBase64() + "\"}]"}) {
        SCOPED_TRACE(bad.toStdString());
        QFile::remove(path);
        writeRaw(R"({"themeKind": "pop", "appearanceMode": "dark", "slideshowInterval": 9,
                     "ctrlActsAsCommand": true, "viewMode": "details", "odd": )" + bad + "}");
        StartupNotices::shared().clear();
        {
            SettingsManager s(path);
            EXPECT_EQ(s.themeKind(), ThemeKind::pop);
            EXPECT_EQ(s.appearanceMode(), AppearanceMode::dark);
            EXPECT_EQ(s.slideshowInterval(), 9);
            EXPECT_TRUE(s.ctrlActsAsCommand());
            // A second settings object on the same file, standing for code that keeps its own keys
            // there, such as viewMode.
            const std::unique_ptr<QSettings> defaults = JsonSettingsFormat::open(path);
            EXPECT_EQ(defaults->value(QStringLiteral("viewMode")).toString(), QStringLiteral("details"));
            EXPECT_FALSE(defaults->contains(QStringLiteral("odd")));
            EXPECT_TRUE(StartupNotices::shared().notices().isEmpty());
            EXPECT_FALSE(QFile::exists(path + QStringLiteral(".unreadable")));
            // A save keeps what was read and drops only the odd value.
            s.setSlideshowInterval(10);
            EXPECT_TRUE(JsonSettingsFormat::sync(*defaults));
        }
        // Read after both objects are gone, so the file shows what remains once their writes have
        // ended.
        const QJsonObject after = stored();
        EXPECT_EQ(after.value("themeKind"), QJsonValue("pop"));
        EXPECT_EQ(after.value("viewMode"), QJsonValue("details"));
        EXPECT_EQ(after.value("slideshowInterval"), QJsonValue(10));
        EXPECT_FALSE(after.contains("odd"));
        EXPECT_TRUE(StartupNotices::shared().notices().isEmpty());
    }
}

TEST_F(SettingsStore, AnEarlierSetAsideCopyIsNeverReplaced)
{
    // Occupies the usual name beforehand, so the new copy has to find another one.
    writeFile(path + QStringLiteral(".unreadable"), "older");
    writeRaw("{broken");
    StartupNotices::shared().clear();
    SettingsManager s(path);
    // The older copy keeps its content and the new one takes the next free name, here with "-2"
    // added.
    EXPECT_EQ(readFile(path + QStringLiteral(".unreadable")), QByteArray("older"));
    EXPECT_EQ(readFile(path + QStringLiteral(".unreadable-2")), QByteArray("{broken"));
    // value(0) gives an empty string when there is no notice, so the check fails cleanly and does
    // not index outside the list. The notice must name the file actually used.
    EXPECT_TRUE(StartupNotices::shared().notices().value(0).endsWith(QStringLiteral(".unreadable-2”。")));
}

TEST_F(SettingsStore, FailedSavesAreToldOnceAndTheRunKeepsItsPreferences)
{
    const QString folder = QFileInfo(path).absolutePath();
    // Each row holds a way to make saving fail, the way to undo it, and the reason expected after
    // the notice's fixed opening words.
    struct Row {
        const char* name;
        std::function<void()> breakFolder;
        std::function<void()> mendFolder;
        QString reason;
    };
    const Row rows[] = {
        {"read-only folder", [&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner); },
         [&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); },
         QStringLiteral("没有写入“%1”的权限").arg(folder)},
        {"folder replaced by a file",
         [&] {
             // A failed ASSERT in a lambda leaves just the lambda, not the test, and requires it
             // to return nothing.
             ASSERT_TRUE(QDir(folder).removeRecursively());
             writeFile(folder, "not a folder");
         },
         [&] {
             ASSERT_TRUE(QFile::remove(folder));
             QDir().mkpath(folder);
         },
         QStringLiteral("设置文件夹“%1”不存在").arg(folder)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears what the previous row saved, so each row starts without a file and its first save
        // must create the folder again.
        QDir(folder).removeRecursively();
        StartupNotices::shared().clear();
        SettingsManager s(path);
        s.setThemeKind(ThemeKind::pop);
        JsonSettingsFormat::waitForSaves();
        // The first save must succeed without a notice, so that the one seen later can only come
        // from the broken folder.
        EXPECT_TRUE(StartupNotices::shared().notices().isEmpty());
        {
            // The read-only row depends on permission bits being enforced, which they are not for
            // a process running as root.
            ASSERT_TRUE(TestSupport::permissionsBind());
            row.breakFolder();
            s.setThemeKind(ThemeKind::clay);
            // A second failing save for the same reason; together the two must leave a single
            // notice, not one each.
            s.setSlideshowInterval(9);
            JsonSettingsFormat::waitForSaves();
            EXPECT_EQ(StartupNotices::shared().notices(), QStringList{QStringLiteral("无法保存设置：") + row.reason});
            // A failed save does not roll the assignment back: the store keeps answering with the
            // new values for the rest of the run.
            EXPECT_EQ(s.themeKind(), ThemeKind::clay);
            EXPECT_EQ(s.slideshowInterval(), 9);
            // The folder is mended before the next assignment, since that save has to succeed for
            // the recovery checks.
            row.mendFolder();
        }
        // A later save that works takes the notice back and writes what the run kept.
        s.setBulkConfirmThreshold(70);
        JsonSettingsFormat::waitForSaves();
        EXPECT_TRUE(StartupNotices::shared().notices().isEmpty());
        // The theme and interval were assigned while saving failed and are not assigned again, so
        // their presence shows that the later save carried them along with the threshold.
        EXPECT_EQ(stored().value("themeKind"), QJsonValue("clay"));
        EXPECT_EQ(stored().value("slideshowInterval"), QJsonValue(9));
        EXPECT_EQ(stored().value("bulkConfirmThreshold"), QJsonValue(70));
    }
}

// A save waits for the file's lock and its disk sync on the saver's thread:
// the assignment returns at once and the window keeps turning meanwhile (a
// save made on this thread would wait for the lock held here forever).
// Saves reach the file in the order made.
TEST_F(SettingsStore, SavesRunOffTheMainThreadInOrder)
{
    SettingsManager s(path);
    // This save has to finish before the lock is taken: it creates the folder in which the lock
    // file is placed.
    s.setSlideshowInterval(4);
    EXPECT_EQ(stored().value("slideshowInterval"), QJsonValue(4));

    const auto settings = JsonSettingsFormat::open(path);
    // Takes the lock file that the saver waits for, which holds the next save back for as long as
    // the test needs.
    QLockFile held(path + QStringLiteral(".lock"));
    ASSERT_TRUE(held.tryLock(0));
    {
        s.setThemeKind(ThemeKind::clay);
        bool turned = false;
        // A zero timer fires once this thread's event loop runs, so it can only be reached if the
        // assignment above has returned without waiting for the lock.
        QTimer::singleShot(0, [&turned] { turned = true; });
        ASSERT_TRUE(waitUntil([&] { return turned; }));
        // While that save waits, the settings still answer at once.
        s.setBulkConfirmThreshold(70);
        // A second settings object already sees the new theme although the file does not hold it
        // yet, so the value is answered from memory.
        EXPECT_EQ(settings->value(QStringLiteral("themeKind")), QVariant(QStringLiteral("clay")));
    }
    // Reads the file directly: stored() would wait for a save that cannot end while this very
    // thread holds the lock, and the test would hang.
    EXPECT_EQ(readFileObject(path).value("themeKind"), QJsonValue::Undefined); // still waiting for the lock
    held.unlock();
    EXPECT_EQ(stored().value("themeKind"), QJsonValue("clay"));
    EXPECT_EQ(stored().value("bulkConfirmThreshold"), QJsonValue(70));

    // Five quick assignments to one key. If their saves could overtake each other, an older number
    // might be the last one written in place of 9.
    for (int seconds = 5; seconds <= 9; ++seconds)
        s.setSlideshowInterval(seconds);
    s.setThemeKind(ThemeKind::pop);
    EXPECT_EQ(stored().value("slideshowInterval"), QJsonValue(9));
    EXPECT_EQ(stored().value("themeKind"), QJsonValue("pop"));
}

// The settings are the user's alone: the folders made for them are 0700 and
// the file 0600, new or written over an older one others could read, by the
// saver and by the toolkit's own save alike.
TEST_F(SettingsStore, TheFileAndItsFoldersAreTheUsersAlone)
{
    // With this mask, newly made folders would normally be 0755 and files 0644, so the stricter
    // modes below have to be asked for by the code. The mask applies to the whole process and is
    // put back at the end.
    const mode_t previousMask = ::umask(022);
    // Keeps just the permission bits, dropping the file type that st_mode also carries. A path
    // that cannot be examined gives a value no real mode equals, so the comparison fails.
    const auto modeOf = [](const QString& p) {
        struct stat st {};
        return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
    };
    // Puts the file back to being readable by others before each check. Without that, the
    // narrowing done by one step would hide that the next step did none.
    const auto widen = [&] { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0); };
    {
        SettingsManager s(path);
        s.setSlideshowInterval(7);
        JsonSettingsFormat::waitForSaves();
    }
    // Both levels are checked, because the save creates the outer folder as well as the inner one.
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("config"))), 0700u);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("config/Lumvex"))), 0700u);
    EXPECT_EQ(modeOf(path), 0600u);

    widen();
    auto settings = JsonSettingsFormat::open(path);
    EXPECT_EQ(modeOf(path), 0600u) << "an older file is narrowed as it is opened";
    widen();
    // The helper hands the write to the saver's thread, whereas the plain setValue() and sync()
    // further down go through QSettings. Both paths must end with the same mode.
    JsonSettingsFormat::setValue(*settings, QStringLiteral("slideshowInterval"), 8);
    JsonSettingsFormat::waitForSaves();
    EXPECT_EQ(modeOf(path), 0600u) << "the saver";
    widen();
    settings->setValue(QStringLiteral("slideshowInterval"), 9);
    EXPECT_TRUE(JsonSettingsFormat::sync(*settings));
    EXPECT_EQ(modeOf(path), 0600u) << "the toolkit's save";
    // The last write is the one in the file, so narrowing its mode has not cost the content.
    EXPECT_EQ(stored().value(QStringLiteral("slideshowInterval")).toInt(), 9);
    ::umask(previousMask);
}
