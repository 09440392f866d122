#include "raster/ProcessorFeatures.h"

#include <cstdlib>
#include <cstring>

bool UseAvx2()
{
    static const bool use = [] {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
        const char* off = std::getenv("GYROLAN_NO_AVX2");
        if (off && *off && std::strcmp(off, "0") != 0) return false;
        // Possibly asked before the run-time library has looked at the
        // processor.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
#else
        return false;
#endif
    }();
    return use;
}
