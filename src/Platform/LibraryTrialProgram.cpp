// lumvex-library-trial: the video library's trial opening in a process of
// its own (see LibraryTrialAnswer). A program apart from Lumvex because
// Lumvex's own start (some two hundred libraries) would cost the first
// video as much again as the trial itself.
#include "Platform/LibraryTrialAnswer.h"

#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], LibraryTrialAnswer::kOption) != 0) {
        LibraryTrialAnswer::enterChild();
        LibraryTrialAnswer::printUsage(argc > 0 ? argv[0] : "lumvex-library-trial");
        return 2;
    }
    return LibraryTrialAnswer::answer(argc, argv);
}
