// The state object on a folder of many files: navigating to it (scan, known
// sizes, filter and sort) against the raw listing of FolderScanner, and one
// search keystroke over the whole list.
//   bench_state [count]     (default 100000)
#include "App/AppState.h"
#include "App/DesktopServices.h"
#include "Services/FolderScanner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

class NoDesktop : public DesktopServices {
public:
    std::optional<QString> chooseFolder(const QString&) override { return std::nullopt; }
    bool openInDefaultApplication(const QString&) override { return false; }
    void revealInFileManager(const QStringList&) override {}
    void beep() override {}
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
        snprintf(name, sizeof name, "%s/IMG_%d%s", root.constData(), (i * 7919) % count, i % 3 ? ".jpg" : ".HEIC");
        const int fd = ::open(name, O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd >= 0)
            ::close(fd);
    }

    // Reference: the scanner alone, warmed up, best of five.
    FolderScanner::scanFiles(folder);
    double listing = 1e9;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        FolderScanner::scanFiles(folder);
        listing = std::min(listing, t.nsecsElapsed() / 1e6);
    }

    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    NoDesktop desktop;
    AppState::Dependencies deps;
    deps.settings = &settings;
    deps.desktop = &desktop;
    deps.restoreLastFolder = false;
    AppState state(deps);

    const QString empty = dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    double navigate = 1e9;
    for (int i = 0; i < 5; ++i) {
        QEventLoop loop;
        QObject::connect(&state, &AppState::scanApplied, &loop, &QEventLoop::quit);
        QElapsedTimer t;
        t.start();
        state.navigateTo(i % 2 ? empty : folder);
        loop.exec();
        if (i % 2 == 0)
            navigate = std::min(navigate, t.nsecsElapsed() / 1e6);
    }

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

    printf("files: %d\n", count);
    printf("scanFiles alone: %.1f ms\n", listing);
    printf("navigate to displayed list: %.1f ms (%.2fx the listing)\n", navigate, navigate / listing);
    printf("search keystroke (filter + sort): %.1f ms\n", keystroke);
    printf("clearing the search (all records sorted): %.1f ms\n", fullSort);
    return 0;
}
