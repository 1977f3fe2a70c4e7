/*
 * Computes one minus a value on the device, for a single element or from one strided vector into
 * another. The vector launcher filters its sizes, then builds a map over n from which each thread
 * derives the element it handles. The kernel instances that the launchers start are also the ones
 * listed in the kernel unit at the end.
 */
#include "basic/Complement.h"

#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"

#include <cstdint>

using cudalib::Map1D;

// ---- Kernels -----------------------------------------------------------------------

template <class T>
void ComplementSingle_k(const gpusim::Thread&, T* dst, const T* src) {
    *dst = T(1) - *src;
}

template <class Map, class T>
void ComplementVector_k(const gpusim::Thread& t, int n, T* x, int incx, const T* y, int incy) {
    // thread i handles x[i * incx]
    const std::int64_t i = Map::index(t);
    // A thread numbered n or above has no element; without this test it would write past the
    // vector.
    if (i >= n) return;
    // The 64-bit i keeps the offset from wrapping: i = 50000 with incx = 50000 gives 2500000000,
    // beyond int.
    x[i * incx] = T(1) - y[i * incy];
}

// ---- Launchers ---------------------------------------------------------------------

template <class T>
void complementSingle(T* dst, const T* src) {
    cudalib::launchSingle<&ComplementSingle_k<T>>(dst, src);
}

template <class T>
void complementVector(int n, T* x, int incx, const T* y, int incy) {
    // A negative increment makes the call do nothing; it does not walk the vector backwards as in
    // BLAS.
    if (n < 1 || incx < 1 || incy < 1) return;
    const Map1D map(n);
    cudalib::launchOnMap<&ComplementVector_k<Map1D, T>>(map, n, x, incx, y, incy);
}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_COMPLEMENT_INSTANCES(T)                                 \
    template void complementSingle<T>(T*, const T*);                 \
    template void complementVector<T>(int, T*, int, const T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_COMPLEMENT_INSTANCES)
#undef VEXA_COMPLEMENT_INSTANCES

namespace {

cudalib::KernelList complementKernels() {
    return cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
        using T = decltype(tag);
        const char* type = cudalib::typeName<T>();
        list.add<&ComplementSingle_k<T>>("ComplementSingle_k", {type});
        list.add<&ComplementVector_k<Map1D, T>>("ComplementVector_k", {"cudalib::Map1D", type});
    });
}

const cudalib::KernelUnit unit("basic/Complement", complementKernels());

}  // namespace
