/*
 * Applies n independent plane rotations, one per thread. The launcher checks its arguments, sizes
 * a one-dimensional map to n and launches the kernel, where a thread's index in that map picks its
 * elements of x, y, c and s. Threads need no synchronization as long as x and y do not overlap,
 * since strides of at least 1 keep the rotations' elements apart.
 */
#include "basic/lartv.h"

#include "basic/ArgumentChecks.h"
#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"

#include <cstdint>
#include <string>

using vexa::RealOf;

// ---- Kernel ------------------------------------------------------------------------

template <class T>
void LARTV_k(const gpusim::Thread& t, int n, T* x, int incx, T* y, int incy, typename vexa::ToReal<T>::type* c, T* s,
             int incc) {
    // thread i applies rotation i to (x_i, y_i)
    const std::int64_t i = cudalib::Map1DBase::index(t);
    // Surplus threads of the grid must leave before they index past the vectors.
    if (i >= n) return;
    // The 64-bit i keeps the offset from overflowing int: i = 70000 with incx = 40000 gives 2.8e9.
    T& xi = x[i * incx];
    T& yi = y[i * incy];
    const RealOf<T> ci = c[i * incc];
    const T si = s[i * incc];
    // xi and yi are references, so both old values are copied first. With c = 0, s = 1 and (1, 2)
    // the result is (2, -1); reading xi after its update would give -2.
    const T a = xi, b = yi;
    xi = ci * a + si * b;
    yi = ci * b - vexa::conj(si) * a;
}

// ---- Check and launcher ------------------------------------------------------------

void lartvCheckArgs(int n, const void* x, int incx, const void* y, int incy, const void* c, const void* s,
                    int incc) {
    vexa::checkNotNegative(n, 1);
    vexa::checkNotNull(x, 2);
    if (incx < 1) vexa::throwArgumentError(-3);
    vexa::checkNotNull(y, 4);
    if (incy < 1) vexa::throwArgumentError(-5);
    vexa::checkNotNull(c, 6);
    vexa::checkNotNull(s, 7);
    if (incc < 1) vexa::throwArgumentError(-8);
}

template <class T>
void LARTV(int n, T* x, int incx, T* y, int incy, RealOf<T>* c, T* s, int incc) {
    lartvCheckArgs(n, x, incx, y, incy, c, s, incc);
    if (n == 0) return;
    const cudalib::Map1D map(n);
    cudalib::launchOnMap<&LARTV_k<T>>(map, n, x, incx, y, incy, c, s, incc);
}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_LARTV_INSTANCE(T) template void LARTV<T>(int, T*, int, T*, int, RealOf<T>*, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_LARTV_INSTANCE)
#undef VEXA_LARTV_INSTANCE

namespace {

cudalib::KernelList lartvKernels() {
    return cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
        using T = decltype(tag);
        list.add<&LARTV_k<T>>("LARTV_k", {cudalib::typeName<T>()});
    });
}

// Initializing this object runs lartvKernels(), so the kernel list is built without the launcher's
// help.
const cudalib::KernelUnit unit("basic/lartv", lartvKernels());

}  // namespace
