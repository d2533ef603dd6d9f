#include "App/SettingsManager.h"
#include "App/Shell/WindowFrameMemory.h"
#include "App/Theme/ThemeKind.h"
#include "Database/DatabaseManager.h"
#include "TestSupport.h"
#include "Utilities/JsonSettingsFormat.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <csignal>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

// One folder of 100,000 empty files for the whole program.
class LumvexBinary : public ::testing::Test {
protected:
    static inline QTemporaryDir* s_corpus = nullptr;
    QTemporaryDir home;

    static void SetUpTestSuite()
    {
        // Memory-backed when there is such a folder: making 100,000 files on
        // disk costs seconds.
        s_corpus = QDir(QStringLiteral("/dev/shm")).exists()
                       ? new QTemporaryDir(QStringLiteral("/dev/shm/lumvex-test-XXXXXX"))
                       : new QTemporaryDir;
        const QByteArray folder = QFile::encodeName(s_corpus->filePath(QStringLiteral("big")));
        QDir().mkpath(s_corpus->filePath(QStringLiteral("big")));
        char name[32];
        for (int i = 0; i < 100000; ++i) {
            std::snprintf(name, sizeof name, "/IMG_%06d.jpg", i);
            const int fd = ::open((folder + name).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
        }
    }
    static void TearDownTestSuite()
    {
        delete s_corpus;
        s_corpus = nullptr;
    }

    static QString bigFolder() { return s_corpus->filePath(QStringLiteral("big")); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString runtime = home.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return env;
    }

    // Runs the program until it quits by itself (the first-paint report asks
    // it to); false, with the program killed, when it runs longer than `ms`.
    static bool runToExit(QProcess& app, const QProcessEnvironment& env, int ms)
    {
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(LUMVEX_BINARY), {});
        if (!app.waitForStarted(5000))
            return false;
        if (app.waitForFinished(ms))
            return true;
        app.kill();
        app.waitForFinished();
        return false;
    }

    static QStringList leftovers(const QString& folder)
    {
        QStringList out;
        QDirIterator it(folder, {QStringLiteral(".lumvex-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
        while (it.hasNext())
            out << it.next();
        return out;
    }
};

} // namespace

// SIGTERM, SIGINT and SIGHUP while a 100,000-file folder is being listed:
// the orderly quit ends the process with status 0, leaving no
// temporary item and a database that opens.
TEST_F(LumvexBinary, EachQuitSignalDuringALargeScanExitsCleanly)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        QProcess app;
        app.setProcessEnvironment(environment());
        app.setProcessChannelMode(QProcess::SeparateChannels);
        app.start(QStringLiteral(LUMVEX_BINARY), {bigFolder()});
        ASSERT_TRUE(app.waitForStarted(5000));
        // The router announces the folder once the window is shown: the
        // listing starts right then.
        QByteArray errors;
        ASSERT_TRUE(waitUntil([&] {
            errors += app.readAllStandardError();
            return errors.contains("entering folder") || app.state() == QProcess::NotRunning;
        }));
        ASSERT_EQ(app.state(), QProcess::Running) << errors.constData();
        ::kill(pid_t(app.processId()), sig);
        // Only a ceiling for a quit that never comes: how fast it is belongs
        // to the benches.
        ASSERT_TRUE(app.waitForFinished(60000)) << "still running a minute after the signal";
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0);
        EXPECT_TRUE(leftovers(bigFolder()).isEmpty());
        EXPECT_TRUE(leftovers(home.path()).isEmpty());

        DatabaseManager database(home.filePath(QStringLiteral("data/Lumvex/lumvex.sqlite")));
        EXPECT_TRUE(database.isOnDisk());
        EXPECT_NO_THROW(database.fetchAlbums());
    }
}

// Whether the process catches SIGTERM now (its handler is installed):
// before that, the dynamic loader is still loading the libraries and no
// program has a say.
bool catchesTerm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

// SIGTERM at every moment of a fresh user's start with a 100,000-file folder,
// from the first instruction of the program on (its handler is in place
// before anything else runs): each start quits in order with status 0,
// never by the signal's default action. The delays are the inputs.
TEST_F(LumvexBinary, QuitSignalAtEveryMomentOfTheStartExitsCleanly)
{
    for (const int ms : {0, 5, 20, 50, 100, 150, 250, 400, 600, 800, 1000, 1250, 1500}) {
        SCOPED_TRACE(ms);
        QTemporaryDir fresh;
        QProcessEnvironment env = environment();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            env.insert(QString::fromLatin1(name), fresh.filePath(QString::fromLatin1(name)));
        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.setStandardOutputFile(QProcess::nullDevice());
        app.start(QStringLiteral(LUMVEX_BINARY), {bigFolder()});
        ASSERT_TRUE(app.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] { return catchesTerm(app.processId()) || app.state() == QProcess::NotRunning; }));
        ASSERT_EQ(app.state(), QProcess::Running);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ::kill(pid_t(app.processId()), SIGTERM);
        ASSERT_TRUE(app.waitForFinished(60000)) << "still running a minute after the signal";
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0);
    }
}

// The first paint in every theme: a temporary a killed write left in the
// thumbnail cache is swept once the window is on screen, and the start-up
// report ("first-paint" and the quit it asks for) comes.
TEST_F(LumvexBinary, EveryThemeSweepsAndReportsAfterItsFirstPaint)
{
    const QString thumbnails = home.filePath(QStringLiteral("cache/Lumvex/Thumbnails"));
    const QString settingsFile = home.filePath(QStringLiteral("config/Lumvex/settings.json"));
    QDir().mkpath(thumbnails);
    QDir().mkpath(QFileInfo(settingsFile).absolutePath());
    for (ThemeKind theme : EnumCases<ThemeKind>::all) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        {
            auto settings = JsonSettingsFormat::open(settingsFile);
            settings->setValue(QStringLiteral("themeKind"), rawValue(theme));
            settings->sync();
        }
        const QString leftover = thumbnails + QStringLiteral("/.lumvex-")
            + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tmp");
        writeFile(leftover);
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("LUMVEX_REPORT_FIRST_PAINT"), QStringLiteral("1"));
        QProcess app;
        ASSERT_TRUE(runToExit(app, env, 20000)) << "no first paint within 20 s";
        EXPECT_EQ(app.exitCode(), 0);
        EXPECT_TRUE(app.readAllStandardOutput().startsWith("first-paint "));
        EXPECT_FALSE(QFileInfo::exists(leftover));
    }
}

// The video player's library (and the eighty it brings) stays out of the
// start: a start that quits at its first paint never loads it. Left running
// without a video, the program opens it by itself a moment later, so the
// first video does not wait for it.
TEST_F(LumvexBinary, ThePlayersLibraryOpensAfterTheFirstPaintWithoutAVideo)
{
    const QString settingsFile = home.filePath(QStringLiteral("config/Lumvex/settings.json"));
    QDir().mkpath(QFileInfo(settingsFile).absolutePath());
    {
        auto settings = JsonSettingsFormat::open(settingsFile);
        settings->setValue(QStringLiteral("lastFolderPath"), bigFolder());
        settings->sync();
    }
    // The dynamic loader names every library it opens, in <stem>.<pid>.
    const auto tracing = [&](const QString& stem) {
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        env.insert(QStringLiteral("LD_DEBUG_OUTPUT"), home.filePath(stem));
        return env;
    };
    const auto traced = [&](const QString& stem) {
        QByteArray opened;
        for (const QFileInfo& file : QDir(home.path()).entryInfoList({stem + QStringLiteral(".*")}, QDir::Files)) {
            QFile f(file.filePath());
            if (f.open(QIODevice::ReadOnly))
                opened += f.readAll();
        }
        return opened;
    };

    QProcessEnvironment quick = tracing(QStringLiteral("quick"));
    quick.insert(QStringLiteral("LUMVEX_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    QProcess app;
    ASSERT_TRUE(runToExit(app, quick, 30000)) << "no first paint within 30 s";
    EXPECT_EQ(app.exitCode(), 0);
    const QByteArray atFirstPaint = traced(QStringLiteral("quick"));
    ASSERT_TRUE(atFirstPaint.contains("libQt6Widgets")) << "the loader wrote no trace";
    EXPECT_FALSE(atFirstPaint.contains("libmpv"));

    QProcess running;
    running.setProcessEnvironment(tracing(QStringLiteral("running")));
    running.start(QStringLiteral(LUMVEX_BINARY), {});
    ASSERT_TRUE(running.waitForStarted(5000));
    EXPECT_TRUE(waitUntil([&] {
        return traced(QStringLiteral("running")).contains("libmpv") || running.state() == QProcess::NotRunning;
    }, std::chrono::seconds(60)));
    EXPECT_TRUE(traced(QStringLiteral("running")).contains("libmpv")) << "the library never opened ahead";
    ASSERT_EQ(running.state(), QProcess::Running);
    ::kill(pid_t(running.processId()), SIGTERM);
    ASSERT_TRUE(running.waitForFinished(60000)) << "still running a minute after the signal";
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running.exitCode(), 0);
}

// The command line: help and version answer on stdout without a display, an
// unknown option is a usage error on stderr, and a start the toolkit refuses
// says why (no display, alone, when none was given or the one given does not
// answer; else the toolkit's own reason after it) and files no crash report. Each row runs the program
// once.
TEST_F(LumvexBinary, CommandLineAnswersWithoutADisplay)
{
    struct Row {
        const char* name;
        QStringList arguments;
        const char* language;
        int exitCode;
        QByteArray out; // in stdout; empty: stdout stays empty
        QByteArrayList err; // each in stderr; empty: stderr stays empty
        QStringList env = {}; // NAME=value set for the run
        QByteArray notErr = {}; // never in stderr
    } rows[] = {
        {"--help", {QStringLiteral("--help")}, "zh_CN.UTF-8", 0, "用法：lumvex [选项]", {}},
        {"-h in English", {QStringLiteral("-h")}, "en_US.UTF-8", 0, "Usage: lumvex [options]", {}},
        {"--version", {QStringLiteral("--version")}, "zh_CN.UTF-8", 0, "Lumvex ", {}},
        {"-v after a file", {QStringLiteral("a.jpg"), QStringLiteral("-v")}, "zh_CN.UTF-8", 0, "Lumvex ", {}},
        {"an unknown option", {QStringLiteral("--bogus")}, "zh_CN.UTF-8", 2, {}, {"无法识别的选项“--bogus”"}},
        {"standard input", {QStringLiteral("-")}, "zh_CN.UTF-8", 2, {}, {"用法：lumvex"}},
        {"no display", {}, "zh_CN.UTF-8", 1, {}, {"找不到可用的显示"}, {}, "xcb"},
        {"no display, in English", {QStringLiteral("x.jpg")}, "en_US.UTF-8", 1, {}, {"can't find a display"}, {}, "Qt"},
        {"a display that does not answer", {}, "zh_CN.UTF-8", 1, {},
         {"lumvex：显示“:54321”没有响应"}, {QStringLiteral("DISPLAY=:54321")}, "xcb"},
        {"a display that does not answer, xcb asked by -platform", {QStringLiteral("-platform"), QStringLiteral("xcb")},
         "en_US.UTF-8", 1, {}, {"the display \":54321\" doesn't answer"}, {QStringLiteral("DISPLAY=:54321")},
         "Reinstalling"},
        {"a platform plugin that is not there", {}, "en_US.UTF-8", 1, {},
         {"the graphical interface can't start", "\"nonexistent\""},
         {QStringLiteral("DISPLAY=:54321"), QStringLiteral("QT_QPA_PLATFORM=nonexistent")}, "can't find a display"},
        {"a Wayland display is a display too", {}, "en_US.UTF-8", 1, {},
         {"the graphical interface can't start"},
         {QStringLiteral("WAYLAND_DISPLAY=lumvex-none"), QStringLiteral("QT_QPA_PLATFORM=nonexistent")},
         "can't find a display"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir state;
        QProcessEnvironment env = environment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "LANG", "LANGUAGE", "LC_MESSAGES"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(row.language));
        env.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
        for (const QString& pair : row.env)
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(LUMVEX_BINARY), row.arguments);
        ASSERT_TRUE(app.waitForFinished(20000));
        const QByteArray out = app.readAllStandardOutput(), err = app.readAllStandardError();
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), row.exitCode) << err.constData();
        if (row.out.isEmpty())
            EXPECT_TRUE(out.isEmpty()) << out.constData();
        else
            EXPECT_TRUE(out.contains(row.out)) << out.constData();
        if (row.err.isEmpty()) {
            EXPECT_TRUE(err.isEmpty()) << err.constData();
        }
        for (const QByteArray& said : row.err)
            EXPECT_TRUE(err.contains(said)) << said.constData() << " in " << err.constData();
        if (!row.notErr.isEmpty()) {
            EXPECT_FALSE(err.contains(row.notErr)) << err.constData();
        }
        // Nothing crashed: no report waits for the next start.
        QStringList reports;
        QDirIterator it(state.path(), {QStringLiteral("crash-*")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            reports << it.next();
        EXPECT_TRUE(reports.isEmpty()) << reports.join(QLatin1Char(' ')).toStdString();
    }
}

// Without a display, or with one that does not answer, the terminal hears
// one sentence in the interface's language and nothing else: none of the toolkit's English lines around it
// ("Reinstalling the application may fix this problem"), whatever platform
// was asked for. Each row runs the program once.
TEST_F(LumvexBinary, WithoutADisplayTheTerminalHearsOneSentenceInItsLanguage)
{
    const struct {
        const char* name;
        const char* variable;
        const char* value;
        const char* platform;
        const char* said;
        const char* display = nullptr; // DISPLAY, naming one that does not answer
    } rows[] = {
        {"Taiwan by LANGUAGE, xcb asked", "LANGUAGE", "zh_TW", "xcb",
         "lumvex：找不到可用的圖形顯示（DISPLAY 或 WAYLAND_DISPLAY），Lumvex 需要在圖形桌面環境中執行。\n"},
        {"Taiwan by LANG, the default platform", "LANG", "zh_TW.UTF-8", nullptr,
         "lumvex：找不到可用的圖形顯示（DISPLAY 或 WAYLAND_DISPLAY），Lumvex 需要在圖形桌面環境中執行。\n"},
        {"English, xcb asked", "LANG", "en_US.UTF-8", "xcb",
         "lumvex: can't find a display (DISPLAY or WAYLAND_DISPLAY); Lumvex runs on a graphical desktop.\n"},
        {"mainland China, xcb asked", "LANG", "zh_CN.UTF-8", "xcb",
         "lumvex：找不到可用的显示（DISPLAY 或 WAYLAND_DISPLAY），Lumvex 需要在图形桌面中运行。\n"},
        {"Taiwan, a display that does not answer", "LANG", "zh_TW.UTF-8", nullptr,
         "lumvex：圖形顯示「:54321」沒有回應，Lumvex 需要在圖形桌面環境中執行。\n", ":54321"},
        {"English, a display that does not answer, xcb asked", "LANG", "en_US.UTF-8", "xcb",
         "lumvex: the display \":54321\" doesn't answer; Lumvex runs on a graphical desktop.\n", ":54321"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir state;
        QProcessEnvironment env = environment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "LANG", "LANGUAGE", "LC_ALL",
                                 "LC_MESSAGES"})
            env.remove(QString::fromLatin1(name));
        env.insert(QString::fromLatin1(row.variable), QString::fromLatin1(row.value));
        if (row.platform)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(row.platform));
        if (row.display)
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(row.display));
        env.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(LUMVEX_BINARY), {});
        ASSERT_TRUE(app.waitForFinished(20000));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(app.readAllStandardError()), QString::fromUtf8(row.said));
        EXPECT_TRUE(app.readAllStandardOutput().isEmpty());
    }
}

// The terminal speaks what the window would: the stored language, then
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG, English for a language we do not
// offer. Each row runs the program once, in help, usage error and
// no-display form.
TEST_F(LumvexBinary, TheTerminalSpeaksTheWindowsLanguage)
{
    using Env = QHash<QString, QString>;
    const QByteArray english = "Usage: lumvex [options]", simplified = "用法：lumvex [选项]",
                     traditional = "用法：lumvex [選項]";
    struct Row {
        const char* name;
        std::optional<SettingsManager::AppLanguage> stored;
        Env environment;
        QByteArray help;
    } rows[] = {
        {"C.UTF-8", {}, Env{{"LANG", "C.UTF-8"}}, english},
        {"no LANG", {}, Env{}, english},
        {"German", {}, Env{{"LANG", "de_DE.UTF-8"}}, english},
        {"French", {}, Env{{"LANG", "fr_FR.UTF-8"}}, english},
        {"LANGUAGE=de:en", {}, Env{{"LANGUAGE", "de:en"}, {"LANG", "de_DE.UTF-8"}}, english},
        {"Taiwan", {}, Env{{"LANG", "zh_TW.UTF-8"}}, traditional},
        {"mainland China", {}, Env{{"LANG", "zh_CN.UTF-8"}}, simplified},
        {"LC_MESSAGES before LANG", {}, Env{{"LC_MESSAGES", "zh_TW.UTF-8"}, {"LANG", "en_US.UTF-8"}}, traditional},
        {"stored English, Chinese system", SettingsManager::AppLanguage::en, Env{{"LANG", "zh_CN.UTF-8"}}, english},
        {"stored Traditional, C system", SettingsManager::AppLanguage::zhHant, Env{{"LANG", "C.UTF-8"}}, traditional},
    };
    const QByteArray unknownEnglish = "unrecognized option", noDisplayEnglish = "can't find a display";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir config;
        if (row.stored) {
            SettingsManager store(config.filePath(QStringLiteral("Lumvex/settings.json")));
            store.setAppLanguage(*row.stored);
        }
        QProcessEnvironment env = environment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "LANG", "LANGUAGE", "LC_ALL",
                                 "LC_MESSAGES"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        for (auto it = row.environment.begin(); it != row.environment.end(); ++it)
            env.insert(it.key(), it.value());
        const auto run = [&](const QStringList& arguments) {
            QProcess app;
            app.setProcessEnvironment(env);
            app.start(QStringLiteral(LUMVEX_BINARY), arguments);
            EXPECT_TRUE(app.waitForFinished(20000));
            return app.readAllStandardOutput() + app.readAllStandardError();
        };
        const QByteArray help = run({QStringLiteral("--help")});
        EXPECT_TRUE(help.startsWith(row.help)) << help.constData();
        const QByteArray unknown = run({QStringLiteral("--bogus")});
        EXPECT_TRUE(unknown.contains(row.help)) << unknown.constData();
        EXPECT_EQ(unknown.contains(unknownEnglish), row.help == english) << unknown.constData();
        const QByteArray noDisplay = run({});
        EXPECT_EQ(noDisplay.contains(noDisplayEnglish), row.help == english) << noDisplay.constData();
    }
}

// After "--" a name that starts with "-" is a file: it opens in its folder.
TEST_F(LumvexBinary, AFileNamedLikeAnOptionOpensAfterTheDoubleDash)
{
    const QString folder = home.filePath(QStringLiteral("dashes"));
    QDir().mkpath(folder);
    writeFile(folder + QStringLiteral("/-a.jpg"));
    QProcess app;
    app.setProcessEnvironment(environment());
    app.setWorkingDirectory(folder);
    app.start(QStringLiteral(LUMVEX_BINARY), {QStringLiteral("--"), QStringLiteral("-a.jpg")});
    ASSERT_TRUE(app.waitForStarted(5000));
    QByteArray errors;
    ASSERT_TRUE(waitUntil([&] {
        errors += app.readAllStandardError();
        return errors.contains("to select") || app.state() == QProcess::NotRunning;
    }));
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(10000));
    EXPECT_TRUE(errors.contains(QStringLiteral("entering folder %1, 1 item to select").arg(folder).toUtf8())) << errors.constData();
    EXPECT_EQ(app.exitCode(), 0);
}

// The main window comes back where it was left, per screen: on the second
// screen, maximised, and inside the screen that is there when its own is
// gone; the quit stores it again for the next start. Each row runs the
// program once on screens of its own.
TEST_F(LumvexBinary, TheMainWindowComesBackWhereItWasLeft)
{
    const QString screenA = QStringLiteral(R"({"name": "A", "x": 0, "y": 0, "width": 1920, "height": 1080})");
    const QString screenB = QStringLiteral(R"({"name": "B", "x": 1920, "y": 0, "width": 1280, "height": 1024})");
    using WindowFrameMemory::Frame;
    struct Row {
        const char* name;
        QStringList screens;
        QString leftOn;
        Frame left;
        QString backOn;
        Frame back;
    } rows[] = {
        {"on the second screen", {screenA, screenB}, QStringLiteral("B"), {QRect(2000, 100, 1100, 700), false},
         QStringLiteral("B"), {QRect(2000, 100, 1100, 700), false}},
        {"maximised", {screenA}, QStringLiteral("A"), {QRect(100, 60, 1300, 850), true}, QStringLiteral("A"),
         {QRect(100, 60, 1300, 850), true}},
        {"its screen gone", {screenA}, QStringLiteral("B"), {QRect(2000, 100, 1100, 700), false},
         QStringLiteral("A"), {QRect(820, 100, 1100, 700), false}},
    };
    const QString settingsFile = home.filePath(QStringLiteral("config/Lumvex/settings.json"));
    QDir().mkpath(QFileInfo(settingsFile).absolutePath());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            auto settings = JsonSettingsFormat::open(settingsFile);
            settings->clear();
            settings->setValue(WindowFrameMemory::settingsKey,
                               WindowFrameMemory::remember({}, row.leftOn, row.left));
            settings->sync();
        }
        const QString config = home.filePath(QStringLiteral("screens.json"));
        writeFile(config, QStringLiteral(R"({"windowFrameMargins": false, "screens": [%1]})")
                              .arg(row.screens.join(QStringLiteral(", ")))
                              .toUtf8());
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        env.insert(QStringLiteral("LUMVEX_REPORT_FIRST_PAINT"), QStringLiteral("1"));
        QProcess app;
        ASSERT_TRUE(runToExit(app, env, 20000)) << "no first paint within 20 s";
        ASSERT_EQ(app.exitCode(), 0) << app.readAllStandardError().constData();
        auto settings = JsonSettingsFormat::open(settingsFile);
        const QVariantMap stored = settings->value(WindowFrameMemory::settingsKey).toMap();
        EXPECT_EQ(stored.value(QStringLiteral("last")).toString(), row.backOn);
        const QVariantMap frame = stored.value(QStringLiteral("screens")).toMap().value(row.backOn).toMap();
        const QRect geometry(frame.value(QStringLiteral("x")).toInt(), frame.value(QStringLiteral("y")).toInt(),
                             frame.value(QStringLiteral("width")).toInt(), frame.value(QStringLiteral("height")).toInt());
        EXPECT_EQ(geometry, row.back.geometry);
        EXPECT_EQ(frame.value(QStringLiteral("maximized")).toBool(), row.back.maximized);
    }
}

// A fresh home: the folders Lumvex makes for its state, data, settings and
// cache are 0700, its database and settings 0600, whatever the umask allows,
// and the home itself keeps its mode; an older Lumvex's folders, log,
// database and settings that others could read are narrowed at the next
// start, and the base folders someone else made keep their modes.
TEST_F(LumvexBinary, AFreshHomeKeepsLumvexsFilesPrivate)
{
    QProcessEnvironment env = environment();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LUMVEX_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    const QString database = home.filePath(QStringLiteral(".local/share/Lumvex/lumvex.sqlite"));
    const QString settingsFile = home.filePath(QStringLiteral(".config/Lumvex/settings.json"));
    const auto modeOf = [](const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
    };
    // The folders below the base folders that are Lumvex's, all the way down.
    const auto ownFolders = [&] {
        QStringList folders;
        for (const char* base : {".config", ".local", ".local/share", ".local/state", ".cache"})
            folders << home.filePath(QString::fromLatin1(base));
        for (const char* own : {".config/Lumvex", ".local/share/Lumvex", ".local/state/Lumvex", ".cache/Lumvex"}) {
            const QString top = home.filePath(QString::fromLatin1(own));
            if (!QFileInfo::exists(top))
                continue;
            folders << top;
            QDirIterator below(top, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (below.hasNext())
                folders << below.next();
        }
        return folders;
    };
    const mode_t previousMask = ::umask(022);
    // A home others may read into (group access, ~/public_html).
    ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
    {
        QProcess app;
        ASSERT_TRUE(runToExit(app, env, 30000)) << "no first paint within 30 s";
        EXPECT_EQ(app.exitCode(), 0);
    }
    for (const QString& folder : ownFolders())
        EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
    ASSERT_TRUE(QFileInfo::exists(database));
    ASSERT_TRUE(QFileInfo::exists(settingsFile));
    for (const QString& file : {database, settingsFile, database + QStringLiteral("-wal"),
                                database + QStringLiteral("-shm")}) {
        if (QFileInfo::exists(file)) {
            EXPECT_EQ(modeOf(file), 0600u) << file.toStdString();
        }
    }

    EXPECT_EQ(modeOf(home.path()), 0755u);

    // An earlier version's folders and files, open to others, in a home
    // whose base folders other programs made.
    ASSERT_TRUE(QDir(home.filePath(QStringLiteral(".config"))).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral(".config"))));
    {
        auto settings = JsonSettingsFormat::open(settingsFile);
        settings->setValue(QStringLiteral("slideshowInterval"), 5);
        settings->sync();
    }
    const QString log = home.filePath(QStringLiteral(".local/state/Lumvex/log/lumvex.jsonl"));
    ASSERT_TRUE(QFileInfo::exists(log));
    const QStringList bases = {QStringLiteral(".config"), QStringLiteral(".local"), QStringLiteral(".local/share"),
                               QStringLiteral(".local/state"), QStringLiteral(".cache")};
    for (const QString& base : bases)
        ASSERT_EQ(::chmod(QFile::encodeName(home.filePath(base)).constData(), 0755), 0);
    const QStringList older = ownFolders().mid(int(bases.size()));
    ASSERT_GE(older.size(), 5);
    for (const QString& folder : older)
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    for (const QString& file : {database, settingsFile, log})
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    {
        QProcess app;
        ASSERT_TRUE(runToExit(app, env, 30000)) << "no first paint within 30 s";
        EXPECT_EQ(app.exitCode(), 0);
    }
    EXPECT_EQ(modeOf(home.path()), 0755u);
    for (const QString& base : bases)
        EXPECT_EQ(modeOf(home.filePath(base)), 0755u) << base.toStdString();
    for (const QString& folder : ownFolders().mid(int(bases.size())))
        EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
    for (const QString& file : {database, settingsFile, log})
        EXPECT_EQ(modeOf(file), 0600u) << file.toStdString();
    ::umask(previousMask);
}
