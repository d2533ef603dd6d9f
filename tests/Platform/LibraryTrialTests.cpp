#include "Platform/ElfLibraryFile.h"
#include "Platform/LibraryLoadPlan.h"
#include "Platform/MpvLibrary.h"
#include "Platform/ProbeChild.h"
#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Logged {
    QString category;
    QString message;
};
std::vector<Logged> s_logged;

void keepMessage(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    s_logged.push_back({QString::fromLatin1(context.category ? context.category : ""), message});
}

template <typename T>
T copiedAt(const QByteArray& bytes, quint64 offset)
{
    T value{};
    if (offset <= quint64(bytes.size()) && sizeof value <= quint64(bytes.size()) - offset)
        std::memcpy(&value, bytes.constData() + offset, sizeof value);
    return value;
}

QStringList loadedPaths()
{
    QStringList paths;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* into) {
            static_cast<QStringList*>(into)->append(QFile::decodeName(info->dlpi_name ? info->dlpi_name : ""));
            return 0;
        },
        &paths);
    return paths;
}

} // namespace

// In a process whose LD_LIBRARY_PATH holds a bad file under the name of
// what libwa.so.1 needs (LUMVEX_TRIAL_FILE names it), ahead of the good
// one: opening libwa.so.1 fails, naming that file, in a log line of
// Lumvex's own category, and nothing of the bad folder is opened here.
// With LUMVEX_TRIAL_STOP, the opening is stopped from another thread
// instead, long before its limit, and is not remembered.
TEST(LibraryTrialChildProcess, RefusesWhatTheTrialCouldNotOpen)
{
    MpvLibrary::setTrialProgram(qEnvironmentVariable("LUMVEX_TRIAL_PROGRAM", QStringLiteral(LIBRARY_TRIAL)));
    const bool stop = qEnvironmentVariableIsSet("LUMVEX_TRIAL_STOP");
    MpvLibrary::setTrialQuietLimit(stop ? std::chrono::minutes(10) : std::chrono::seconds(10));
    const QString file = qEnvironmentVariable("LUMVEX_TRIAL_FILE");
    const QString folder = QFileInfo(file).absolutePath();
    std::vector<QByteArray> opened;
    MpvLibrary::setBeforeOpenHook([&](const QByteArray& name) { opened.push_back(name); });
    qInstallMessageHandler(keepMessage);
    QElapsedTimer timer;
    timer.start();
    QString error;
    const MpvLibrary* library = nullptr;
    if (stop) {
        const quint64 asked = MpvLibrary::stops();
        std::thread loading([&] { library = MpvLibrary::load("libwa.so.1", &error, asked); });
        MpvLibrary::stopTrials();
        loading.join();
        EXPECT_TRUE(error.contains(QLatin1String("stopped"))) << error.toStdString();
        EXPECT_LT(timer.elapsed(), 5 * 60 * 1000);
        // Not remembered: a later opening tries again, and ends on the file.
        MpvLibrary::setTrialQuietLimit(std::chrono::seconds(10));
        library = MpvLibrary::load("libwa.so.1", &error);
    } else {
        library = MpvLibrary::load("libwa.so.1", &error);
    }
    qInstallMessageHandler(nullptr);
    MpvLibrary::setBeforeOpenHook({});
    std::printf("elapsed %lld: %s\n", static_cast<long long>(timer.elapsed()), qUtf8Printable(error));
    EXPECT_EQ(library, nullptr);
    EXPECT_TRUE(error.startsWith(file + QLatin1Char(' ')) || error.startsWith(file + QLatin1Char(':'))) << error.toStdString();
    for (const QString& path : loadedPaths())
        EXPECT_FALSE(path.startsWith(folder)) << path.toStdString();
    for (const QByteArray& name : opened)
        EXPECT_FALSE(QFile::decodeName(name).startsWith(folder)) << name.constData();
    bool logged = false;
    for (const Logged& line : s_logged)
        logged = logged || (line.category == QLatin1String("com.corvan.lumvex.VideoLibrary") && line.message.contains(error));
    EXPECT_TRUE(logged) << "no log line of Lumvex's category names the file";
}

// A FIFO (the loader waits on it for ever, holding its lock), a file cut
// short (it faults the loader), a needed name far outside the file (the
// loader reads wild memory) and a library that aborts as it opens, each
// ahead of the good library in LD_LIBRARY_PATH: the opening fails naming
// the file within the trial's limit, and the process that asked goes on.
// With an old "tls" subfolder beside it the walk cannot plan the opening,
// and the trial opens the whole tree as the loader would; a stop from
// another thread ends that trial at once. The trial runs in its own small
// program; where that is missing, Lumvex's binary answers (the last row).
TEST(LibraryTrial, RefusesWhatWouldStallOrEndTheLoaderNamingTheFile)
{
    const char* kinds[] = {"fifo", "cut", "wild", "aborts", "stopped", "aborts, the binary itself"};
    for (const bool oldSubfolder : {false, true}) {
        for (const char* kind : kinds) {
            // The walk refuses a FIFO it meets itself: there is no trial to stop.
            if (!oldSubfolder && std::strcmp(kind, "stopped") == 0)
                continue;
            const bool self = std::strstr(kind, "itself") != nullptr;
            SCOPED_TRACE(std::string(kind) + (oldSubfolder ? " beside tls" : ""));
            QTemporaryDir temporary;
            ASSERT_TRUE(temporary.isValid());
            WalkTree tree(temporary.path());
            tree.library(QStringLiteral("app/libwa.so.1"), {{}, {"libwb.so.1"}});
            tree.library(QStringLiteral("app/libwb.so.1"), {});
            const QString bad = QStringLiteral("bad/libwb.so.1");
            const QByteArray which(kind);
            if (which == "fifo" || which == "stopped") {
                tree.fifo(bad);
            } else if (which == "cut") {
                tree.library(bad, {{}, {}, {}, {}, WalkFixture::Shape::Native, 300});
            } else if (which == "wild") {
                tree.library(bad, {{}, {}, {}, {}, WalkFixture::Shape::WildNeeded});
            } else {
                tree.folder(QStringLiteral("bad"));
                ASSERT_TRUE(QFile::copy(QStringLiteral(ABORTING_LIBRARY), tree.path(bad)));
            }
            if (oldSubfolder)
                tree.folder(QStringLiteral("bad/tls"));
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("LD_LIBRARY_PATH"), tree.path(QStringLiteral("bad")) + QLatin1Char(':') + tree.path(QStringLiteral("app")));
            environment.insert(QStringLiteral("LUMVEX_TRIAL_FILE"), tree.path(bad));
            if (which == "stopped")
                environment.insert(QStringLiteral("LUMVEX_TRIAL_STOP"), QStringLiteral("1"));
            if (self)
                environment.insert(QStringLiteral("LUMVEX_TRIAL_PROGRAM"), QStringLiteral(LIBRARY_WALK_PROBE));
            QProcess child;
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=LibraryTrialChildProcess.RefusesWhatTheTrialCouldNotOpen")});
            ASSERT_TRUE(child.waitForFinished(180000)) << "the opening waits on the file";
            const QString output = QString::fromLocal8Bit(child.readAll());
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
            EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        }
    }
}

// In a process that has not opened libmpv yet, with the trial: libmpv's
// tree opens, though some of what it needs fails alone in the trial as it
// does here (a library that does not declare all it uses comes with the
// one that needs it).
TEST(LibraryTrialChildProcess, OpensLibmpvAfterItsTrial)
{
    MpvLibrary::setTrialProgram(QStringLiteral(LIBRARY_TRIAL));
    QString error;
    const MpvLibrary* mpv = MpvLibrary::load(MpvLibrary::defaultName, &error);
    ASSERT_NE(mpv, nullptr) << error.toStdString();
    EXPECT_EQ(mpv->client_api_version() >> 16, MPV_CLIENT_API_VERSION >> 16);
}

TEST(LibraryTrial, OpensLibmpvAfterItsTrial)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LibraryTrialChildProcess.OpensLibmpvAfterItsTrial")});
    ASSERT_TRUE(child.waitForFinished(180000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
}

// The trial program is found from the binary's path: under libexec as
// installed, else beside it as built, else the binary answers itself; a
// file there that cannot run is passed over.
TEST(LibraryTrial, TheTrialProgramIsFoundWhereTheInstallOrTheBuildPutsIt)
{
    const QString self = QString::fromLatin1(ProbeChild::kSelf);
    const auto program = [](const QString& path, bool runnable) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(runnable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                     : QFile::ReadOwner | QFile::WriteOwner);
    };
    const struct {
        const char* what;
        bool installed;
        bool beside;
        bool runnable;
        const char* expected; // under the prefix, or "self"
    } cases[] = {
        {"installed", true, false, true, "libexec/lumvex/lumvex-library-trial"},
        {"built", false, true, true, "bin/lumvex-library-trial"},
        {"both: the installed one", true, true, true, "libexec/lumvex/lumvex-library-trial"},
        {"neither", false, false, true, "self"},
        {"not runnable", true, true, false, "self"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir prefix;
        ASSERT_TRUE(prefix.isValid());
        const QString binary = prefix.filePath(QStringLiteral("bin/lumvex"));
        program(binary, true);
        if (c.installed)
            program(prefix.filePath(QStringLiteral("libexec/lumvex/lumvex-library-trial")), c.runnable);
        if (c.beside)
            program(prefix.filePath(QStringLiteral("bin/lumvex-library-trial")), c.runnable);
        const QString expected = std::strcmp(c.expected, "self") == 0 ? self : prefix.filePath(QString::fromLatin1(c.expected));
        EXPECT_EQ(MpvLibrary::trialProgramFor(binary), expected);
        // After an upgrade the running binary's link reads "… (deleted)".
        EXPECT_EQ(MpvLibrary::trialProgramFor(binary + QStringLiteral(" (deleted)")), expected);
    }
}

// The small program answers as the trial's protocol asks, on the
// descriptor it is given, whatever the libraries it opens print on its
// standard output; any other command line gets a usage line and status 2.
TEST(LibraryTrial, TheTrialProgramAnswersEachNameAndRefusesOtherWords)
{
    for (const char* program : {LIBRARY_TRIAL, LUMVEX_BINARY}) {
        SCOPED_TRACE(program);
        int error = 0;
        const auto trial = ProbeChild::Conversation::start(QString::fromLatin1(program),
                                                           {QStringLiteral("--mpv-probe"), QStringLiteral("3")}, {}, &error);
        ASSERT_TRUE(trial) << std::strerror(error);
        ASSERT_TRUE(trial->send(QByteArrayLiteral("libc.so.6\nlibnot-there-at-all.so.9\n" CHATTY_LIBRARY "\nlibm.so.6\n")));
        trial->closeInput();
        QList<QByteArray> lines;
        QByteArray line;
        while (trial->next(&line, std::chrono::seconds(60)) == ProbeChild::Conversation::Heard::Line)
            lines << line;
        ASSERT_EQ(lines.size(), 4) << QByteArray(lines.join('|')).constData();
        EXPECT_EQ(lines[0], "opened");
        EXPECT_TRUE(lines[1].startsWith("failed ") && lines[1].contains("libnot-there-at-all.so.9")) << lines[1].constData();
        EXPECT_EQ(lines[2], "opened");
        EXPECT_EQ(lines[3], "opened");
        EXPECT_TRUE(trial->finish(std::chrono::seconds(60)).succeeded());
    }
    const QStringList rows[] = {
        {},
        {QStringLiteral("--mpv-probe")},
        {QStringLiteral("--mpv-probe"), QStringLiteral("extra")},
        // A standard stream, where libraries print, is never the channel.
        {QStringLiteral("--mpv-probe"), QStringLiteral("1")},
        // Not open.
        {QStringLiteral("--mpv-probe"), QStringLiteral("9")},
        {QStringLiteral("--mpv-probe"), QStringLiteral("3"), QStringLiteral("extra")},
        {QStringLiteral("--heif-probe")},
    };
    for (const QStringList& words : rows) {
        SCOPED_TRACE(words.join(QLatin1Char(' ')).toStdString());
        QProcess wrong;
        wrong.start(QStringLiteral(LIBRARY_TRIAL), words);
        ASSERT_TRUE(wrong.waitForFinished(60000));
        EXPECT_EQ(wrong.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(wrong.exitCode(), 2);
        EXPECT_TRUE(wrong.readAllStandardError().startsWith("usage: "));
        EXPECT_TRUE(wrong.readAllStandardOutput().isEmpty());
    }
}

namespace {

// One test of this binary run in a process of its own, with `environment`
// added: its exit status, and its output for the failure message.
void runAlone(const char* test, const QProcessEnvironment& environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QLatin1String(test)});
    ASSERT_TRUE(child.waitForFinished(180000)) << "the child did not end";
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
}

// libwa.so.1, needing libwb.so.1, in the folder "app" of `tree`; with
// `bad`, in LD_LIBRARY_PATH after "bad".
QProcessEnvironment searchingIn(const WalkTree& tree, bool bad)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"),
                       (bad ? tree.path(QStringLiteral("bad")) + QLatin1Char(':') : QString()) + tree.path(QStringLiteral("app")));
    return environment;
}

// The opening got past the trial and opened the library here: it is
// refused only as not being mpv's.
bool openedHere(const QString& error)
{
    return error.contains(QLatin1String("mpv_client_api_version"));
}

} // namespace

// libwb.so.1 prints from its constructor on the standard output and
// error: the trial opens it all the same and so does the process.
TEST(LibraryTrialChildProcess, OpensALibraryThatPrints)
{
    MpvLibrary::setTrialProgram(qEnvironmentVariable("LUMVEX_TRIAL_PROGRAM", QStringLiteral(LIBRARY_TRIAL)));
    MpvLibrary::setTrialQuietLimit(std::chrono::seconds(60));
    QString error;
    EXPECT_EQ(MpvLibrary::load("libwa.so.1", &error), nullptr);
    EXPECT_TRUE(openedHere(error)) << error.toStdString();
}

// What a library prints is never taken for the trial's answer: with its
// needs opened one at a time, or its whole tree in one (an old "tls"
// subfolder), by the trial program or the binary itself.
TEST(LibraryTrial, ALibraryThatPrintsPassesItsTrial)
{
    for (const bool oldSubfolder : {false, true}) {
        for (const bool self : {false, true}) {
            SCOPED_TRACE(std::string(oldSubfolder ? "beside tls" : "planned") + (self ? ", the binary itself" : ""));
            QTemporaryDir temporary;
            ASSERT_TRUE(temporary.isValid());
            WalkTree tree(temporary.path());
            tree.library(QStringLiteral("app/libwa.so.1"), {{}, {"libwb.so.1"}});
            ASSERT_TRUE(QFile::copy(QStringLiteral(CHATTY_LIBRARY), tree.path(QStringLiteral("app/libwb.so.1"))));
            if (oldSubfolder)
                tree.folder(QStringLiteral("app/tls"));
            QProcessEnvironment environment = searchingIn(tree, false);
            if (self)
                environment.insert(QStringLiteral("LUMVEX_TRIAL_PROGRAM"), QStringLiteral(LIBRARY_WALK_PROBE));
            runAlone("LibraryTrialChildProcess.OpensALibraryThatPrints", environment);
        }
    }
}

namespace {

// One of libmpv's unversioned needs (so that a stand-in of that name
// changes nothing else) and where the real one is: loaded here already (by
// another test), or where the walk finds it.
struct LibmpvNeed {
    QByteArray name;
    QByteArray real;
};
LibmpvNeed unversionedNeedOfLibmpv()
{
    QString undecided;
    const LoaderView view = LoaderView::current(&undecided);
    EXPECT_TRUE(undecided.isEmpty()) << undecided.toStdString();
    const LibraryLoadPlan plan = LibraryLoadPlan::make(MpvLibrary::defaultName, view);
    EXPECT_EQ(int(plan.outcome), int(LibraryLoadPlan::Outcome::Ready)) << plan.reason.toStdString();
    const auto pathOf = [&plan](const QByteArray& soname) -> QByteArray {
        for (const QString& path : loadedPaths())
            if (path.endsWith(QLatin1Char('/') + QString::fromLatin1(soname)))
                return QFile::encodeName(path);
        for (const LibraryLoadPlan::Step& step : plan.steps + QList<LibraryLoadPlan::Step>{plan.library})
            if (step.path.endsWith('/' + soname))
                return step.path;
        return {};
    };
    const ElfLibraryFile mpv = ElfLibraryFile::read(pathOf(MpvLibrary::defaultName));
    for (const QByteArray& candidate : {QByteArrayLiteral("libmujs.so.2"), QByteArrayLiteral("libuchardet.so.0"),
                                        QByteArrayLiteral("liblcms2.so.2"), QByteArrayLiteral("libass.so.9")}) {
        if (mpv.needed.contains(candidate))
            if (const QByteArray real = pathOf(candidate); !real.isEmpty())
                return {candidate, real};
    }
    ADD_FAILURE() << "libmpv here needs none of the unversioned libraries the tests stand in for";
    return {};
}

} // namespace

// libmpv opens, and so plays, with a library in its tree that prints as
// it opens: one of what it needs is found first as a stand-in of that
// name, which needs the real library and the one that prints. The greeting
// is printed once, by this process: the trial's own standard output goes
// nowhere.
TEST(LibraryTrial, LibmpvOpensWithALibraryThatPrintsInItsTree)
{
    const auto [name, real] = unversionedNeedOfLibmpv();
    ASSERT_FALSE(name.isEmpty());
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    WalkTree tree(temporary.path());
    tree.library(QStringLiteral("shim/") + QFile::decodeName(name), {name, {real, QByteArrayLiteral(CHATTY_LIBRARY)}});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), tree.path(QStringLiteral("shim")));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LibraryTrialChildProcess.OpensLibmpvAfterItsTrial")});
    ASSERT_TRUE(child.waitForFinished(180000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_EQ(output.count("hello from a library's constructor"), 1) << output.toStdString();
}

namespace {

// The library file at `library` with its constructor's address (DT_INIT)
// turned to 0: the loader calls the file's first byte.
QByteArray withDamagedConstructor(const QString& library)
{
    QFile source(library);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = source.readAll();
    const auto header = copiedAt<ElfW(Ehdr)>(bytes, 0);
    for (int i = 0; i < header.e_phnum; ++i) {
        const auto segment = copiedAt<ElfW(Phdr)>(bytes, header.e_phoff + quint64(i) * sizeof(ElfW(Phdr)));
        if (segment.p_type != PT_DYNAMIC)
            continue;
        for (quint64 at = segment.p_offset; at + sizeof(ElfW(Dyn)) <= segment.p_offset + segment.p_filesz;
             at += sizeof(ElfW(Dyn))) {
            auto entry = copiedAt<ElfW(Dyn)>(bytes, at);
            if (entry.d_tag == DT_INIT) {
                entry.d_un.d_ptr = 0;
                putField(bytes, at, entry);
                return bytes;
            }
        }
    }
    return {};
}

} // namespace

// In a process with Qt loaded, LD_LIBRARY_PATH holding a library that uses
// Qt without declaring it and whose constructor address is damaged
// (LUMVEX_DAMAGED_FILE), found under the name of what LUMVEX_DAMAGED_NAME's
// tree needs: alone the trial cannot open it, and it is not opened here
// (where Qt would let it come as far as its constructor); the trial's
// opening of what needs it crashes, and the opening fails naming it.
TEST(LibraryTrialChildProcess, RefusesADamagedConstructorThatFailsAlone)
{
    MpvLibrary::setTrialProgram(QStringLiteral(LIBRARY_TRIAL));
    MpvLibrary::setTrialQuietLimit(std::chrono::seconds(60));
    const QString file = qEnvironmentVariable("LUMVEX_DAMAGED_FILE");
    const QString folder = QFileInfo(file).absolutePath();
    std::vector<QByteArray> opened;
    MpvLibrary::setBeforeOpenHook([&](const QByteArray& name) { opened.push_back(name); });
    QString error;
    EXPECT_EQ(MpvLibrary::load(qgetenv("LUMVEX_DAMAGED_NAME"), &error), nullptr);
    MpvLibrary::setBeforeOpenHook({});
    std::printf("%s\n", qUtf8Printable(error));
    EXPECT_TRUE(error.contains(file)) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("ends the loader with SIGSEGV"))) << error.toStdString();
    for (const QString& path : loadedPaths())
        EXPECT_FALSE(path.startsWith(folder)) << path.toStdString();
    for (const QByteArray& name : opened)
        EXPECT_FALSE(QFile::decodeName(name).startsWith(folder)) << name.constData();
}

// The damaged file stands in for a library of a small tree, opened a step
// at a time or whole (an old "tls" subfolder beside it), and for one of
// libmpv's needs: each time the process that asked goes on.
TEST(LibraryTrial, RefusesADamagedConstructorThatFailsAlone)
{
    const QByteArray damaged = withDamagedConstructor(QStringLiteral(UNDECLARED_NEED_LIBRARY));
    ASSERT_FALSE(damaged.isEmpty()) << "the test library has no constructor address";
    QByteArray qtCore;
    for (const QString& path : loadedPaths())
        if (path.contains(QLatin1String("/libQt6Core.so")))
            qtCore = QFile::encodeName(path);
    ASSERT_FALSE(qtCore.isEmpty());
    for (const char* row : {"a step", "the whole tree", "libmpv's tree"}) {
        SCOPED_TRACE(row);
        const QByteArray which(row);
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        WalkTree tree(temporary.path());
        QByteArray asked = "libwa.so.1";
        QString environmentFolders = tree.path(QStringLiteral("bad")) + QLatin1Char(':') + tree.path(QStringLiteral("app"));
        // What needs the damaged file needs Qt too: with it, the trial
        // comes as far as the constructor.
        if (which == "libmpv's tree") {
            const auto [name, real] = unversionedNeedOfLibmpv();
            ASSERT_FALSE(name.isEmpty());
            tree.library(QStringLiteral("shim/") + QFile::decodeName(name), {name, {real, qtCore, "libwb.so.1"}});
            asked = MpvLibrary::defaultName;
            environmentFolders = tree.path(QStringLiteral("shim")) + QLatin1Char(':') + tree.path(QStringLiteral("bad"));
        } else {
            tree.library(QStringLiteral("app/libwa.so.1"), {{}, {qtCore, "libwb.so.1"}});
        }
        tree.folder(QStringLiteral("bad"));
        if (which == "the whole tree")
            tree.folder(QStringLiteral("bad/tls"));
        QFile bad(tree.path(QStringLiteral("bad/libwb.so.1")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        ASSERT_EQ(bad.write(damaged), damaged.size());
        bad.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_LIBRARY_PATH"), environmentFolders);
        environment.insert(QStringLiteral("LUMVEX_DAMAGED_FILE"), bad.fileName());
        environment.insert(QStringLiteral("LUMVEX_DAMAGED_NAME"), QString::fromLatin1(asked));
        runAlone("LibraryTrialChildProcess.RefusesADamagedConstructorThatFailsAlone", environment);
    }
}

// A trial failed on bad/libwb.so.1, which aborts as it opens: asked again
// with nothing changed, or only a file beside the library folders, the
// failure stands without another trial (the library, which writes
// LUMVEX_ABORTING_REPORT each time it is opened, is not opened again).
// Once the file is changed as LUMVEX_TRIAL_CHANGE says, the next opening
// tries again and gets past the trial.
TEST(LibraryTrialChildProcess, TriesAFailedOpeningAgainOnceItsFilesChange)
{
    MpvLibrary::setTrialProgram(QStringLiteral(LIBRARY_TRIAL));
    MpvLibrary::setTrialQuietLimit(std::chrono::seconds(60));
    const QString bad = qEnvironmentVariable("LUMVEX_TRIAL_FILE");
    const QString report = qEnvironmentVariable("LUMVEX_ABORTING_REPORT");
    QString error;
    EXPECT_EQ(MpvLibrary::load("libwa.so.1", &error), nullptr);
    EXPECT_TRUE(error.startsWith(bad + QLatin1Char(' '))) << error.toStdString();
    ASSERT_TRUE(QFile::exists(report)) << "the trial did not open the library";
    const QString first = error;
    ASSERT_TRUE(QFile::remove(report));
    for (const bool besideChanged : {false, true}) {
        SCOPED_TRACE(besideChanged ? "a file beside changed" : "nothing changed");
        if (besideChanged) {
            QFile beside(QFileInfo(report).absolutePath() + QStringLiteral("/beside.txt"));
            ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
            beside.write("x");
        }
        error.clear();
        EXPECT_EQ(MpvLibrary::load("libwa.so.1", &error), nullptr);
        EXPECT_EQ(error, first);
        EXPECT_FALSE(QFile::exists(report)) << "tried again with nothing changed";
    }
    const QString change = qEnvironmentVariable("LUMVEX_TRIAL_CHANGE");
    if (change == QLatin1String("removed")) {
        ASSERT_TRUE(QFile::remove(bad));
    } else {
        // The same file, written again in place with a sound library.
        QFile good(QFileInfo(bad).absolutePath() + QStringLiteral("/../app/libwb.so.1"));
        ASSERT_TRUE(good.open(QIODevice::ReadOnly));
        QFile replaced(bad);
        ASSERT_TRUE(replaced.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(replaced.write(good.readAll()) > 0);
    }
    error.clear();
    EXPECT_EQ(MpvLibrary::load("libwa.so.1", &error), nullptr);
    EXPECT_TRUE(openedHere(error)) << error.toStdString();
}

TEST(LibraryTrial, TriesAFailedOpeningAgainOnceItsFilesChange)
{
    const struct {
        const char* change;
        bool oldSubfolder;
    } rows[] = {{"removed", false}, {"written again", false}, {"written again", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.change) + (row.oldSubfolder ? " beside tls" : ""));
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        WalkTree tree(temporary.path());
        tree.library(QStringLiteral("app/libwa.so.1"), {{}, {"libwb.so.1"}});
        tree.library(QStringLiteral("app/libwb.so.1"), {});
        tree.folder(QStringLiteral("bad"));
        tree.folder(QStringLiteral("reports"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ABORTING_LIBRARY), tree.path(QStringLiteral("bad/libwb.so.1"))));
        if (row.oldSubfolder)
            tree.folder(QStringLiteral("bad/tls"));
        QProcessEnvironment environment = searchingIn(tree, true);
        environment.insert(QStringLiteral("LUMVEX_TRIAL_FILE"), tree.path(QStringLiteral("bad/libwb.so.1")));
        environment.insert(QStringLiteral("LUMVEX_ABORTING_REPORT"), tree.path(QStringLiteral("reports/aborted")));
        environment.insert(QStringLiteral("LUMVEX_TRIAL_CHANGE"), QString::fromLatin1(row.change));
        runAlone("LibraryTrialChildProcess.TriesAFailedOpeningAgainOnceItsFilesChange", environment);
    }
}

// With no descriptor left for it, the trial cannot start and the opening
// fails saying so; that failure looked at no file, so it stands only until
// the next opening, which starts its trial and gets past it.
TEST(LibraryTrialChildProcess, TriesAgainATrialThatCouldNotStart)
{
    MpvLibrary::setTrialProgram(QStringLiteral(LIBRARY_TRIAL));
    MpvLibrary::setTrialQuietLimit(std::chrono::seconds(60));
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    const rlimit none{STDERR_FILENO + 1, files.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    QString error;
    const MpvLibrary* starved = MpvLibrary::load("libwa.so.1", &error);
    ::setrlimit(RLIMIT_NOFILE, &files);
    EXPECT_EQ(starved, nullptr);
    EXPECT_TRUE(error.contains(QLatin1String("could not start"))) << error.toStdString();
    error.clear();
    EXPECT_EQ(MpvLibrary::load("libwa.so.1", &error), nullptr);
    EXPECT_TRUE(openedHere(error)) << error.toStdString();
}

TEST(LibraryTrial, TriesAgainATrialThatCouldNotStart)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    WalkTree tree(temporary.path());
    tree.library(QStringLiteral("app/libwa.so.1"), {{}, {"libwb.so.1"}});
    tree.library(QStringLiteral("app/libwb.so.1"), {});
    runAlone("LibraryTrialChildProcess.TriesAgainATrialThatCouldNotStart", searchingIn(tree, false));
}

// libwb.so.1's constructor holds the trial's child: it writes its process
// id to the FIFO LUMVEX_HOLDING_FIFO and waits for ever. Once the child is
// there, a stop ends the opening at once, the child killed and reaped.
TEST(LibraryTrialChildProcess, StopsATrialWhileItsChildRuns)
{
    MpvLibrary::setTrialProgram(QStringLiteral(LIBRARY_TRIAL));
    MpvLibrary::setTrialQuietLimit(std::chrono::minutes(10));
    const QByteArray fifo = qgetenv("LUMVEX_HOLDING_FIFO");
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0) << std::strerror(errno);
    QString error;
    const MpvLibrary* library = nullptr;
    const quint64 asked = MpvLibrary::stops();
    std::thread loading([&] { library = MpvLibrary::load("libwa.so.1", &error, asked); });
    pollfd said{reader, POLLIN, 0};
    const int polled = ::poll(&said, 1, 120000);
    char text[32] = {};
    const ssize_t got = polled > 0 ? ::read(reader, text, sizeof text - 1) : -1;
    const pid_t child = got > 0 ? pid_t(std::atoi(text)) : 0;
    QElapsedTimer timer;
    timer.start();
    MpvLibrary::stopTrials();
    loading.join();
    const qint64 took = timer.elapsed();
    ASSERT_GT(child, 0) << "the trial's child never came to the library";
    EXPECT_NE(child, ::getpid());
    EXPECT_EQ(library, nullptr);
    EXPECT_TRUE(error.contains(QLatin1String("stopped"))) << error.toStdString();
    EXPECT_LT(took, 3000);
    // Reaped: not even a zombie is left, nor any other child.
    errno = 0;
    EXPECT_EQ(::kill(child, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // Nothing of it was opened here.
    for (const QString& path : loadedPaths())
        EXPECT_FALSE(path.endsWith(QLatin1String("/libwb.so.1"))) << path.toStdString();
    ::close(reader);
}

TEST(LibraryTrial, StopsATrialWhileItsChildRuns)
{
    for (const bool oldSubfolder : {false, true}) {
        SCOPED_TRACE(oldSubfolder ? "beside tls" : "planned");
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        WalkTree tree(temporary.path());
        tree.library(QStringLiteral("app/libwa.so.1"), {{}, {"libwb.so.1"}});
        ASSERT_TRUE(QFile::copy(QStringLiteral(HOLDING_LIBRARY), tree.path(QStringLiteral("app/libwb.so.1"))));
        if (oldSubfolder)
            tree.folder(QStringLiteral("app/tls"));
        tree.fifo(QStringLiteral("holding"));
        QProcessEnvironment environment = searchingIn(tree, false);
        environment.insert(QStringLiteral("LUMVEX_HOLDING_FIFO"), tree.path(QStringLiteral("holding")));
        runAlone("LibraryTrialChildProcess.StopsATrialWhileItsChildRuns", environment);
    }
}

// libwb.so.1's constructor keeps printing on its standard error and never
// returns: what it prints is no progress, so the trial ends at its quiet
// limit naming the file, whether the whole tree's trial reads the loader's
// account on that stream (an old "tls" subfolder) or not.
TEST(LibraryTrialChildProcess, EndsATrialWhoseConstructorKeepsTalking)
{
    MpvLibrary::setTrialProgram(QStringLiteral(LIBRARY_TRIAL));
    MpvLibrary::setTrialQuietLimit(std::chrono::seconds(2));
    QString error;
    EXPECT_EQ(MpvLibrary::load("libwa.so.1", &error), nullptr);
    const QString file = qEnvironmentVariable("LUMVEX_TRIAL_FILE");
    EXPECT_TRUE(error.startsWith(file + QLatin1Char(' '))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("made no progress for 2 s"))) << error.toStdString();
}

TEST(LibraryTrial, EndsATrialWhoseConstructorKeepsTalking)
{
    for (const bool oldSubfolder : {false, true}) {
        SCOPED_TRACE(oldSubfolder ? "beside tls" : "planned");
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        WalkTree tree(temporary.path());
        tree.library(QStringLiteral("app/libwa.so.1"), {{}, {"libwb.so.1"}});
        ASSERT_TRUE(QFile::copy(QStringLiteral(HOLDING_LIBRARY), tree.path(QStringLiteral("app/libwb.so.1"))));
        if (oldSubfolder)
            tree.folder(QStringLiteral("app/tls"));
        QProcessEnvironment environment = searchingIn(tree, false);
        environment.insert(QStringLiteral("LUMVEX_HOLDING_CHATTER"), QStringLiteral("1"));
        environment.insert(QStringLiteral("LUMVEX_TRIAL_FILE"), tree.path(QStringLiteral("app/libwb.so.1")));
        runAlone("LibraryTrialChildProcess.EndsATrialWhoseConstructorKeepsTalking", environment);
    }
}
