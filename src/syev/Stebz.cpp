// Bisection driver: bounds, tolerance and index range on the host, the search on the GPU.
#include "syev/Stebz.h"

#include "basic/ArgumentChecks.h"
#include "cudalib/BufferPool.h"
#include "cudalib/CudaAllocator.h"
#include "cudalib/ManagedMemory.h"
#include "cudalib/Transfers.h"
#include "runtime/Exceptions.h"
#include "runtime/Streams.h"
#include "syev/Bisection.h"
#include "syev/SturmCount.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vexa {

namespace {

// Default tolerance factor of the bisection, in both precisions.
constexpr double kDefaultToleranceFactor = 1.1754939304327482e-38;
constexpr int kSubIntervals = 512;

}  // namespace

template <class T>
void stebzCheckArgs(char* range, char* order, int n, T vl, T vu, int il, int iu, T /*abstol*/, const T* d,
                    const T* e, const int* m, const int* nsplit, const T* w, const int* iblock, const int* isplit) {
    checkLetter(*range, "AIV", 1);
    checkLetter(*order, "BE", 2);
    checkNotNegative(n, 3);
    if (*range == 'V' && vl > vu) throwArgumentError(-4);
    if (*range == 'I' && (il > iu || il <= 0)) throwArgumentError(-6);
    if (*range == 'I' && iu > n) throwArgumentError(-7);
    if (n > 0) checkNotNull(d, 9);
    if (n > 1) checkNotNull(e, 10);
    checkNotNull(m, 11);
    checkNotNull(nsplit, 12);
    if (n > 0) {
        checkNotNull(w, 13);
        checkNotNull(iblock, 14);
        checkNotNull(isplit, 15);
    }
}

template <class T>
void stebz(char range, char order, int n, T vl, T vu, int il, int iu, T abstol, T* d, T* e, int* m, int* nsplit,
           T* w, int* iblock, int* isplit) {
    stebzCheckArgs<T>(&range, &order, n, vl, vu, il, iu, abstol, d, e, m, nsplit, w, iblock, isplit);
    if (n == 0) return;

    // d and e' = (0, e(1), ..., e(n-1), 0) on the host
    std::vector<T> hd(static_cast<std::size_t>(n)), he(static_cast<std::size_t>(n) + 1, T(0));
    cudalib::getVector<T>(n, hd.data(), d);
    if (n > 1) cudalib::getVector<T>(n - 1, he.data() + 1, e);

    // Gershgorin bounds, widened
    T gl = hd[0], gu = hd[0];
    for (int i = 0; i < n; ++i) {
        const T radius = std::fabs(he[std::size_t(i)]) + std::fabs(he[std::size_t(i) + 1]);
        gl = std::min(gl, hd[std::size_t(i)] - radius);
        gu = std::max(gu, hd[std::size_t(i)] + radius);
    }
    const T eps = machineEpsilon<T>();
    const T tnorm = std::max(std::fabs(gl), std::fabs(gu));
    gl = gl - T(3) * T(n) * eps * tnorm - T(11) * eps * tnorm;
    gu = gu + T(6) * T(n) * eps * tnorm + T(11) * eps * tnorm;
    gu = std::max(gu, gl);

    if (range == 'A') {
        il = 1;
        iu = n;
    }
    T tol = abstol;
    if (abstol <= T(0)) tol = std::max(std::fabs(gl), std::fabs(gu)) * T(kDefaultToleranceFactor);

    T lo = gl, hi = gu;
    if (range == 'V') {
        // The window (vl, vu] as an index range: the guarded count at a point includes an
        // eigenvalue at the point itself, so an eigenvalue at vl is left out and one at vu
        // taken, exactly.
        const T pivmin = sturmPivotMinimum(n, he.data() + 1);
        il = sturmCount(n, hd.data(), he.data() + 1, vl, pivmin) + 1;
        iu = sturmCount(n, hd.data(), he.data() + 1, vu, pivmin);
        lo = std::max(vl, gl);
        hi = std::min(vu, gu);
    }

    // A tolerance wider than the interval searched locates nothing more coarsely; capped
    // at its width, the values stay inside it (midpoints) instead of lying half a
    // tolerance beyond, or at infinity for an infinite one.
    tol = std::min(tol, std::max(hi - lo, T(0)));

    auto counts = cudalib::DeviceBufferPool<int>::acquireMinimum();
    auto a512 = cudalib::DeviceBufferPool<T>::acquire(kSubIntervals);
    auto b512 = cudalib::DeviceBufferPool<T>::acquire(kSubIntervals);
    cudalib::ManagedMemory<int, cudalib::CudaAllocator> cnt(1);
    auto aN = cudalib::DeviceBufferPool<T>::acquire(n);
    auto bN = cudalib::DeviceBufferPool<T>::acquire(n);

    bisectionEigenvalues<T>(range, n, il, iu, d, e, lo, hi, tol, w, m, counts.data(), a512.data(), b512.data(),
                            cnt.data(), aN.data(), bN.data());
    launchIsplitWritter(n, iblock, isplit);
    *nsplit = 1;
}

#define VEXA_INSTANTIATE_STEBZ(T)                                                                                \
    template void stebzCheckArgs<T>(char*, char*, int, T, T, int, int, T, const T*, const T*, const int*,        \
                                    const int*, const T*, const int*, const int*);                               \
    template void stebz<T>(char, char, int, T, T, int, int, T, T*, T*, int*, int*, T*, int*, int*);
VEXA_FOR_EACH_REAL_TYPE(VEXA_INSTANTIATE_STEBZ)
#undef VEXA_INSTANTIATE_STEBZ

}  // namespace vexa
