/*
 * Checks which language the interface comes up in and which locale formats its numbers and dates.
 * The launch tests make the expected texts in their own process, then start this same test binary
 * as a child with a settings file and a chosen environment; the child prints one tab-separated
 * line, which the parent picks out of its output and compares. The rule tests at the end start no
 * process: a table's environment goes through a lookup function into systemLanguages, and that
 * list decides the rest. The applied language and the default locale belong to the whole process,
 * so the fixture that starts children resets both after each test.
 */
#include "App/Settings/InterfaceLanguage.h"

#include "App/Header/BrowsingSummary.h"
#include "App/Shell/MainWindowLayout.h"
#include "App/Shell/MenuCommands.h"
#include "App/State/AppStateTestSupport.h"
#include "App/Texts/AlertTexts.h"
#include "Utilities/Localization.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QProcess>

using Language = SettingsManager::AppLanguage;

namespace {

// Carries the settings file's path from the parent to the child. The child asserts that it is set,
// so running its suite by hand stops there.
constexpr char kProbe[] = "LUMVEX_LANGUAGE_PROBE";

// What a launched process shows first: the menu bar, an alert and the status
// line, with the locale its numbers and dates follow.
class LaunchTexts : public AppStateFixture {
protected:
    // Returns five fields joined by tabs: menu titles, alert title, alert buttons, status line,
    // locale name. The order matters to the readers: the launch test compares fields 0 to 3 and
    // leaves out the name in field 4. A tab or a line break inside a field would break the split.
    QString texts()
    {
        // Everything is built anew on each call, so the texts are those of the language applied
        // just before it.
        AppState state(dependencies());
        MainWindowLayout layout(settings.get());
        MenuCommands commands(state, layout, MenuCommands::Features::all(), {});
        QStringList menus;
        for (const MenuEntry& menu : commands.menus())
            menus << menu.title;
        // Parent and child fill in the same figures (3 photos and 2 videos make the 5 shown), so a
        // difference in the status line comes from the language or locale alone.
        BrowsingSummary::Inputs inputs;
        inputs.displayedCount = 5;
        inputs.imageCount = 5;
        inputs.subfolderCount = 2;
        inputs.counts.photos = 3;
        inputs.counts.videos = 2;
        inputs.counts.totalBytes = 2'500'000;
        const AlertTexts::Alert alert = AlertTexts::confirmTrash({path(QStringLiteral("a.jpg")), path(QStringLiteral("b.jpg"))});
        return QStringList{menus.join(QLatin1Char('|')), alert.title, alert.buttons.join(QLatin1Char('|')),
                           BrowsingSummary::statsText(inputs), QLocale().name()}
            .join(QLatin1Char('\t'));
    }
};

class LaunchLanguage : public LaunchTexts {
protected:
    void TearDown() override
    {
        // apply sets the default locale as well, so the C locale has to be put back after it, not
        // before.
        InterfaceLanguage::apply(Language::zhHans, QLocale::c());
        QLocale::setDefault(QLocale::c());
        LaunchTexts::TearDown();
    }

    // A fresh process started with `stored` in its settings and this
    // environment, as a launch is.
    QString launched(Language stored, const QHash<QString, QString>& environment)
    {
        // One path serves every row of a table, so the file left by the row before is removed
        // first.
        const QString file = path(QStringLiteral("launch/settings.json"));
        QFile::remove(file);
        {
            // The block ends the store's life before the child starts, so the parent holds no
            // SettingsManager on the file while the child reads it.
            SettingsManager store(file);
            store.setAppLanguage(stored);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Takes the machine's own language settings out, so a row that gives only LANG really runs
        // without LANGUAGE or LC_ALL. The rest of the environment stays as it is.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
            env.remove(QString::fromLatin1(name));
        for (auto it = environment.begin(); it != environment.end(); ++it)
            env.insert(it.key(), it.value());
        env.insert(QString::fromLatin1(kProbe), file);
        QProcess child;
        child.setProcessEnvironment(env);
        // The filter names the one reporting test. Without it the child would run the
        // LaunchLanguage tests too, and each child would start more children.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=LaunchChildProcess.ReportsWhatItShows")});
        // False after a minute, or if the child never started. The text returned matches no
        // expected one, so the comparison fails instead of the test hanging.
        if (!child.waitForFinished(60000))
            return QStringLiteral("no answer");
        // GoogleTest writes its own progress to the same output, so the line is found by its
        // prefix; 6 is the length of "TEXTS" and the tab.
        for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("TEXTS\t")))
                return line.mid(6);
        return QStringLiteral("no texts");
    }

    // What a process in `language` shows, made here.
    QString expected(Language language)
    {
        // The language stays applied after the return, so a caller needing several languages keeps
        // each result before asking for the next.
        InterfaceLanguage::apply(language, QLocale::c());
        return texts();
    }
};

// Not a test of its own: CTest leaves out the *ChildProcess suites.
class LaunchChildProcess : public LaunchTexts {};

} // namespace

// Runs only inside the processes LaunchLanguage starts.
TEST_F(LaunchChildProcess, ReportsWhatItShows)
{
    const QString file = qEnvironmentVariable(kProbe);
    ASSERT_FALSE(file.isEmpty()) << "started by LaunchLanguage only";
    const Language launch = SettingsManager(file).launchLanguage();
    // No locale is passed, unlike in expected(), so the locale name in the last field may differ
    // between the two processes.
    InterfaceLanguage::apply(launch);
    std::printf("TEXTS\t%s\n", texts().toUtf8().constData());
    std::fflush(stdout);
}

// The stored choice wins; "follow the system" takes the first of the
// system's preferred languages that we have, else English.
TEST_F(LaunchLanguage, MenusAlertsAndStatusLinesSpeakTheLaunchLanguage)
{
    const QString english = expected(Language::en);
    const QString traditional = expected(Language::zhHant);
    const QString simplified = expected(Language::zhHans);
    EXPECT_TRUE(english.startsWith(QStringLiteral("File|Edit|View|Image|Go|Help\tMove these 2 items to the Trash?")))
        << english.toStdString();
    EXPECT_TRUE(traditional.startsWith(QStringLiteral("檔案|編輯|"))) << traditional.toStdString();
    EXPECT_TRUE(simplified.startsWith(QStringLiteral("文件|编辑|"))) << simplified.toStdString();
    // If both languages gave the same texts, the rows below would pass whichever one the child
    // picked, so the test stops here.
    ASSERT_NE(english, traditional);

    using Env = QHash<QString, QString>;
    const struct {
        const char* name;
        Language stored;
        Env environment;
        // Refers to one of the three strings above, which have to outlive the table.
        const QString& shows;
    } cases[] = {
        {"English chosen", Language::en, Env{{"LANG", "zh_CN.UTF-8"}}, english},
        {"Traditional chosen", Language::zhHant, Env{{"LANG", "en_US.UTF-8"}}, traditional},
        {"Simplified chosen", Language::zhHans, Env{{"LANGUAGE", "en"}, {"LANG", "en_US.UTF-8"}}, simplified},
        {"system zh_TW", Language::system, Env{{"LANGUAGE", "zh_TW"}, {"LANG", "C.UTF-8"}}, traditional},
        {"system zh_HK", Language::system, Env{{"LANG", "zh_HK.UTF-8"}}, traditional},
        {"system German", Language::system, Env{{"LANG", "de_DE.UTF-8"}}, english},
        {"system German then English", Language::system, Env{{"LANGUAGE", "de:en"}, {"LANG", "de_DE.UTF-8"}}, english},
        {"system French", Language::system, Env{{"LANG", "fr_FR.UTF-8"}}, english},
        {"system Taiwan", Language::system, Env{{"LANG", "zh_TW.UTF-8"}}, traditional},
        {"system mainland China", Language::system, Env{{"LANG", "zh_CN.UTF-8"}}, simplified},
        {"system C", Language::system, Env{{"LANG", "C.UTF-8"}}, english},
        {"system French then Chinese", Language::system, Env{{"LANGUAGE", "fr:zh_CN:en"}, {"LANG", "fr_FR.UTF-8"}}, simplified},
    };
    for (const auto& c : cases) {
        // "no answer" and "no texts" hold no tab, so section keeps them whole and the failure
        // message shows which of them came back.
        const QString shown = launched(c.stored, c.environment);
        // The locale's name follows the system where it speaks the same
        // language; the texts must match exactly.
        EXPECT_EQ(shown.section(QLatin1Char('\t'), 0, 3), c.shows.section(QLatin1Char('\t'), 0, 3)) << c.name;
    }
}

// Numbers, sizes and dates follow the interface's language, the system's own
// variant of it where the system speaks it.
TEST_F(LaunchLanguage, FormatsFollowTheInterfaceLanguage)
{
    // The system speaks English here, so its British variant is kept. The locale is both returned
    // and made the default, which the next line reads.
    EXPECT_EQ(InterfaceLanguage::apply(Language::en, QLocale(QStringLiteral("en_GB"))).language(), QLocale::English);
    EXPECT_EQ(QLocale().name(), QStringLiteral("en_GB"));
    InterfaceLanguage::apply(Language::en, QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(QLocale().language(), QLocale::English);
    // An English system has no variant of Chinese to offer, so Traditional falls to zh_TW.
    InterfaceLanguage::apply(Language::zhHant, QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_TW"));
    EXPECT_EQ(Localization::interfaceLanguage(), QStringLiteral("zh-Hant"));
    InterfaceLanguage::apply(Language::system, QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(Localization::interfaceLanguage(), QStringLiteral("en"));
}

// The rule the window and the terminal share, over the environment as given:
// LANGUAGE's list, then the first set of LC_ALL, LC_MESSAGES and LANG; a
// stored choice before all of them; English when nothing offered is ours.
TEST(InterfaceLanguageRule, StoredThenEnvironmentThenEnglish)
{
    using Env = QHash<QString, QString>;
    // Two rows traced: LANGUAGE=de:zh_TW skips German, which has no catalog, and lands on zh_Hant;
    // LC_ALL=de_DE.UTF-8 hides the Chinese LANG behind it, so nothing offered is ours and English
    // is used.
    const struct {
        const char* name;
        Language stored;
        Env environment;
        const char* catalog; // Localization::catalogName; "" for Simplified
    } cases[] = {
        {"C.UTF-8", Language::system, Env{{"LANG", "C.UTF-8"}}, "en"},
        {"no LANG", Language::system, Env{}, "en"},
        {"German", Language::system, Env{{"LANG", "de_DE.UTF-8"}}, "en"},
        {"French", Language::system, Env{{"LANG", "fr_FR.UTF-8"}}, "en"},
        {"LANGUAGE=de:en", Language::system, Env{{"LANGUAGE", "de:en"}, {"LANG", "de_DE.UTF-8"}}, "en"},
        {"LANGUAGE=de:zh_TW", Language::system, Env{{"LANGUAGE", "de:zh_TW"}, {"LANG", "de_DE.UTF-8"}}, "zh_Hant"},
        {"Taiwan", Language::system, Env{{"LANG", "zh_TW.UTF-8"}}, "zh_Hant"},
        {"mainland China", Language::system, Env{{"LANG", "zh_CN.UTF-8"}}, ""},
        {"LC_ALL before LANG", Language::system, Env{{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "zh_CN.UTF-8"}}, "en"},
        {"LC_MESSAGES before LANG", Language::system, Env{{"LC_MESSAGES", "zh_TW"}, {"LANG", "en_US.UTF-8"}}, "zh_Hant"},
        {"stored English, Chinese system", Language::en, Env{{"LANG", "zh_CN.UTF-8"}}, "en"},
        {"stored Traditional, German system", Language::zhHant, Env{{"LANG", "de_DE.UTF-8"}}, "zh_Hant"},
    };
    for (const auto& c : cases) {
        // A variable the row doesn't name reads as an empty string, which is how "no LANG" is
        // expressed.
        const QStringList languages = InterfaceLanguage::systemLanguages(
            [&](const char* name) { return c.environment.value(QString::fromLatin1(name)); });
        EXPECT_EQ(Localization::catalogName(SettingsManager::interfaceLocale(c.stored, languages)),
                  QString::fromLatin1(c.catalog))
            << c.name << ": " << languages.join(QLatin1Char(' ')).toStdString();
    }
}

// The desktop's own dialogs are used only where they speak the interface's
// language: a Traditional interface on an English desktop, or the English
// Lumvex gives a German desktop, takes Qt's dialog in Lumvex's words.
TEST(InterfaceLanguageRule, TheDesktopSpeaksTheInterfacesLanguageOnlyInTheSameLanguageAndScript)
{
    using Env = QHash<QString, QString>;
    // Language and script are compared, not region: Traditional matches both zh_TW and zh_HK but
    // not zh_CN. Only the desktop's first language counts: with LANGUAGE=de:zh_TW the interface is
    // Traditional while the desktop speaks German, so the answer is false. With no language set
    // the desktop counts as English.
    const struct {
        const char* name;
        Language stored;
        Env environment;
        bool speaks;
    } cases[] = {
        {"Traditional on an English desktop", Language::zhHant, Env{{"LANG", "en_US.UTF-8"}}, false},
        {"Simplified on an English desktop", Language::zhHans, Env{{"LANG", "en_US.UTF-8"}}, false},
        {"English on a Taiwanese desktop", Language::en, Env{{"LANG", "zh_TW.UTF-8"}}, false},
        {"Traditional on a mainland desktop", Language::zhHant, Env{{"LANG", "zh_CN.UTF-8"}}, false},
        {"Simplified on a Taiwanese desktop", Language::zhHans, Env{{"LANG", "zh_TW.UTF-8"}}, false},
        {"the system's English on a German desktop", Language::system, Env{{"LANG", "de_DE.UTF-8"}}, false},
        {"the system's Traditional behind German first", Language::system,
         Env{{"LANGUAGE", "de:zh_TW"}, {"LANG", "de_DE.UTF-8"}}, false},
        {"the system's own language", Language::system, Env{{"LANG", "zh_TW.UTF-8"}}, true},
        {"Traditional on a Taiwanese desktop", Language::zhHant, Env{{"LANG", "zh_TW.UTF-8@x"}}, true},
        {"Traditional on a Hong Kong desktop", Language::zhHant, Env{{"LANG", "zh_HK.UTF-8"}}, true},
        {"Simplified on a mainland desktop", Language::zhHans, Env{{"LC_ALL", "zh_CN.UTF-8"}}, true},
        {"English on a British desktop", Language::en, Env{{"LANG", "en_GB.UTF-8"}}, true},
        {"English on C", Language::en, Env{{"LANG", "C.UTF-8"}}, true},
        {"English with no language set", Language::en, Env{}, true},
        {"Simplified with no language set", Language::zhHans, Env{}, false},
        {"LANGUAGE's first, not LANG", Language::en, Env{{"LANGUAGE", "zh_TW:en"}, {"LANG", "en_US.UTF-8"}}, false},
    };
    for (const auto& c : cases) {
        const QStringList languages = InterfaceLanguage::systemLanguages(
            [&](const char* name) { return c.environment.value(QString::fromLatin1(name)); });
        // The same list is used twice: once to choose the interface's locale, once to tell what
        // the desktop speaks.
        EXPECT_EQ(InterfaceLanguage::desktopSpeaks(SettingsManager::interfaceLocale(c.stored, languages), languages),
                  c.speaks)
            << c.name;
    }
}
