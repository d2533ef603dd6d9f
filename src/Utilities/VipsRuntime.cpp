#include "Utilities/VipsRuntime.h"

#include <vips/vips.h>

#include <mutex>

namespace VipsRuntime {

bool ensureInitialized()
{
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        ok = VIPS_INIT("lumvex") == 0;
        if (ok) {
            vips_cache_set_max(0);
            vips_concurrency_set(1);
        }
    });
    return ok;
}

} // namespace VipsRuntime
