// For the graphics driver's trial, preloaded into it: a Mesa driver whose
// load works for a while (a large driver on a machine busy many times over)
// before it loads as usual. The time comes from LUMVEX_SLOW_DRIVER_MS.
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

extern "C" void* dlopen(const char* file, int mode)
{
    using Open = void* (*)(const char*, int);
    static const Open real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "dlopen"));
    if (file && std::strstr(file, "_dri.so")) {
        const char* wanted = std::getenv("LUMVEX_SLOW_DRIVER_MS");
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wanted ? std::atol(wanted) : 0);
        volatile unsigned long long sum = 0;
        while (std::chrono::steady_clock::now() < until) {
            for (int i = 0; i < 10000; ++i)
                sum = sum + unsigned(i);
        }
    }
    return real(file, mode);
}
