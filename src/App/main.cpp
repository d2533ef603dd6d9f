#include "App/Settings/CommandLine.h"
#include "App/Settings/BuildInfo.h"
#include "App/LumvexApp.h"
#include "App/Settings/InterfaceLanguage.h"
#include "App/Settings/RelaunchArguments.h"
#include "Editing/ImageEncoder.h"
#include "Platform/CrashHandler.h"
#include "Platform/DisplayAnswer.h"
#include "Platform/GraphicsDriverTrial.h"
#include "Platform/MpvLibrary.h"
#include "Platform/ProbeChild.h"
#include "Platform/QuitSignals.h"
#include "Services/DiagnosticsCollector.h"
#include "Services/LogStore.h"
#include "Utilities/LeftBehind.h"
#include "Utilities/Localization.h"

#include <QApplication>
#include <QFile>
#include <QLocale>

#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

QtMessageHandler g_chained = nullptr;

// What the toolkit says while it looks for a display, kept until it has one.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString message;
};
std::mutex g_heldLock;
std::vector<HeldMessage> g_held;

void passOnHeld()
{
    std::vector<HeldMessage> held;
    {
        const std::lock_guard<std::mutex> lock(g_heldLock);
        held.swap(g_held);
    }
    for (const HeldMessage& m : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.isEmpty() ? nullptr : m.category.constData());
        if (g_chained)
            g_chained(m.type, context, m.message);
    }
}

// The platform asked for by "-platform" (read before the toolkit starts),
// empty when the environment or the default decides.
QByteArray g_platformArgument;

QByteArray askedPlatform()
{
    return g_platformArgument.isEmpty() ? qgetenv("QT_QPA_PLATFORM") : g_platformArgument;
}

// A display was named to the toolkit: a failure to start is not for want of one.
bool displayGiven()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// While the toolkit looks for a display: its fatal message (no display, one
// that does not answer, a platform plugin that cannot load) ends the start
// with a sentence and status 1 instead of an abort, so no crash report is
// filed for it. What the toolkit said before is held: without a display, or
// with one named that does not answer, the sentence is all there is to say,
// in the interface's language alone (Qt's English lines would advise
// reinstalling); with one that answers, or one that cannot be told, its
// lines and reason follow as before.
void startupHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        const std::lock_guard<std::mutex> lock(g_heldLock);
        g_held.push_back({type, QByteArray(context.category), message});
        return;
    }
    const bool given = displayGiven();
    const std::optional<QByteArray> silent = given ? DisplayAnswer::silentDisplay(askedPlatform()) : std::nullopt;
    if (given && !silent)
        passOnHeld();
    // The application object exists by now: the window's language answers.
    InterfaceLanguage::applyStored();
    const QString said = silent ? CommandLine::silentDisplayText(QString::fromLocal8Bit(*silent))
                                : CommandLine::startupFailureText(message, given);
    const QByteArray text = said.toLocal8Bit() + '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.constData(), size_t(text.size()));
    ::_exit(1);
}

// Answers --help, --version and usage errors in the language the window
// would speak, without a display.
int answerInTerminal(const CommandLine::Parsed& parsed, int argc, char** argv)
{
    QCoreApplication core(argc, argv);
    InterfaceLanguage::applyStored();
    switch (parsed.action) {
    case CommandLine::Action::version:
        std::fprintf(stdout, "Lumvex %s\n", BuildInfo::appVersion().toLocal8Bit().constData());
        return 0;
    case CommandLine::Action::help:
        std::fputs(CommandLine::usage().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::usageError:
    case CommandLine::Action::run:
        break;
    }
    std::fprintf(stderr, "%s\n\n%s", CommandLine::unknownOptionText(parsed.unknown).toLocal8Bit().constData(),
                 CommandLine::usage().toLocal8Bit().constData());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // A child this process started to try an encoder or the video
    // library: nothing else runs (no crash handler either: a trial that
    // crashes is an answer, not a crash of Lumvex).
    if (const std::optional<int> answer = ImageEncoder::answerProbe(argc, argv))
        return *answer;
    if (const std::optional<int> answer = MpvLibrary::answerTrial(argc, argv))
        return *answer;
    QStringList original;
    for (int i = 0; i < argc; ++i)
        original << QString::fromLocal8Bit(argv[i]);
    const CommandLine::Parsed parsed = CommandLine::parse(original);
    if (parsed.action != CommandLine::Action::run)
        return answerInTerminal(parsed, argc, argv);

    // Before any thread, and for the rest of the process: a quit signal at
    // any moment of the start or the quit ends it in order.
    QuitSignals::install();
    // Before anything can crash.
    CrashHandler::install(CrashHandler::defaultDirectory(), BuildInfo::appVersion().toStdString());
    LogStore::install();
    // A relaunch starts the executable this process started from, with the
    // toolkit options it was given.
    const std::string executable = RelaunchArguments::executablePath();
    // The running image itself: after an upgrade the file it was started
    // from is gone or another program.
    ImageEncoder::setProbeProgram(QString::fromLatin1(ProbeChild::kSelf));
    MpvLibrary::setTrialProgram(MpvLibrary::trialProgramFor(QFile::symLinkTarget(QString::fromLatin1(ProbeChild::kSelf))));
    GraphicsDriverTrial::setProgram(GraphicsDriverTrial::programFor(QFile::symLinkTarget(QString::fromLatin1(ProbeChild::kSelf))));

    for (int i = 1; i + 1 < argc && qstrcmp(argv[i], "--") != 0; ++i) {
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            g_platformArgument = argv[i + 1];
    }

    int status = 0;
    QStringList relaunchArguments;
    {
        g_chained = qInstallMessageHandler(startupHandler);
        QApplication app(argc, argv);
        qInstallMessageHandler(g_chained);
        passOnHeld();
        QApplication::setApplicationVersion(BuildInfo::version());
        // The installed desktop entry: the launcher's name and icon.
        QApplication::setDesktopFileName(QStringLiteral("lumvex"));
        // The collector starts after the window's first paint (LumvexApp::run).
        status = LumvexApp::run(parsed.files);
        DiagnosticsCollector::shared().waitForDone();
        // Everything is saved; a thread left in a library load would hold
        // the toolkit's teardown and the exit handlers on the loader's lock.
        if (LeftBehind::count() > 0 && !LumvexApp::relaunchRequested())
            QuitSignals::endNow(status);
        if (LumvexApp::relaunchRequested())
            relaunchArguments = RelaunchArguments::forRelaunch(original, QApplication::arguments());
    }
    if (relaunchArguments.isEmpty())
        return status;
    // Everything is torn down and the single-instance socket is closed: the
    // new image finds no old Lumvex to hand over to.
    const int error = RelaunchArguments::exec(executable, relaunchArguments);
    std::fprintf(stderr, "lumvex: relaunch failed (%d)\n", error);
    return 1;
}
