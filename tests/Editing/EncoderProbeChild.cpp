// The probe program of the encoder tests: what Lumvex's executable answers
// to --heif-probe, and nothing else. With LUMVEX_PROBE_ABORTS naming a
// file, the encoder is one that aborts, after writing there what the probe
// process allows ("core-limit N dumpable D").
#include "Editing/ImageEncoder.h"

#include <cstdio>
#include <cstdlib>

#include <sys/prctl.h>
#include <sys/resource.h>

int main(int argc, char** argv)
{
    ImageEncoder::DepthTrial save;
    if (const char* report = std::getenv("LUMVEX_PROBE_ABORTS")) {
        save = [report](ImageEncoder::Type, int) -> bool {
            rlimit core{};
            ::getrlimit(RLIMIT_CORE, &core);
            if (FILE* out = std::fopen(report, "w")) {
                std::fprintf(out, "core-limit %lld dumpable %d\n", static_cast<long long>(core.rlim_cur),
                             ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0));
                std::fclose(out);
            }
            std::abort();
        };
    }
    return ImageEncoder::answerProbe(argc, argv, save).value_or(3);
}
