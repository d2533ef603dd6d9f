#include "Utilities/VipsRuntime.h"

#include "Platform/ProcessMemory.h"
#include "Utilities/HevcDecoder.h"

#include <vips/vips.h>

#include <mutex>

namespace VipsRuntime {

bool ensureInitialized()
{
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        ProcessMemory::configure();
        ok = VIPS_INIT("lumvex") == 0;
        if (ok) {
            vips_cache_set_max(0);
            vips_concurrency_set(1);
            // Loaders of things that are no images of ours (text, matrices,
            // raw pixel dumps, science and document formats) are never chosen,
            // whatever a file holds or is called.
            for (const char* loader :
                 {"VipsForeignLoadCsv", "VipsForeignLoadMatrix", "VipsForeignLoadRaw", "VipsForeignLoadFits",
                  "VipsForeignLoadVips", "VipsForeignLoadAnalyze", "VipsForeignLoadPpm", "VipsForeignLoadRad",
                  "VipsForeignLoadMat", "VipsForeignLoadOpenexr", "VipsForeignLoadPdf", "VipsForeignLoadOpenslide",
                  "VipsForeignLoadJp2k"})
                vips_operation_block_set(loader, TRUE);
            HevcDecoder::registerWithLibheif();
        }
    });
    return ok;
}

} // namespace VipsRuntime
