// Run by LibraryLoadPlanTests in a process of its own, so that the loader
// takes the LD_LIBRARY_PATH the test gives:
//   lumvex_library_walk_probe NAME [--load]
// prints the walk's plan for NAME ("plan ready|refused|left", a reason
// line, then "opens PATH" for each library in the order it opens them);
// with --load it then lets the loader open NAME in one dlopen and prints
// "loader PATH" for each object that brought, or "loader failed". After
// the plan, "rss KIB" is the most memory the walk took.
// It is also the trial process of MpvLibrary's tests (--mpv-probe).
#include "Platform/LibraryLoadPlan.h"
#include "Platform/MpvLibrary.h"

#include <QByteArray>
#include <QSet>

#include <cstdio>
#include <cstring>

#include <dlfcn.h>
#include <link.h>
#include <sys/resource.h>

namespace {

QList<QByteArray> loadedObjects()
{
    QList<QByteArray> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* into) {
            static_cast<QList<QByteArray>*>(into)->append(QByteArray(info->dlpi_name ? info->dlpi_name : ""));
            return 0;
        },
        &names);
    return names;
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> answer = MpvLibrary::answerTrial(argc, argv))
        return *answer;
    if (argc < 2)
        return 2;
    const QByteArray name(argv[1]);
    QString undecided;
    const LoaderView view = LoaderView::current(&undecided);
    const LibraryLoadPlan plan = undecided.isEmpty() ? LibraryLoadPlan::make(name, view) : LibraryLoadPlan{};
    const char* outcome = plan.outcome == LibraryLoadPlan::Outcome::Ready     ? "ready"
        : plan.outcome == LibraryLoadPlan::Outcome::Refused                   ? "refused"
                                                                              : "left";
    std::printf("plan %s\n%s\n", outcome, qUtf8Printable(undecided.isEmpty() ? plan.reason : undecided));
    if (plan.outcome == LibraryLoadPlan::Outcome::Ready) {
        for (const LibraryLoadPlan::Step& step : plan.steps)
            std::printf("opens %s\n", step.path.constData());
        std::printf("opens %s\n", plan.library.path.constData());
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("rss %ld\n", usage.ru_maxrss);
    if (argc > 2 && std::strcmp(argv[2], "--load") == 0) {
        const QList<QByteArray> before = loadedObjects();
        std::fflush(stdout);
        if (!dlopen(name.constData(), RTLD_LAZY | RTLD_LOCAL)) {
            std::printf("loader failed %s\n", dlerror());
            return 0;
        }
        const QSet<QByteArray> had(before.begin(), before.end());
        for (const QByteArray& object : loadedObjects())
            if (!had.contains(object))
                std::printf("loader %s\n", object.constData());
    }
    return 0;
}
