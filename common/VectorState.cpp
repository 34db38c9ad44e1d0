#include "VectorState.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

__attribute__((target("avx"))) void zeroUpperHalves()
{
    _mm256_zeroupper();
}

} // namespace

void clearWideVectorState()
{
    // Also checks that the system saves the wide registers; the instruction would fault otherwise.
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    if (available)
        zeroUpperHalves();
}
#else
void clearWideVectorState()
{
}
#endif
