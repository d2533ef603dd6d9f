// The state object on a folder of many files: navigating to it (scan, known
// sizes, filter and sort) against the raw listing of FolderScanner, and one
// search keystroke over the whole list.
//   bench_state [count]     (default 100000)
#include "App/AppPrompts.h"
#include "App/AppState.h"
#include "App/DesktopServices.h"
#include "App/SettingsManager.h"
#include "Database/DatabaseManager.h"
#include "Utilities/JsonSettingsFormat.h"
#include "Services/FolderScanner.h"

#include "Utilities/ImageMetadata.h"

#include <QCoreApplication>
#include <QImage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Stands in for the desktop so that the state can run under a QCoreApplication, without any
// windows. Each call does nothing or reports that nothing was chosen or opened.
class NoDesktop : public DesktopServices {
public:
    std::optional<QString> chooseFolder(const QString&) override { return std::nullopt; }
    bool openInDefaultApplication(const QString&) override { return false; }
    void revealInFileManager(const QStringList&) override {}
    void beep() override {}
};

// The benchmark never asks anything.
class NoPrompts : public AppPrompts {
public:
    // Questions here are answered with cancel, no or nothing chosen, so a prompt can neither block
    // the run nor agree to a change.
    AlbumDeleteChoice askAlbumDelete(const QStringList&, const Album&) override { return AlbumDeleteChoice::Cancel; }
    bool confirmTrash(const QStringList&) override { return false; }
    void reportTrashFailures(const QList<FileOperations::Failure>&) override {}
    void reportPutBackFailures(const QList<FileOperations::Failure>&) override {}
    void reportTransferFailures(const QList<FileOperations::Failure>&, bool) override {}
    void reportEditUndoFailure(bool, const QString&, const QString&) override {}
    void reportKeptCopies(const QStringList&, const QList<FileOperations::Failure>&) override {}
    bool confirmBulkTransfer(int, bool, const QString&) override { return false; }
    ConflictAnswer askConflict(const QString&, const QString&) override { return {}; }
    std::optional<NoTrashMoveMode> askNoTrashMoveMode(const QString&) override { return std::nullopt; }
    std::optional<QString> promptAlbumName(const QString&, const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> promptText(const QString&, const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    bool confirm(const QString&, const QString&, const QString&) override { return false; }
    void showWarning(const QString&, const QString&) override {}
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("photos"));
    QDir().mkpath(folder);
    const QByteArray root = folder.toUtf8();
    for (int i = 0; i < count; ++i) {
        char name[512];
        // Multiplying by 7919 scatters the numbers, so files aren't created in name order and
        // sorting has real work. With 100,000 files, i = 1 gives 7919 and i = 13 gives 102947 %
        // 100000 = 2947, with no number used twice. Every third file is a .HEIC, which mixes
        // extensions and letter case.
        snprintf(name, sizeof name, "%s/IMG_%d%s", root.constData(), (i * 7919) % count, i % 3 ? ".jpg" : ".HEIC");
        // The files stay empty: the first state's size reader never opens them, so names are
        // enough.
        const int fd = ::open(name, O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd >= 0)
            ::close(fd);
    }

    // Reference: the scanner alone, warmed up, best of five.
    FolderScanner::scanFiles(folder);
    // Starts far above any likely time, so the first round replaces it; the other minimums below
    // work the same way.
    double listing = 1e9;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        FolderScanner::scanFiles(folder);
        listing = std::min(listing, t.nsecsElapsed() / 1e6);
    }

    const QString settingsFile = dir.filePath(QStringLiteral("settings.json"));
    std::unique_ptr<QSettings> settings = JsonSettingsFormat::open(settingsFile);
    SettingsManager settingsManager(settingsFile);
    DatabaseManager database(dir.filePath(QStringLiteral("lumvex.sqlite")));
    NoDesktop desktop;
    NoPrompts prompts;
    // Holds plain pointers to the objects above. They are declared before the states that use
    // them, and so outlive them.
    AppState::Dependencies deps;
    deps.settings = settings.get();
    deps.settingsManager = &settingsManager;
    deps.database = &database;
    deps.desktop = &desktop;
    deps.prompts = &prompts;
    // Only the listing, filtering and sorting are measured here.
    deps.pixelSizeReader = [](const QString&) { return std::optional<QSize>(); };
    // Rows handed over for writing are dropped, which keeps database writes out of the timings.
    deps.imageRowWriter = [](const QList<ImageRecord>&) {};
    deps.restoreLastFolder = false;
    AppState state(deps);

    const QString empty = dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    double navigate = 1e9;
    // Rounds 0, 2 and 4 go to the full folder and are counted. Rounds 1 and 3 go to the empty one,
    // so that each counted round is a real change of folder. The last round leaves the full list
    // in place for the searches below.
    for (int i = 0; i < 5; ++i) {
        QEventLoop loop;
        // Connected before navigating, so the signal can't be missed. The loop is local to the
        // round, and its connection goes with it.
        QObject::connect(&state, &AppState::scanApplied, &loop, &QEventLoop::quit);
        QElapsedTimer t;
        t.start();
        state.navigateTo(i % 2 ? empty : folder);
        // The wait relies on scanApplied arriving after navigateTo has returned: quitting a loop
        // that isn't running yet has no effect, and exec() would then wait on.
        loop.exec();
        if (i % 2 == 0)
            navigate = std::min(navigate, t.nsecsElapsed() / 1e6);
    }

    // The figure is the quickest of the five texts, not their average, and covers what
    // setSearchText does before it returns.
    double keystroke = 1e9;
    const char* texts[] = {"IMG_1", "IMG_12", "img_1", "", "I"};
    for (const char* text : texts) {
        QElapsedTimer t;
        t.start();
        state.setSearchText(QString::fromLatin1(text));
        keystroke = std::min(keystroke, t.nsecsElapsed() / 1e6);
    }
    double fullSort = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        state.setSearchText(QString());
        fullSort = std::min(fullSort, t.nsecsElapsed() / 1e6);
    }

    // The pixel-size pass over 10,000 JPEGs (hard links to one 4000x3000
    // file, so the disk cache holds them): header reads only.
    const QString jpegs = dir.filePath(QStringLiteral("jpegs"));
    QDir().mkpath(jpegs);
    QImage source(4000, 3000, QImage::Format_RGB888);
    source.fill(Qt::darkCyan);
    // Kept outside the jpegs folder, so that the pass lists the 10,000 links and not the original
    // as well.
    const QString original = dir.filePath(QStringLiteral("original.jpg"));
    source.save(original, "JPEG", 85);
    const int jpegCount = 10000;
    for (int i = 0; i < jpegCount; ++i)
        ::link(QFile::encodeName(original).constData(),
               QFile::encodeName(jpegs + QStringLiteral("/P%1.jpg").arg(i)).constData());
    AppState::Dependencies passDeps = deps;
    passDeps.pixelSizeReader = [](const QString& path) { return ImageMetadata::pixelSizeOf(path); };
    AppState passState(passDeps);
    // ru_maxrss is the highest point since the process started and never falls. This reading
    // therefore already holds the peak of the steps above, and the later one rises only if the
    // pass goes beyond it.
    struct rusage before {};
    getrusage(RUSAGE_SELF, &before);
    QEventLoop passLoop;
    QObject::connect(&passState, &AppState::dimensionPassFinished, &passLoop, &QEventLoop::quit);
    QElapsedTimer passTimer;
    passTimer.start();
    // The clock runs from here to dimensionPassFinished, so the figure includes scanning the
    // folder as well as reading the sizes.
    passState.navigateTo(jpegs);
    passLoop.exec();
    const double passMs = passTimer.nsecsElapsed() / 1e6;
    struct rusage after {};
    getrusage(RUSAGE_SELF, &after);
    // Counts the records that ended up with a width, which shows whether the pass reached all
    // 10,000 or was quick because it skipped some.
    int sized = 0;
    for (const ImageRecord& r : passState.images())
        sized += r.width ? 1 : 0;

    printf("files: %d\n", count);
    printf("scanFiles alone: %.1f ms\n", listing);
    printf("navigate to displayed list: %.1f ms (%.2fx the listing)\n", navigate, navigate / listing);
    printf("search keystroke (filter + sort): %.1f ms\n", keystroke);
    printf("clearing the search (all records sorted): %.1f ms\n", fullSort);
    // The rate turns milliseconds into seconds first: 500 ms would give 10000 / 0.5 = 20,000
    // files/s. Linux reports ru_maxrss in KiB, hence the division by 1024.
    printf("pixel-size pass, %d JPEGs: %.0f ms (%.0f files/s, %d sized), peak RSS %.1f MB -> %.1f MB\n", jpegCount,
           passMs, jpegCount / (passMs / 1000), sized, before.ru_maxrss / 1024.0, after.ru_maxrss / 1024.0);
    return 0;
}
