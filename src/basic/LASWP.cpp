#include "basic/LASWP.h"

#include "basic/ArgumentChecks.h"
#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"
#include "runtime/Types.h"

#include <algorithm>
#include <utility>

using cudalib::Map1D;

// ---- Kernels -----------------------------------------------------------------------

template <class Map, class T>
void KernelLASWP(const gpusim::Thread& t, int n, T* A, int lda, int first, int step, int count, swstruct packet) {
    // thread j applies the packet's interchanges, in order, to column j; interchange k
    // moves row first + k * step
    const std::int64_t j = Map::index(t);
    if (j >= n) return;
    T* column = A + j * std::int64_t(lda);
    for (int k = 0; k < count; ++k) std::swap(column[first + k * step], column[packet.entry[k]]);
}

template <class Map, class T>
void KernelLASWPCOL(gpusim::Block& b, int n, T* A, int lda, int first, int step, int count, swstruct packet) {
    // thread r applies the packet's interchanges, in order, to row r. The launch's blocks
    // are flat (Map1D), so the threads of a block hold a run of consecutive rows and the
    // block applies each interchange to the whole run at once: two contiguous runs of two
    // columns swapped.
    const std::int64_t r0 = Map::index(gpusim::Thread{{0, 0, 0}, b.blockIdx, b.blockDim, b.gridDim});
    const std::int64_t r1 = std::min<std::int64_t>(n, r0 + b.blockDim.x);
    for (int k = 0; k < count && r0 < r1; ++k) {
        T* x = A + std::int64_t(first + k * step) * lda;
        T* y = A + std::int64_t(packet.entry[k]) * lda;
        if (x != y) std::swap_ranges(x + r0, x + r1, y + r0);
    }
}

// ---- Checks and launchers ----------------------------------------------------------

namespace {

// The interchanges k1 .. k2 in the order xLASWP applies them: f(row, pivot) for each,
// one-based; the pivot of row k is ipiv(k1 + (k - k1) |incx|) (64-bit positions).
template <class F>
void forEachInterchange(int k1, int k2, const int* ipiv, int incx, F&& f) {
    const std::int64_t stride = incx < 0 ? -std::int64_t(incx) : incx;
    auto pivotOf = [&](std::int64_t row) { return ipiv[(row - k1) * stride + (k1 - 1)]; };
    if (incx > 0)
        for (std::int64_t row = k1; row <= k2; ++row) f(row, pivotOf(row));
    else
        for (std::int64_t row = k2; row >= k1; --row) f(row, pivotOf(row));
}

void checkInterchanges(int n, const void* A, bool ldaTooSmall, int k1, int k2, const int* ipiv, int incx) {
    vexa::checkNotNegative(n, 1);
    if (n == 0) return;
    vexa::checkNotNull(A, 2);
    if (ldaTooSmall) vexa::throwArgumentError(-3);
    // Pivot positions are one-based: k1 = 0 would read ipiv(0) and move row -1.
    if (k1 < 1) vexa::throwArgumentError(-4);
    vexa::checkNotNegative(k2, 5);
    vexa::checkNotNull(ipiv, 6);
    // No increment walks the pivot vector with incx = 0.
    if (incx == 0) vexa::throwArgumentError(-7);
    // A pivot below 1 would move a row before the start of the matrix.
    forEachInterchange(k1, k2, ipiv, incx, [](std::int64_t, int pivot) {
        if (pivot < 1) vexa::throwArgumentError(-6);
    });
}

// The interchanges in chunks of sixteen, one launch each, in the order they apply.
template <class T, auto Kernel>
void launchInterchanges(int n, T* A, int lda, int k1, int k2, const int* ipiv, int incx) {
    if (n == 0 || k1 > k2) return;
    const Map1D map(n);
    const int step = incx > 0 ? 1 : -1;
    swstruct packet{};
    int first = 0, count = 0;
    auto launch = [&] {
        cudalib::launchOnMap<Kernel>(map, n, A, lda, first, step, count, packet);
        count = 0;
    };
    forEachInterchange(k1, k2, ipiv, incx, [&](std::int64_t row, int pivot) {
        if (count == 0) first = int(row - 1);
        packet.entry[count++] = pivot - 1;
        if (count == swstruct::capacity) launch();
    });
    if (count > 0) launch();
}

}  // namespace

int laswpExtent(int k1, int k2, const int* ipiv, int incx) {
    if (k1 > k2) return 0;
    int extent = k2;
    forEachInterchange(k1, k2, ipiv, incx, [&](std::int64_t, int pivot) { extent = std::max(extent, pivot); });
    return extent;
}

void laswpCheckArgs(int n, const void* A, int lda, int k1, int k2, const int* ipiv, int incx) {
    checkInterchanges(n, A, lda < 0, k1, k2, ipiv, incx);
}

void laswpColCheckArgs(int n, const void* A, int lda, int k1, int k2, const int* ipiv, int incx) {
    checkInterchanges(n, A, lda < n, k1, k2, ipiv, incx);
}

template <class T>
void laswp(int n, T* A, int lda, int k1, int k2, const int* ipiv, int incx) {
    laswpCheckArgs(n, A, lda, k1, k2, ipiv, incx);
    launchInterchanges<T, &KernelLASWP<Map1D, T>>(n, A, lda, k1, k2, ipiv, incx);
}

template <class T>
void laswpCol(int n, T* A, int lda, int k1, int k2, const int* ipiv, int incx) {
    laswpColCheckArgs(n, A, lda, k1, k2, ipiv, incx);
    launchInterchanges<T, &KernelLASWPCOL<Map1D, T>>(n, A, lda, k1, k2, ipiv, incx);
}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_LASWP_INSTANCES(T)                                              \
    template void laswp<T>(int, T*, int, int, int, const int*, int);        \
    template void laswpCol<T>(int, T*, int, int, int, const int*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_LASWP_INSTANCES)
#undef VEXA_LASWP_INSTANCES

namespace {

cudalib::KernelList laswpKernels() {
    return cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
        using T = decltype(tag);
        const auto args = {"cudalib::Map1D", cudalib::typeName<T>()};
        list.add<&KernelLASWP<Map1D, T>>("KernelLASWP", args);
        list.add<&KernelLASWPCOL<Map1D, T>>("KernelLASWPCOL", args);
    });
}

const cudalib::KernelUnit unit("basic/LASWP", laswpKernels());

}  // namespace
