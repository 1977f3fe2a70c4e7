/*
 * Multiplies a strided device vector in place by a factor that stays in device memory. Scale turns
 * its runtime negate flag into a template argument, so the kernel's threads each update one
 * element without testing the flag. The closing unit lists both variants for the element types.
 */
#include "basic/Scale.h"

#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"
#include "runtime/Types.h"

#include <cstdint>

using cudalib::Map1D;

// ---- Kernel ------------------------------------------------------------------------

template <class Map, class T, bool negate>
void Scale_k(const gpusim::Thread& t, int n, T* alpha, T* x, int incx) {
    // thread k handles x[k * incx]
    const std::int64_t k = Map::index(t);
    if (k >= n) return;
    // The product is formed even when alpha is 0, so a NaN element stays NaN instead of becoming
    // 0.
    const T product = alpha[0] * x[k * incx];
    x[k * incx] = negate ? -product : product;
}

// ---- Launcher ----------------------------------------------------------------------

template <class T>
void Scale(int n, T* alpha, T* x, int incx, bool negate) {
    if (n < 1 || incx < 1) return;
    const Map1D map(n);
    if (negate)
        cudalib::launchOnMap<&Scale_k<Map1D, T, true>>(map, n, alpha, x, incx);
    else
        cudalib::launchOnMap<&Scale_k<Map1D, T, false>>(map, n, alpha, x, incx);
}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_SCALE_INSTANCE(T) template void Scale<T>(int, T*, T*, int, bool);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_SCALE_INSTANCE)
#undef VEXA_SCALE_INSTANCE

namespace {

cudalib::KernelList scaleKernels() {
    return cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
        using T = decltype(tag);
        const char* type = cudalib::typeName<T>();
        // The strings repeat the kernel's template arguments in order (Map, T, negate) and must
        // change with them.
        list.add<&Scale_k<Map1D, T, false>>("Scale_k", {"cudalib::Map1D", type, "false"});
        list.add<&Scale_k<Map1D, T, true>>("Scale_k", {"cudalib::Map1D", type, "true"});
    });
}

const cudalib::KernelUnit unit("basic/Scale", scaleKernels());

}  // namespace
