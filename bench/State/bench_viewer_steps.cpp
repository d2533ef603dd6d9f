// A held arrow in a large folder: what one viewer step costs against one
// copy of the folder's list in the same run (medians of five, alternating).
// A step is a look-up, so it should cost a small share of a copy; a step that
// copied the list would cost about one. Then the walk the viewer-step test
// makes (1,000 steps on, a jump to the end, 1,000 back) in all.
//   bench_viewer_steps [files]     (default 5000)
#include "BenchStubs.h"
#include "BenchSupport.h"
#include "App/State/AppState.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::max(2002, std::atoi(argv[1])) : 5000;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Large"));
    BenchSupport::makeEmptyImages(folder, files);

    BenchHome home(dir.path());
    AppState::Dependencies deps = home.dependencies();
    deps.pixelSizeReader = [](const QString&) { return std::optional<QSize>(); };
    AppState state(deps);
    state.navigateTo(folder);
    if (!BenchSupport::waitUntil([&] { return !state.isScanning() && state.viewerPosition().total == files; })) {
        std::fprintf(stderr, "the folder did not list\n");
        return 1;
    }
    state.openViewer(*state.viewerItemAt(0));

    constexpr int kSteps = 1000;
    std::vector<double> perStep, perCopy, walks;
    qsizetype keep = 0; // keeps the copies from being optimised away
    for (int round = 0; round < 5; ++round) {
        auto steps = [&] {
            state.jumpTo(0);
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < kSteps; ++i)
                state.showNextImage();
            perStep.push_back(t.nsecsElapsed() / 1e6 / kSteps);
        };
        auto copy = [&] {
            QElapsedTimer t;
            t.start();
            QList<ImageRecord> copied = state.images().toList();
            copied.detach();
            keep += copied.size();
            perCopy.push_back(t.nsecsElapsed() / 1e6);
        };
        if (round % 2) {
            steps();
            copy();
        } else {
            copy();
            steps();
        }
        QElapsedTimer t;
        t.start();
        state.jumpTo(0);
        for (int i = 0; i < kSteps; ++i)
            state.showNextImage();
        state.jumpTo(files - 1);
        for (int i = 0; i < kSteps; ++i)
            state.showPreviousImage();
        walks.push_back(t.nsecsElapsed() / 1e6);
    }
    const double step = BenchSupport::median(perStep);
    const double copy = BenchSupport::median(perCopy);
    std::printf("%d files (%lld copied):\n", files, static_cast<long long>(keep / 5));
    std::printf("  one step %.4f ms vs one copy of the list %.4f ms = %.3fx (aim: well under 0.1x)\n", step, copy,
                copy > 0 ? step / copy : 0.0);
    std::printf("  the held-arrow walk (%d steps on, a jump, %d back): %.1f ms (median of 5)\n", kSteps, kSteps,
                BenchSupport::median(walks));
    return 0;
}
