#include "syev/TridiagonalBlocks.h"

#include "runtime/Streams.h"
#include "runtime/Types.h"
#include "syev/SturmCount.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace vexa {

template <class R>
R tridiagonalNorm(int n, const R* d, const R* e) {
    R norm = 0;
    for (int i = 0; i < n; ++i) {
        const R left = i > 0 ? std::fabs(e[i - 1]) : R(0), right = i + 1 < n ? std::fabs(e[i]) : R(0);
        norm = std::fmax(norm, left + std::fabs(d[i]) + right);
    }
    return norm;
}

template <class R>
std::vector<int> tridiagonalSplits(int n, const R* d, const R* e) {
    const R ulp = machineEpsilon<R>();
    std::vector<int> splits;
    for (int j = 1; j < n; ++j) {
        // the rest of row j, |e(j-1)| + |d(j)|, and of row j + 1, |d(j+1)| + |e(j+1)|
        const R upper = std::fabs(d[j - 1]) + (j > 1 ? std::fabs(e[j - 2]) : R(0));
        const R lower = std::fabs(d[j]) + (j + 1 < n ? std::fabs(e[j]) : R(0));
        if (std::fabs(e[j - 1]) <= ulp * std::fmax(upper, lower)) splits.push_back(j);
    }
    splits.push_back(n);
    return splits;
}

template <class R>
BlockOrder orderByBlock(int n, const R* d, const R* e, const std::vector<int>& splits, int m, const R* w, int below) {
    BlockOrder result{std::vector<int>(std::size_t(m)), std::vector<int>(std::size_t(m), 1)};
    std::iota(result.order.begin(), result.order.end(), 0);
    const int blocks = int(splits.size());
    if (blocks == 1 || m == 0) return result;

    // counts(b) := the eigenvalues of block b at or below x; returns their sum
    const R pivmin = sturmPivotMinimum(n, e);
    auto countAt = [&](R x, std::vector<int>& counts) {
        int total = 0, first = 0;
        for (int b = 0; b < blocks; ++b) {
            const int last = splits[std::size_t(b)];
            counts[std::size_t(b)] = sturmCount(last - first, d + first, e + first, x, pivmin);
            total += counts[std::size_t(b)];
            first = last;
        }
        return total;
    };

    // Cuts below the first value and above the last, moved out from a rounding error of
    // the matrix until the counts hold every selected eigenvalue.
    R dmax = 0, emax = 0;
    for (int i = 0; i < n; ++i) dmax = std::fmax(dmax, std::fabs(d[i]));
    for (int i = 0; i + 1 < n; ++i) emax = std::fmax(emax, std::fabs(e[i]));
    const R step0 = std::fmax(machineEpsilon<R>() * (dmax + 2 * emax), std::numeric_limits<R>::min());
    const std::size_t count = splits.size();
    std::vector<int> lower(count), upper(count), at(count);
    R step = step0;
    while (countAt(w[0] - step, lower) > below && std::isfinite(step)) step *= 2;
    step = step0;
    while (countAt(w[m - 1] + step, upper) < below + m && std::isfinite(step)) step *= 2;

    // The values from `start` to a cut go to the blocks in order, each taking as many as
    // it has eigenvalues between the last cut (counts `left`) and this one.
    std::vector<int> owner(std::size_t(m), blocks), left = lower;
    int start = 0;
    auto share = [&](int end, const std::vector<int>& right) {
        int j = start;
        for (int b = 0; b < blocks && j < end; ++b)
            for (int k = right[std::size_t(b)] - left[std::size_t(b)]; k > 0 && j < end; --k)
                owner[std::size_t(j++)] = b + 1;
        // only counts of non-finite data fall short; the rest stay with the last block
    };
    auto between = [](const std::vector<int>& lo, const std::vector<int>& x, const std::vector<int>& hi) {
        for (std::size_t b = 0; b < x.size(); ++b)
            if (x[b] < lo[b] || x[b] > hi[b]) return false;
        return true;
    };
    // A cut midway between two distinct values holds when the counts below it are the
    // indices of the values below it; otherwise the two groups stay joined.
    for (int j = 1; j < m; ++j) {
        if (!(w[j - 1] < w[j])) continue;
        const R cut = w[j - 1] + (w[j] - w[j - 1]) / 2;
        if (countAt(cut, at) != below + j || !between(left, at, upper)) continue;
        share(j, at);
        left = at;
        start = j;
    }
    share(m, upper);

    // block by block, each block's values in their given (ascending) order
    std::stable_sort(result.order.begin(), result.order.end(),
                     [&](int a, int b) { return owner[std::size_t(a)] < owner[std::size_t(b)]; });
    for (int p = 0; p < m; ++p) result.block[std::size_t(p)] = owner[std::size_t(result.order[std::size_t(p)])];
    return result;
}

#define VEXA_INSTANTIATE_TRIDIAGONAL_BLOCKS(R)                                                               \
    template R tridiagonalNorm<R>(int, const R*, const R*);                                                  \
    template std::vector<int> tridiagonalSplits<R>(int, const R*, const R*);                                 \
    template BlockOrder orderByBlock<R>(int, const R*, const R*, const std::vector<int>&, int, const R*, int);
VEXA_FOR_EACH_REAL_TYPE(VEXA_INSTANTIATE_TRIDIAGONAL_BLOCKS)
#undef VEXA_INSTANTIATE_TRIDIAGONAL_BLOCKS

}  // namespace vexa
