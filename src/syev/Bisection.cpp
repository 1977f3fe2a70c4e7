// Bisection kernels over Sturm counts and their host driver.
#include "syev/Bisection.h"

#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"
#include "cudalib/Transfers.h"
#include "runtime/Exceptions.h"
#include "syev/SturmCount.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr int kIntervals = 512;  // sub-intervals of the bracketing block
constexpr int kLanes = 32;       // points tested per refinement step
constexpr int kIntervalsPerLaunch = 256;

// The pivot minimum of the counts, reduced over e by the threads of one block into
// `partial` (one slot per thread).
template <class T>
T blockPivotMinimum(gpusim::Block& b, int n, const T* e, T* partial) {
    const unsigned threads = b.blockDim.x;
    b.threads([&](const gpusim::Thread& t) {
        // thread t takes e(t), e(t + threads), ...
        T largest = 1;
        for (std::int64_t i = t.threadIdx.x; i + 1 < n; i += threads) largest = std::fmax(largest, e[i] * e[i]);
        partial[t.threadIdx.x] = largest;
    });
    T largest = 1;
    for (unsigned k = 0; k < threads; ++k) largest = std::fmax(largest, partial[k]);
    return std::numeric_limits<T>::min() * largest;
}

}  // namespace

// Thread k owns the right end of sub-interval k of [lo, lo + 512 width] (the last end
// stretched to hi) and the count of eigenvalues below it, which the 16 warps form 32 at a
// time; thread 0 also counts below lo.
// counts(0) = count(lo), counts(k + 1) = count(b512(k)); a512(k), b512(k) are the ends.
template <class T, int B>
void createInterval(gpusim::Block& b, T lo, T hi, int intervals, T width, int n, const T* d, const T* e, int* counts,
                    T* a512, T* b512, int /*iu*/) {
    T point[B];      // per thread: its right end
    int count[B];    // per thread: the count there
    T partial[B];    // pivot-minimum reduction
    const T pivmin = blockPivotMinimum(b, n, e, partial);
    b.threads([&](const gpusim::Thread& t) {
        const int k = int(t.threadIdx.x);
        if (k >= intervals) return;
        point[k] = k + 1 == intervals ? std::fmax(lo + T(intervals) * width, hi) : lo + T(k + 1) * width;
        if (k == 0) counts[0] = vexa::sturmCount(n, d, e, lo, pivmin);
    });
    // each warp counts at its 32 points in lockstep (a last partial warp point by point)
    const int used = std::min(intervals, B);
    int k = 0;
    for (; k + kLanes <= used; k += kLanes) vexa::sturmCounts<kLanes>(n, d, e, point + k, count + k, pivmin);
    for (; k < used; ++k) count[k] = vexa::sturmCount(n, d, e, point[k], pivmin);
    b.threads([&](const gpusim::Thread& t) {
        const int k = int(t.threadIdx.x);
        if (k >= intervals) return;
        a512[k] = k == 0 ? lo : point[k - 1];
        b512[k] = point[k];
        counts[k + 1] = count[k];
    });
}

// One thread: eigenvalue il + i lies in the sub-interval k with
// counts(k) < il + i <= counts(k + 1); its ends go to aN(i), bN(i) for i = 0 ... iu - il,
// and the number of intervals, within [0, n], to cnt. The counts are taken as
// non-decreasing. The three range letters share the mapping: the host has turned a
// value window into its index range.
template <class T, char Range>
void mapIntervals(const gpusim::Thread&, int n, int il, int iu, T /*lo*/, T /*hi*/, int* counts, int intervals,
                  T* a512, T* b512, T* aN, T* bN, int* cnt) {
    const int wanted = std::max(0, std::min(n, iu - il + 1));
    int k = 0, atEnd = std::max(counts[0], counts[1]);  // count at the right end of sub-interval k
    for (int i = 0; i < wanted; ++i) {
        const int j = il + i;
        while (atEnd < j && k + 1 < intervals) {
            ++k;
            atEnd = std::max(atEnd, counts[k + 1]);
        }
        aN[i] = a512[k];
        bN[i] = b512[k];
    }
    *cnt = wanted;
}

// Block i refines interval offset + i, which holds eigenvalue il + offset + i: each step
// the 32 threads count at 32 equally spaced points of the interval (the last its right
// end) and the interval shrinks to the gap where the count reaches the index. It stops
// after `iterations` steps, below tol, or when no point lies strictly inside; the
// midpoint (or, for an interval of adjacent values, its upper end) goes to
// w(offset + i).
template <class T, int B>
void convergeEigenvalues(gpusim::Block& b, int n, int il, const T* d, const T* e, T* w, T* aN, T* bN, T tol,
                         int iterations, int offset) {
    T point[B];    // per thread: its point
    int count[B];  // per thread: the count there
    const T pivmin = blockPivotMinimum(b, n, e, point);
    const std::int64_t interval = std::int64_t(offset) + b.blockIdx.x;
    const int index = il + int(interval);
    T lo = aN[interval], hi = bN[interval];
    bool collapsed = false;  // no representable point left between lo and hi
    for (int step = 0; step < iterations && hi - lo > tol; ++step) {
        const T spacing = (hi - lo) / T(B);
        b.threads([&](const gpusim::Thread& t) {
            const int k = int(t.threadIdx.x);
            point[k] = k + 1 == B ? hi : std::fmin(lo + T(k + 1) * spacing, hi);
        });
        // the block is one warp: its lanes count at their points in lockstep
        vexa::sturmCounts<B>(n, d, e, point, count, pivmin);
        int k = 0;
        while (k + 1 < B && count[k] < index) ++k;
        const T newLo = k == 0 ? lo : point[k - 1], newHi = point[k];
        if (newLo == lo && newHi == hi) {
            collapsed = true;
            break;
        }
        lo = newLo;
        hi = newHi;
    }
    b.threads([&](const gpusim::Thread& t) {
        // the eigenvalue lies in (lo, hi]: with nothing between them it is hi
        if (t.threadIdx.x == 0) w[interval] = collapsed ? hi : lo + (hi - lo) / T(2);
    });
}

// Thread i writes iblock(i) = 1; thread 0 also isplit(1) = n.
template <class Map>
void isplitWritter(const gpusim::Thread& t, int n, int* iblock, int* isplit) {
    const std::int64_t i = Map::index(t);
    if (i >= n) return;
    iblock[i] = 1;
    if (i == 0) isplit[0] = n;
}

namespace {

template <class T, char Range>
void launchMapIntervals(int n, int il, int iu, T lo, T hi, int* counts, T* a512, T* b512, T* aN, T* bN, int* cnt) {
    cudalib::launchSingle<&mapIntervals<T, Range>>(n, il, iu, lo, hi, counts, kIntervals, a512, b512, aN, bN, cnt);
}

}  // namespace

namespace vexa {

template <class T>
int bisectionIterations(T width, T tol) {
    constexpr int spanBits = std::numeric_limits<T>::max_exponent - (std::numeric_limits<T>::min_exponent -
                                                                         std::numeric_limits<T>::digits);
    constexpr int cap = (spanBits + 4) / 5 + 2;
    if (!(tol > T(0))) return cap;
    const T steps = std::log(T(2) * width / tol) / std::log(T(kLanes));
    if (!std::isfinite(steps)) return cap;
    if (steps >= T(cap)) return cap;
    return std::max(2, int(steps) + 2);
}

template <class T>
void bisectionEigenvalues(char range, int n, int il, int iu, const T* d, const T* e, T lo, T hi, T tol, T* w, int* m,
                          int* counts, T* a512, T* b512, int* cnt, T* aN, T* bN) {
    cudaMemset(w, 0, std::size_t(n) * sizeof(T));  // a failure stays pending for the closing check
    const T width = std::fmax((hi - lo) / T(kIntervals), tol);
    cudalib::launchKernel<&createInterval<T, kIntervals>>(dim3(1, 1, 1), dim3(kIntervals, 1, 1), lo, hi, kIntervals,
                                                          width, n, d, e, counts, a512, b512, iu);
    // The count is cleared first, so that a refused mapping reads back zero intervals.
    cudalib::checkCudaError(cudaMemset(cnt, 0, sizeof(int)));
    if (range == 'A') launchMapIntervals<T, 'A'>(n, il, iu, lo, hi, counts, a512, b512, aN, bN, cnt);
    if (range == 'I') launchMapIntervals<T, 'I'>(n, il, iu, lo, hi, counts, a512, b512, aN, bN, cnt);
    if (range == 'V') launchMapIntervals<T, 'V'>(n, il, iu, lo, hi, counts, a512, b512, aN, bN, cnt);
    int found = 0;
    cudalib::getVector<int>(1, &found, cnt);
    *m = std::max(0, std::min(n, found));
    const int iterations = bisectionIterations(width, tol);
    for (int offset = 0; offset < *m; offset += kIntervalsPerLaunch)
        cudalib::launchKernel<&convergeEigenvalues<T, kLanes>>(
            dim3(unsigned(std::min(kIntervalsPerLaunch, *m - offset)), 1, 1), dim3(kLanes, 1, 1), n, il, d, e, w, aN,
            bN, tol, iterations, offset);
}

void launchIsplitWritter(int n, int* iblock, int* isplit) {
    if (n < 1) return;
    const cudalib::Map1D map(n);
    cudalib::launchOnMap<&isplitWritter<cudalib::Map1D>>(map, n, iblock, isplit);
}

#define VEXA_INSTANTIATE_BISECTION(T)                                                                           \
    template void bisectionEigenvalues<T>(char, int, int, int, const T*, const T*, T, T, T, T*, int*, int*, T*, \
                                          T*, int*, T*, T*);                                                    \
    template int bisectionIterations<T>(T, T);
VEXA_FOR_EACH_REAL_TYPE(VEXA_INSTANTIATE_BISECTION)
#undef VEXA_INSTANTIATE_BISECTION

}  // namespace vexa

namespace {

cudalib::KernelList bisectionKernels() {
    cudalib::KernelList list;
    auto add = [&list](auto tag) {
        using T = decltype(tag);
        const char* type = cudalib::typeName<T>();
        list.add<&createInterval<T, kIntervals>>("createInterval", {type, "512"},
                                                 kIntervals * (2 * sizeof(T) + sizeof(int)));
        list.add<&mapIntervals<T, 'A'>>("mapIntervals", {type, "65"});
        list.add<&mapIntervals<T, 'I'>>("mapIntervals", {type, "73"});
        list.add<&mapIntervals<T, 'V'>>("mapIntervals", {type, "86"});
        list.add<&convergeEigenvalues<T, kLanes>>("convergeEigenvalues", {type, "32"},
                                                  kLanes * (2 * sizeof(T) + sizeof(int)));
    };
    add(float{});
    add(double{});
    list.add<&isplitWritter<cudalib::Map1D>>("isplitWritter", {"cudalib::Map1D"});
    return list;
}

const cudalib::KernelUnit unit("syev/bisection", bisectionKernels());

}  // namespace
