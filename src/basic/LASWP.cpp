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
void KernelLASWP(const gpusim::Thread& t, int n, T* A, int lda, int first, int count, swstruct packet) {
    // thread j applies the packet's interchanges, in order, to column j
    const std::int64_t j = Map::index(t);
    if (j >= n) return;
    T* column = A + j * std::int64_t(lda);
    for (int k = 0; k < count; ++k) std::swap(column[first + k], column[packet.entry[k]]);
}

template <class Map, class T>
void KernelLASWPCOL(const gpusim::Thread& t, int n, T* A, int lda, int first, int count, swstruct packet) {
    // thread r applies the packet's interchanges, in order, to row r
    const std::int64_t r = Map::index(t);
    if (r >= n) return;
    for (int k = 0; k < count; ++k)
        std::swap(A[r + std::int64_t(first + k) * lda], A[r + std::int64_t(packet.entry[k]) * lda]);
}

// ---- Checks and launchers ----------------------------------------------------------

namespace {

void checkInterchanges(int n, const void* A, bool ldaTooSmall, int k1, int k2, const int* ipiv) {
    vexa::checkNotNegative(n, 1);
    if (n == 0) return;
    vexa::checkNotNull(A, 2);
    if (ldaTooSmall) vexa::throwArgumentError(-3);
    // Pivot positions are one-based: k1 = 0 would read ipiv(0) and move row -1.
    if (k1 < 1) vexa::throwArgumentError(-4);
    vexa::checkNotNegative(k2, 5);
    vexa::checkNotNull(ipiv, 6);
    // A pivot below 1 would move a row before the start of the matrix.
    for (int k = k1; k <= k2; ++k)
        if (ipiv[k - 1] < 1) vexa::throwArgumentError(-6);
}

// The interchanges k1 .. k2 in chunks of sixteen, one launch each, in increasing order.
template <class T>
using InterchangeKernel = void (*)(const gpusim::Thread&, int, T*, int, int, int, swstruct);

template <class T, InterchangeKernel<T> Kernel>
void launchInterchanges(int n, T* A, int lda, int k1, int k2, const int* ipiv) {
    if (n == 0 || k1 > k2) return;
    const Map1D map(n);
    for (std::int64_t i = k1; i <= k2; i += swstruct::capacity) {
        const int count = int(std::min<std::int64_t>(swstruct::capacity, k2 - i + 1));
        swstruct packet{};
        for (int k = 0; k < count; ++k) packet.entry[k] = ipiv[i - 1 + k] - 1;
        cudalib::launchOnMap<Kernel>(map, n, A, lda, int(i - 1), count, packet);
    }
}

}  // namespace

void laswpCheckArgs(int n, const void* A, int lda, int k1, int k2, const int* ipiv, int /*incx*/) {
    checkInterchanges(n, A, lda < 0, k1, k2, ipiv);
}

void laswpColCheckArgs(int n, const void* A, int lda, int k1, int k2, const int* ipiv, int /*incx*/) {
    checkInterchanges(n, A, lda < n, k1, k2, ipiv);
}

template <class T>
void laswp(int n, T* A, int lda, int k1, int k2, const int* ipiv, int incx) {
    laswpCheckArgs(n, A, lda, k1, k2, ipiv, incx);
    launchInterchanges<T, &KernelLASWP<Map1D, T>>(n, A, lda, k1, k2, ipiv);
}

template <class T>
void laswpCol(int n, T* A, int lda, int k1, int k2, const int* ipiv, int incx) {
    laswpColCheckArgs(n, A, lda, k1, k2, ipiv, incx);
    launchInterchanges<T, &KernelLASWPCOL<Map1D, T>>(n, A, lda, k1, k2, ipiv);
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
