#include "Platform/MpvLibrary.h"

#include "MpvLibraryConfig.h"
#include "Platform/LibraryLoadPlan.h"
#include "Platform/LibraryTrialAnswer.h"
#include "Platform/ProbeChild.h"
#include "Utilities/LogText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

Q_LOGGING_CATEGORY(lcVideoLibrary, "com.corvan.lumvex.VideoLibrary")

namespace {

QMutex s_mutex;

std::map<QByteArray, std::unique_ptr<const MpvLibrary>>& opened()
{
    static std::map<QByteArray, std::unique_ptr<const MpvLibrary>> libraries;
    return libraries;
}

// Names that failed, with why and with what the walk looked at: while
// none of that has changed, every video would come to the same end (a
// missing library stays missing), so the failure stands without a walk
// or a trial; once a file or folder has changed, the next video tries again.
struct Failure {
    QString reason;
    QList<LibraryLoadPlan::Looked> looked;
};
std::map<QByteArray, Failure>& failed()
{
    static std::map<QByteArray, Failure> failures;
    return failures;
}

std::function<void(const QByteArray&)>& beforeOpenHook()
{
    static std::function<void(const QByteArray&)> hook;
    return hook;
}

bool s_neededFirst = true;

// Package tools find a library the program opens itself in this note (the
// ELF dlopen metadata format, as `readelf -n` shows it): the program runs
// without libmpv, but plays no video.
#define LUMVEX_DLOPEN_NOTE_JSON                                                                          \
    "[{\"feature\":\"video\",\"description\":\"Video playback in the viewer\","                          \
    "\"priority\":\"recommended\",\"soname\":[\"" LUMVEX_MPV_SONAME "\"]}]"
struct DlopenNote {
    uint32_t nameSize;
    uint32_t descriptionSize;
    uint32_t type;
    char name[4];
    alignas(4) char description[sizeof(LUMVEX_DLOPEN_NOTE_JSON)];
};
[[gnu::used, gnu::section(".note.dlopen")]] alignas(4) const DlopenNote s_dlopenNote{
    4, sizeof(LUMVEX_DLOPEN_NOTE_JSON), 0x407c0c0a, "FDO", LUMVEX_DLOPEN_NOTE_JSON};

template <typename Function>
bool resolve(void* handle, const char* symbol, Function& into, QString* missing)
{
    into = reinterpret_cast<Function>(dlsym(handle, symbol));
    if (!into && missing->isEmpty())
        *missing = QString::fromLatin1(symbol);
    return into != nullptr;
}

} // namespace

namespace {

constexpr const char* kTrialOption = LibraryTrialAnswer::kOption;

QString s_trialProgram;
std::chrono::milliseconds s_trialQuiet{20000};
std::atomic<quint64> s_stops{0};
// The trial running now, for stopTrials() from another thread.
QMutex s_trialMutex;
ProbeChild::Conversation* s_running = nullptr;

QString signalText(int signal)
{
    const char* abbreviation = ::sigabbrev_np(signal);
    return abbreviation ? QStringLiteral("SIG") + QString::fromLatin1(abbreviation)
                        : QStringLiteral("signal %1").arg(signal);
}

// The path a line of the loader's own account (LD_DEBUG=libs,reloc) names
// as the file it has come to, or nothing.
QByteArray fileInLoaderLine(const QByteArray& line)
{
    for (const char* mark : {"trying file=", "relocation processing: ", "calling init: "}) {
        const qsizetype at = line.indexOf(mark);
        if (at < 0)
            continue;
        QByteArray path = line.mid(at + qsizetype(std::strlen(mark)));
        // "relocation processing: PATH (lazy)"
        if (const qsizetype lazy = path.lastIndexOf(" (lazy)"); lazy > 0)
            path.truncate(lazy);
        return path.startsWith('/') || path.contains('/') ? path : QByteArray();
    }
    return {};
}

// The opening tried in a process of its own, which opens the names it is
// sent one at a time and answers each.
class Trial {
public:
    // NotOpened: the loader answered with an error (the file is safe to
    // try here, and fails the same way); Failed: the trial ended, or waits.
    enum class Result { Opened, NotOpened, Failed, Stopped };

    // Starts the process that will open the names; `whole`: it opens one
    // name whose tree the loader searches and opens itself, and the
    // loader's own account says which file it was at when it stopped.
    // Started before the walk decides what to open: its start (the
    // program's own libraries) then overlaps the walk.
    Result spawn(bool whole, quint64 askedAt, const QByteArray& name, QString* reason)
    {
        m_whole = whole;
        ProbeChild::Conversation::Options options;
        if (whole) {
            options.environment = {"LD_DEBUG=libs,reloc"};
            options.onErrorLine = [this](const QByteArray& line) {
                if (const QByteArray path = fileInLoaderLine(line); !path.isEmpty())
                    m_lastFile = path;
            };
            // Progress is the loader coming to a file, or to its next step
            // with one, for the first time: what a constructor prints, or a
            // loader line it repeats, holds the trial no longer than silence.
            options.errorLineShowsProgress = [this](const QByteArray& line) {
                // No path is longer than a page, so neither is a loader line.
                if (line.size() > 4096 + 64 || m_steps.size() >= kMostLoaderSteps)
                    return false;
                const QByteArray path = fileInLoaderLine(line);
                if (path.isEmpty())
                    return false;
                const QByteArray step = line.left(line.indexOf(path)).trimmed() + ' ' + path;
                if (m_steps.contains(step))
                    return false;
                m_steps.insert(step);
                return true;
            };
        }
        // The answers come on a descriptor of their own: what the libraries
        // print on the standard output cannot be taken for one.
        const QStringList arguments{QString::fromLatin1(kTrialOption), QString::number(options.channel)};
        int startError = 0;
        const ProbeChild::Conversation::Options kept = options;
        m_child = ProbeChild::Conversation::start(s_trialProgram, arguments, std::move(options), &startError);
        // The trial program gone since the start (the package removed):
        // this binary answers too.
        if (!m_child && startError == ENOENT && s_trialProgram != QLatin1String(ProbeChild::kSelf))
            m_child = ProbeChild::Conversation::start(QString::fromLatin1(ProbeChild::kSelf), arguments, kept, &startError);
        if (!m_child) {
            *reason = QStringLiteral("%1: the trial process could not start: %2")
                          .arg(QString::fromLocal8Bit(name), LogText::systemError(startError));
            return Result::Failed;
        }
        const QMutexLocker lock(&s_trialMutex);
        if (s_stops.load() > askedAt) {
            *reason = QStringLiteral("%1: the opening was stopped").arg(QString::fromLocal8Bit(name));
            return Result::Stopped;
        }
        s_running = m_child.get();
        return Result::Opened;
    }

    bool whole() const { return m_whole; }

    // Sends the names to open, in order.
    Result ask(const QList<QByteArray>& names, QString* reason)
    {
        m_asked = names;
        for (const QByteArray& n : names)
            if (n.contains('\n')) {
                *reason = QStringLiteral("%1 has a line break in its path").arg(QFile::decodeName(n));
                return Result::Failed;
            }
        QByteArray lines;
        for (const QByteArray& n : names)
            lines += n + '\n';
        // A child that ended already answers below.
        m_child->send(lines);
        m_child->closeInput();
        return Result::Opened;
    }

    ~Trial()
    {
        const QMutexLocker lock(&s_trialMutex);
        if (s_running == m_child.get())
            s_running = nullptr;
    }

    // Waits until the child has opened the next name.
    Result opened(QString* reason)
    {
        const QByteArray name = m_asked.value(m_next++);
        QByteArray line;
        switch (m_child->next(&line, s_trialQuiet)) {
        case ProbeChild::Conversation::Heard::Line:
            if (line == "opened")
                return Result::Opened;
            if (line.startsWith("failed ")) {
                *reason = QString::fromLocal8Bit(line.mid(7));
                return Result::NotOpened;
            }
            *reason = QStringLiteral("%1: the trial process answered %2")
                          .arg(QString::fromLocal8Bit(name), QString::fromLocal8Bit(line.left(200)));
            return Result::Failed;
        case ProbeChild::Conversation::Heard::Stopped:
            *reason = QStringLiteral("%1: the opening was stopped").arg(QString::fromLocal8Bit(name));
            return Result::Stopped;
        case ProbeChild::Conversation::Heard::Quiet:
            *reason = QStringLiteral("%1 holds the loader: the trial process made no progress for %2 s")
                          .arg(fileAt(name))
                          .arg(std::chrono::duration<double>(s_trialQuiet).count());
            return Result::Failed;
        case ProbeChild::Conversation::Heard::Ended:
            break;
        }
        const ProbeChild::Outcome end = m_child->finish(std::chrono::seconds(5));
        if (end.signal && !end.timedOut)
            *reason = QStringLiteral("%1 ends the loader with %2 in the trial process").arg(fileAt(name), signalText(end.signal));
        else
            *reason = QStringLiteral("%1: the trial process ended with status %2 before it was opened")
                          .arg(fileAt(name))
                          .arg(end.status);
        return Result::Failed;
    }

    // The file the loader's own account last named, in a trial of the
    // whole tree.
    QByteArray lastFile() const { return m_whole ? m_lastFile : QByteArray(); }

    // A name sent that the trial could not open alone: it comes with what
    // needs it, and is named if that fails.
    void failedAlone(const QByteArray& path, const QString& reason)
    {
        m_failedAlone << QStringLiteral("%1, which did not open alone (%2)").arg(QFile::decodeName(path), reason);
    }

private:
    // The file the trial was at when it stopped, and what it was opening
    // with it that had failed alone.
    QString fileAt(const QByteArray& name) const
    {
        const QString file = QFile::decodeName(m_whole && !m_lastFile.isEmpty() ? m_lastFile : name);
        return m_failedAlone.isEmpty() ? file
                                       : QStringLiteral("%1 (opened with %2)").arg(file, m_failedAlone.join(QStringLiteral("; ")));
    }

    // The loader's steps heard from a whole-tree trial, up to a bound far
    // above libmpv's tree (some two hundred files, each tried in a few
    // folders, then relocated and started).
    static constexpr qsizetype kMostLoaderSteps = 20000;
    QSet<QByteArray> m_steps;
    QList<QByteArray> m_asked;
    QStringList m_failedAlone;
    qsizetype m_next = 0;
    bool m_whole = false;
    QByteArray m_lastFile;
    // Last, so it goes first: its error lines are written to m_lastFile.
    std::unique_ptr<ProbeChild::Conversation> m_child;
};

} // namespace

const MpvLibrary* MpvLibrary::load(const QByteArray& name, QString* error, std::optional<quint64> askedAt)
{
    const quint64 asked = askedAt.value_or(s_stops.load());
    const QMutexLocker lock(&s_mutex);
    auto& libraries = opened();
    if (const auto found = libraries.find(name); found != libraries.end())
        return found->second.get();
    if (const auto found = failed().find(name); found != failed().end()) {
        // A failure that looked at no file (the trial could not even
        // start: too many processes or open files) says nothing of the
        // files: the next video tries again.
        if (!found->second.looked.isEmpty() && LibraryLoadPlan::unchanged(found->second.looked)) {
            if (error)
                *error = found->second.reason;
            return nullptr;
        }
        qCInfo(lcVideoLibrary).noquote() << QStringLiteral("Lumvex: %1 is tried again: %2")
                                                .arg(QString::fromLocal8Bit(name),
                                                     found->second.looked.isEmpty()
                                                         ? QStringLiteral("the last try did not come to its files")
                                                         : QStringLiteral("the library files have changed"));
        failed().erase(found);
    }
    QList<LibraryLoadPlan::Looked> looked;
    const auto fail = [&](const QString& reason) -> const MpvLibrary* {
        qCWarning(lcVideoLibrary).noquote() << QStringLiteral("Lumvex: %1 not opened: %2").arg(QString::fromLocal8Bit(name), reason);
        failed().insert_or_assign(name, Failure{reason, looked});
        if (error)
            *error = reason;
        return nullptr;
    };
    // Nothing read from a file may end the process: whatever is thrown
    // fails the opening here, on the thread that asked.
    try {
        return openUnlocked(name, error, asked, &looked, fail);
    } catch (const std::exception& thrown) {
        return fail(QStringLiteral("%1: the opening failed: %2").arg(QString::fromLocal8Bit(name), QString::fromLocal8Bit(thrown.what())));
    } catch (...) {
        return fail(QStringLiteral("%1: the opening failed").arg(QString::fromLocal8Bit(name)));
    }
}

const MpvLibrary* MpvLibrary::openUnlocked(const QByteArray& name, QString* error, quint64 asked,
                                           QList<LibraryLoadPlan::Looked>* looked,
                                           const std::function<const MpvLibrary*(const QString&)>& fail)
{
    auto& libraries = opened();
    const auto stopped = [&](const QString& reason) -> const MpvLibrary* {
        qCInfo(lcVideoLibrary).noquote() << QStringLiteral("Lumvex: %1").arg(reason);
        if (error)
            *error = reason;
        return nullptr;
    };
    std::optional<Trial> trial;
    QString reason;
    const auto spawnTrial = [&](bool whole) {
        trial.emplace();
        const Trial::Result result = trial->spawn(whole, asked, name, &reason);
        if (result != Trial::Result::Opened)
            trial.reset();
        return result;
    };
    // Most walks plan every file: the trial that opens them one by one
    // starts now, beside the walk.
    if (!s_trialProgram.isEmpty())
        if (const Trial::Result started = spawnTrial(false); started != Trial::Result::Opened)
            return started == Trial::Result::Stopped ? stopped(reason) : fail(reason);
    // What the loader would open is read first, file by file, without
    // waiting on any (a FIFO in LD_LIBRARY_PATH would hold the loader, and
    // its lock, for ever) and without calling the loader: a damaged file
    // (cut short, it faults the process as the loader maps it) stops the
    // opening with its name.
    QString undecided;
    const LoaderView view = LoaderView::current(&undecided);
    LibraryLoadPlan plan;
    if (undecided.isEmpty())
        plan = LibraryLoadPlan::make(name, view);
    else
        plan.reason = undecided;
    *looked = plan.looked;
    if (plan.outcome == LibraryLoadPlan::Outcome::Refused)
        return fail(plan.reason);
    if (plan.outcome == LibraryLoadPlan::Outcome::LeftToLoader && !plan.reason.isEmpty())
        qCInfo(lcVideoLibrary, "Lumvex: %s opens in one dlopen: %s", name.constData(), qUtf8Printable(plan.reason));
    const bool planned = plan.outcome == LibraryLoadPlan::Outcome::Ready;
    // The trial opens what is opened here, in the same order; what the
    // walk could not plan it opens as this process would, in one dlopen.
    QList<QByteArray> tried;
    if (planned) {
        for (const LibraryLoadPlan::Step& step : std::as_const(plan.steps))
            tried << step.path;
        if (plan.library.identity.inode != 0)
            tried << plan.library.path;
    } else {
        tried << name;
    }
    const auto trialAnswer = [&](Trial::Result result) -> const MpvLibrary* {
        if (result == Trial::Result::Stopped)
            return stopped(reason);
        // A file the whole tree's trial came to, past where the walk
        // looked, counts as looked at too.
        if (trial && !trial->lastFile().isEmpty())
            looked->append({trial->lastFile(), ElfLibraryFile::identityOf(trial->lastFile())});
        return fail(reason);
    };
    if (trial && trial->whole() != !planned) {
        trial.reset();
        if (const Trial::Result started = spawnTrial(!planned); started != Trial::Result::Opened)
            return trialAnswer(started);
    }
    if (trial && !tried.isEmpty())
        if (const Trial::Result sent = trial->ask(tried, &reason); sent != Trial::Result::Opened)
            return trialAnswer(sent);
    const auto triedHere = [&]() -> Trial::Result { return trial ? trial->opened(&reason) : Trial::Result::Opened; };
    // Each file is opened by the path it was read at, unless it has
    // changed since (the loader then never searches, so never meets a file
    // that was not read); what is left is a file swapped in the moment
    // between that look and the loader's open.
    const auto changed = [](const LibraryLoadPlan::Step& step) {
        return ElfLibraryFile::identityOf(step.path) != step.identity;
    };
    const auto changedReason = [](const LibraryLoadPlan::Step& step) {
        return QStringLiteral("%1 changed while it was being opened").arg(QFile::decodeName(step.path));
    };
    // What failed alone in the trial is opened here only with what needs
    // it, found again by the loader's search: it too must be as it was read.
    QList<LibraryLoadPlan::Step> deferred;
    const auto changedAmong = [&](const QList<LibraryLoadPlan::Step>& steps) {
        for (const LibraryLoadPlan::Step& step : steps)
            if (changed(step))
                return changedReason(step);
        return QString();
    };
    // Local: mpv's symbols stay out of the lookups of everything else.
    // Lazy: the loader's lock is held for the shortest time (functions bind
    // when first called). What the library needs is opened first, one
    // library per dlopen, deepest first: the loader's lock, which every new
    // thread of the process takes (the interface thread's too), is then
    // held for one library at a time, not for the whole tree. The
    // dependencies are kept open for the process, as the library will be.
    // Each follows the trial's opening of it: the two go on side by side.
    for (const LibraryLoadPlan::Step& step : std::as_const(plan.steps)) {
        // A library that does not declare all it uses fails alone and
        // comes with the library that needs it. Not here before that: with
        // what this process has loaded already it might get as far as its
        // constructor, which the trial has not run.
        const Trial::Result result = triedHere();
        if (result == Trial::Result::NotOpened) {
            trial->failedAlone(step.path, reason);
            deferred << step;
            continue;
        }
        if (result != Trial::Result::Opened)
            return trialAnswer(result);
        if (!s_neededFirst)
            continue;
        if (const QString moved = changedAmong(deferred + QList<LibraryLoadPlan::Step>{step}); !moved.isEmpty())
            return fail(moved);
        if (beforeOpenHook())
            beforeOpenHook()(step.path);
        dlopen(step.path.constData(), RTLD_LAZY | RTLD_LOCAL);
    }
    if (!planned || plan.library.identity.inode != 0)
        if (const Trial::Result result = triedHere(); result != Trial::Result::Opened)
            return trialAnswer(result);
    trial.reset();
    if (planned && plan.library.identity.inode != 0)
        if (const QString moved = changedAmong(deferred + QList<LibraryLoadPlan::Step>{plan.library}); !moved.isEmpty())
            return fail(moved);
    if (beforeOpenHook())
        beforeOpenHook()(name);
    void* handle = dlopen(planned ? plan.library.path.constData() : name.constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        // Logged: English whatever the desktop's language.
        const QString reason = LogText::loaderError();
        return fail(reason.isEmpty() ? QString::fromLocal8Bit(name) : reason);
    }
    std::unique_ptr<MpvLibrary> library(new MpvLibrary);
    QString missing;
    MpvLibrary& l = *library;
    resolve(handle, "mpv_client_api_version", l.client_api_version, &missing);
    resolve(handle, "mpv_create", l.create, &missing);
    resolve(handle, "mpv_initialize", l.initialize, &missing);
    resolve(handle, "mpv_terminate_destroy", l.terminate_destroy, &missing);
    resolve(handle, "mpv_set_option", l.set_option, &missing);
    resolve(handle, "mpv_set_option_string", l.set_option_string, &missing);
    resolve(handle, "mpv_command", l.command, &missing);
    resolve(handle, "mpv_set_property", l.set_property, &missing);
    resolve(handle, "mpv_set_property_string", l.set_property_string, &missing);
    resolve(handle, "mpv_set_property_async", l.set_property_async, &missing);
    resolve(handle, "mpv_get_property", l.get_property, &missing);
    resolve(handle, "mpv_get_property_string", l.get_property_string, &missing);
    resolve(handle, "mpv_get_property_async", l.get_property_async, &missing);
    resolve(handle, "mpv_command_async", l.command_async, &missing);
    resolve(handle, "mpv_observe_property", l.observe_property, &missing);
    resolve(handle, "mpv_wait_event", l.wait_event, &missing);
    resolve(handle, "mpv_set_wakeup_callback", l.set_wakeup_callback, &missing);
    resolve(handle, "mpv_free", l.free, &missing);
    resolve(handle, "mpv_render_context_create", l.render_context_create, &missing);
    resolve(handle, "mpv_render_context_set_update_callback", l.render_context_set_update_callback, &missing);
    resolve(handle, "mpv_render_context_update", l.render_context_update, &missing);
    resolve(handle, "mpv_render_context_render", l.render_context_render, &missing);
    resolve(handle, "mpv_render_context_free", l.render_context_free, &missing);
    // A library that is not mpv's, or one it cannot serve, is let go again.
    if (!missing.isEmpty()) {
        dlclose(handle);
        return fail(QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(name), missing));
    }
    // The major version changes only with an incompatible interface.
    if ((l.client_api_version() >> 16) != (MPV_CLIENT_API_VERSION >> 16)) {
        const unsigned long version = l.client_api_version();
        dlclose(handle);
        return fail(QStringLiteral("%1: API %2.%3").arg(QString::fromLocal8Bit(name)).arg(version >> 16).arg(version & 0xffff));
    }
    const MpvLibrary* kept = library.get();
    libraries.emplace(name, std::move(library));
    return kept;
}

const char* const MpvLibrary::defaultName = LUMVEX_MPV_SONAME;

QString MpvLibrary::trialProgramFor(const QString& executable)
{
    const QString folder = QFileInfo(executable).absolutePath();
    const QString installed = QStringLiteral(LUMVEX_TRIAL_FOLDER);
    const QString name = QStringLiteral("/lumvex-library-trial");
    for (const QString& candidate :
         {(QDir::isAbsolutePath(installed) ? installed : folder + QLatin1Char('/') + installed) + name, folder + name}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return QDir::cleanPath(info.absoluteFilePath());
    }
    return QString::fromLatin1(ProbeChild::kSelf);
}

void MpvLibrary::setBeforeOpenHook(std::function<void(const QByteArray& name)> hook)
{
    const QMutexLocker lock(&s_mutex);
    beforeOpenHook() = std::move(hook);
}

void MpvLibrary::setOpensNeededFirst(bool neededFirst)
{
    const QMutexLocker lock(&s_mutex);
    s_neededFirst = neededFirst;
}

void MpvLibrary::setTrialProgram(const QString& program)
{
    const QMutexLocker lock(&s_mutex);
    s_trialProgram = program;
}

void MpvLibrary::setTrialQuietLimit(std::chrono::milliseconds limit)
{
    const QMutexLocker lock(&s_mutex);
    s_trialQuiet = limit;
}

void MpvLibrary::stopTrials()
{
    const QMutexLocker lock(&s_trialMutex);
    ++s_stops;
    if (s_running)
        s_running->stop();
}

quint64 MpvLibrary::stops()
{
    return s_stops.load();
}

std::optional<int> MpvLibrary::answerTrial(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], kTrialOption) != 0)
        return std::nullopt;
    return LibraryTrialAnswer::answer(argc, argv);
}
