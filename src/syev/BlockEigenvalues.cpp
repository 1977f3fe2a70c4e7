#include "syev/BlockEigenvalues.h"

#include "runtime/Streams.h"
#include "runtime/Types.h"
#include "syev/SturmCount.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vexa {

namespace {

// The eigenvalue with one-based index `index` of the block (d, e) of order nb, from an
// interval (lo, hi] that holds it (count(lo) < index <= count(hi)), bisected to tol.
template <class R>
R bisectIndex(int nb, const R* d, const R* e, R pivmin, int index, R lo, R hi, R tol) {
    for (;;) {
        const R mid = lo + (hi - lo) / 2;
        if (!(hi - lo > tol) || mid <= lo || mid >= hi) return mid;
        if (sturmCount(nb, d, e, mid, pivmin) >= index)
            hi = mid;
        else
            lo = mid;
    }
}

// The values v(first ... last - 1) (ascending, all of one block (d, e) of order nb) found
// again on the block: neighbours within 2 accuracy of each other form a group, whose
// eigenvalues the block's counts at the group's ends, widened by accuracy, index.
template <class R>
void refineBlock(int nb, const R* d, const R* e, R accuracy, std::vector<R>& v) {
    const R ulp = machineEpsilon<R>();
    const R norm = tridiagonalNorm(nb, d, e);
    const R pivmin = sturmPivotMinimum(nb, e);
    const R tol = std::fmax(ulp * norm, 2 * pivmin);
    const std::size_t count = v.size();
    for (std::size_t start = 0; start < count;) {
        std::size_t end = start + 1;
        while (end < count && v[end] - v[end - 1] <= 2 * accuracy) ++end;
        const R lo = v[start] - accuracy, hi = v[end - 1] + accuracy;
        const int below = sturmCount(nb, d, e, lo, pivmin), within = sturmCount(nb, d, e, hi, pivmin) - below;
        // a group takes the lowest eigenvalues of the block between its ends
        if (within >= int(end - start))
            for (std::size_t k = start; k < end; ++k)
                v[k] = bisectIndex(nb, d, e, pivmin, below + int(k - start) + 1, lo, hi, tol);
        start = end;
    }
}

}  // namespace

template <class R>
ScaledBlocks<R> scaleBlocks(int n, const R* d, const R* e, const std::vector<int>& splits) {
    ScaledBlocks<R> scaled{std::vector<R>(d, d + n), std::vector<R>(e, e + std::max(0, n - 1)),
                           std::vector<int>(splits.size(), 0)};
    int first = 0;
    for (std::size_t b = 0; b < splits.size(); ++b) {
        const int last = splits[b];
        const R norm = tridiagonalNorm(last - first, d + first, e + first);
        if (norm > 0 && norm < 1) {
            const int k = -std::ilogb(norm);
            scaled.exponent[b] = k;
            for (int i = first; i < last; ++i) scaled.d[std::size_t(i)] = std::ldexp(d[i], k);
            for (int i = first; i + 1 < last; ++i) scaled.e[std::size_t(i)] = std::ldexp(e[i], k);
        }
        first = last;
    }
    return scaled;
}

template <class R>
void blockEigenvalues(char range, R vl, R vu, const std::vector<int>& splits,
                      const ScaledBlocks<R>& scaled, R accuracy, bool refine, std::vector<R>& w,
                      BlockOrder& byBlock) {
    const int m = int(w.size());
    // positions p (in inverse iteration's order) of each block's values
    std::vector<std::vector<int>> owned(splits.size());
    for (int p = 0; p < m; ++p) owned[std::size_t(byBlock.block[std::size_t(p)] - 1)].push_back(p);
    bool changed = false;
    for (std::size_t b = 0; b < splits.size(); ++b) {
        const std::vector<int>& positions = owned[b];
        const int first = b == 0 ? 0 : splits[b - 1], nb = splits[b] - first;
        if (positions.empty() || (nb > 1 && !refine) || (nb == 1 && positions.size() != 1)) continue;
        // the block's values, in its scaling
        const int k = scaled.exponent[b];
        std::vector<R> values;
        for (int p : positions) values.push_back(std::ldexp(w[std::size_t(byBlock.order[std::size_t(p)])], k));
        if (nb == 1)
            values[0] = scaled.d[std::size_t(first)];
        else
            refineBlock(nb, scaled.d.data() + first, scaled.e.data() + first, std::ldexp(accuracy, k), values);
        for (std::size_t j = 0; j < positions.size(); ++j) {
            const R value = std::ldexp(values[j], -k);
            if (range == 'V' && !(vl < value && value <= vu)) continue;
            R& x = w[std::size_t(byBlock.order[std::size_t(positions[j])])];
            changed |= x != value;
            x = value;
        }
    }
    if (!changed) return;
    // position q of the sorted values takes the value at position from(q)
    std::vector<int> from(std::size_t(m), 0), to(std::size_t(m), 0);
    std::iota(from.begin(), from.end(), 0);
    std::stable_sort(from.begin(), from.end(), [&](int a, int b) { return w[std::size_t(a)] < w[std::size_t(b)]; });
    std::vector<R> sorted(std::size_t(m), R(0));
    for (int q = 0; q < m; ++q) {
        sorted[std::size_t(q)] = w[std::size_t(from[std::size_t(q)])];
        to[std::size_t(from[std::size_t(q)])] = q;
    }
    w.swap(sorted);
    for (int& position : byBlock.order) position = to[std::size_t(position)];
}

#define VEXA_INSTANTIATE_BLOCK_EIGENVALUES(R)                                                                \
    template ScaledBlocks<R> scaleBlocks<R>(int, const R*, const R*, const std::vector<int>&);             \
    template void blockEigenvalues<R>(char, R, R, const std::vector<int>&, const ScaledBlocks<R>&, R, bool, \
                                      std::vector<R>&, BlockOrder&);
VEXA_FOR_EACH_REAL_TYPE(VEXA_INSTANTIATE_BLOCK_EIGENVALUES)
#undef VEXA_INSTANTIATE_BLOCK_EIGENVALUES

}  // namespace vexa
