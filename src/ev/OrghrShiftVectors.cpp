#include "ev/OrghrShiftVectors.h"

#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"
#include "ev/EvSupport.h"

#include <cstdint>

using cudalib::Map1D;

namespace vexa {

// ---- Kernels -----------------------------------------------------------------------

// thread idx handles row idx + 1: A(i, j) := A(i, j - 1) for j = ihi .. ilo + 1 inside
// the block of rows j..ihi, zero elsewhere; right to left, so each value is read
// before it is overwritten.
template <class Map, class T>
void ORGHR_ShiftVectors1_k(const gpusim::Thread& t, int n, int ilo, int ihi, T* A, int lda) {
    const std::int64_t idx = Map::index(t);
    if (static_cast<std::uint64_t>(idx) >= static_cast<std::uint64_t>(n)) return;
    if (ihi - 1 < ilo) return;
    const int i = static_cast<int>(idx) + 1;
    for (int j = ihi; j >= ilo + 1; --j) {
        const T value = *ev::at(A, lda, i, j - 1);
        *ev::at(A, lda, i, j) = (i < j || i > ihi) ? T(0) : value;
    }
}

// one thread: columns 1..ilo become unit columns
template <class T>
void ORGHR_ShiftVectors2_k(const gpusim::Thread&, int n, int ilo, int /*ihi*/, T* A, int lda) {
    for (int j = 1; j <= ilo; ++j) {
        for (int i = 1; i <= n; ++i) *ev::at(A, lda, i, j) = T(0);
        *ev::at(A, lda, j, j) = T(1);
    }
}

// one thread: columns ihi + 1..n become unit columns
template <class T>
void ORGHR_ShiftVectors3_k(const gpusim::Thread&, int n, int /*ilo*/, int ihi, T* A, int lda) {
    for (int j = ihi + 1; j <= n; ++j) {
        for (int i = 1; i <= n; ++i) *ev::at(A, lda, i, j) = T(0);
        *ev::at(A, lda, j, j) = T(1);
    }
}

// ---- Launcher ----------------------------------------------------------------------

template <class T>
void ORGHR_ShiftVectors(int n, int ilo, int ihi, T* A, int lda) {
    Map1D map(n);
    map.setThreadsPerBlock(512);
    cudalib::launchOnMap<&ORGHR_ShiftVectors1_k<Map1D, T>>(map, n, ilo, ihi, A, lda);
    cudalib::launchSingle<&ORGHR_ShiftVectors2_k<T>>(n, ilo, ihi, A, lda);
    cudalib::launchSingle<&ORGHR_ShiftVectors3_k<T>>(n, ilo, ihi, A, lda);
}

#define VEXA_INSTANTIATE_SHIFT(T) template void ORGHR_ShiftVectors<T>(int, int, int, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_SHIFT)
#undef VEXA_INSTANTIATE_SHIFT

namespace {

cudalib::KernelList shiftKernels() {
    return cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
        using T = decltype(tag);
        const char* type = cudalib::typeName<T>();
        list.add<&ORGHR_ShiftVectors1_k<Map1D, T>>("vexa::ORGHR_ShiftVectors1_k", {"cudalib::Map1D", type});
        list.add<&ORGHR_ShiftVectors2_k<T>>("vexa::ORGHR_ShiftVectors2_k", {type});
        list.add<&ORGHR_ShiftVectors3_k<T>>("vexa::ORGHR_ShiftVectors3_k", {type});
    });
}

const cudalib::KernelUnit unit("ev/ev", shiftKernels());

}  // namespace

}  // namespace vexa
