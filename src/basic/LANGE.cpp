/*
 * Computes matrix norms by reducing in stages on the device. A first kernel gives each block up to
 * 256 elements and stores one partial result per block in the caller's workspace. Max-abs and
 * Frobenius norms then need one final reduction, while the one and infinity norms first add up the
 * partials of each column or row and then take the largest sum. Workspace holds the partials
 * first, then any line sums, then the single result, so the size function and the launcher must
 * agree on this layout.
 */
#include "basic/LANGE.h"

#include "basic/NormReductions.h"

#include <cmath>

using vexa::RealOf;

// ---- Kernels -----------------------------------------------------------------------

// Block (bx, by) reduces value(A(i, j)) over its 16 x 16 tile into slot by * gx + bx.
template <class Op, class Value, class T, class R>
void reduceTile(gpusim::Block& b, std::size_t m, std::size_t n, const T* A, std::size_t lda, R* partials, Value value) {
    // One slot per thread of the block, filled by all threads before the reduction reads it.
    R shared[kNormThreads] = {};
    b.threads([&](const gpusim::Thread& t) {
        const std::uint64_t i = std::uint64_t(TileMap::row(t)), j = std::uint64_t(TileMap::col(t));
        // Tiles at the lower and right edges reach past the matrix; 0 changes neither a sum nor a
        // maximum of magnitudes.
        shared[gpusim::Block::linear(t)] = (i < m && j < n) ? value(A[i + j * lda]) : R(0);
    });
    const R result = reduceShared<Op>(b, shared);
    // Each block owns one slot: in a grid 3 blocks wide, block (1, 1) writes slot 1 * 3 + 1 = 4.
    partials[std::uint64_t(b.blockIdx.y) * b.gridDim.x + b.blockIdx.x] = result;
}

template <class Map, class T, class R>
void LANGE_M_k(gpusim::Block& b, std::size_t m, std::size_t n, const T* A, std::size_t lda, R* partials) {
    reduceTile<MaxOp>(b, m, n, A, lda, partials, [](const T& a) { return magnitude(a); });
}

template <class Map, class T, class R>
void LANGE_F_k(gpusim::Block& b, std::size_t m, std::size_t n, const T* A, std::size_t lda, R* partials) {
    // Only squares are summed here; the root is taken once, on the host, after the final
    // reduction.
    reduceTile<SumOp>(b, m, n, A, lda, partials, [](const T& a) { return squaredMagnitude(a); });
}

// Column-wise map: block (j, s) sums |A(i, j)| over the 256 rows of segment s of column j
// into slot j * S + s. Row-wise map: block (i, s) sums |A(i, j)| over the 256 columns of
// segment s of row i into slot i * S + s.
template <class Map, class T, class R>
void LANGE_OI_k(gpusim::Block& b, std::size_t m, std::size_t n, const T* A, std::size_t lda, R* partials) {
    // The map type fixes the direction at compile time, so one kernel body serves both the column
    // and the row sums.
    constexpr bool alongColumn = std::is_same_v<Map, ColumnWiseMap>;
    R shared[kNormThreads] = {};
    const std::uint64_t line = b.blockIdx.x, segment = b.blockIdx.y, segments = b.gridDim.y;
    b.threads([&](const gpusim::Thread& t) {
        // Position along the line: thread 5 of segment 2 handles k = 2 * 256 + 5 = 517.
        const std::uint64_t k = segment * kNormThreads + gpusim::Block::linear(t);
        const std::uint64_t i = alongColumn ? k : line, j = alongColumn ? line : k;
        shared[gpusim::Block::linear(t)] = (i < m && j < n) ? magnitude(A[i + j * lda]) : R(0);
    });
    const R sum = reduceShared<SumOp>(b, shared);
    partials[line * segments + segment] = sum;
}

// ---- Workspace and launcher --------------------------------------------------------

void langeWorkspaceSize(char norm, std::size_t m, std::size_t n, int* lwork) {
    // Counted in 64 bits, so that a size beyond int is still exact when workspaceCount receives
    // it.
    std::uint64_t size = 0;
    switch (norm) {
        case 'M': case 'F': case 'E': size = blocksOf(TileMap(m, n)) + 1; break;
        // Partials, n column sums and the result: m = 600, n = 10 gives 3 * 10 + 10 + 1 = 41.
        case '1': case 'O': size = blocksOf(ColumnWiseMap(m, n)) + n + 1; break;
        case 'I': size = blocksOf(RowWiseMap(m, n)) + m + 1; break;
        default: break;
    }
    *lwork = workspaceCount(size);
}

namespace {

// Largest column ('1') or row ('I') sum: partial sums per segment, then the sum of
// each line's partials, then the largest line sum.
template <class T, class Map>
RealOf<T> largestLineSum(Map map, std::size_t m, std::size_t n, std::size_t lines, const T* A, std::size_t lda,
                         RealOf<T>* work) {
    using R = RealOf<T>;
    // Both values describe the segmented grid, so they are taken before setSingleBlock changes the
    // map.
    const std::uint64_t B = blocksOf(map), segments = map.grid().y;
    cudalib::launchOnMap<&LANGE_OI_k<Map, T, R>>(map, m, n, A, lda, work);
    map.setSingleBlock();
    // Now one block per line adds that line's partials and writes its sum behind them, from work +
    // B on.
    cudalib::launchOnMap<&findSum_k<Map, R>>(map, work, work + B, std::size_t(segments));
    launchFinalReduction<&findMaxValue_k<OneBlockMap, R>>(work + B, work + B + lines, lines);
    return readResult(work + B + lines);
}

}  // namespace

template <class T>
RealOf<T> lange(char norm, std::size_t m, std::size_t n, const T* A, std::size_t lda, RealOf<T>* work) {
    using R = RealOf<T>;
    // Returns before any launch, so neither A nor work is touched for an empty matrix.
    if (m == 0 || n == 0) return R(0);
    switch (norm) {
        case 'M': {
            const TileMap map(m, n);
            const std::uint64_t B = blocksOf(map);
            cudalib::launchOnMap<&LANGE_M_k<TileMap, T, R>>(map, m, n, A, lda, work);
            // The result goes to slot B, the extra element that langeWorkspaceSize adds after the
            // partials.
            launchFinalReduction<&findMaxValue_k<OneBlockMap, R>>(work, work + B, B);
            return readResult(work + B);
        }
        case 'F': case 'E': {
            const TileMap map(m, n);
            const std::uint64_t B = blocksOf(map);
            cudalib::launchOnMap<&LANGE_F_k<TileMap, T, R>>(map, m, n, A, lda, work);
            launchFinalReduction<&findSum_k<OneBlockMap, R>>(work, work + B, B);
            return std::sqrt(readResult(work + B));
        }
        // The line count is n for column sums and m for row sums, matching the space reserved for
        // them.
        case '1': case 'O': return largestLineSum<T>(ColumnWiseMap(m, n), m, n, n, A, lda, work);
        case 'I': return largestLineSum<T>(RowWiseMap(m, n), m, n, m, A, lda, work);
        default: return R(0);
    }
}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_LANGE_INSTANCE(T) \
    template RealOf<T> lange<T>(char, std::size_t, std::size_t, const T*, std::size_t, RealOf<T>*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_LANGE_INSTANCE)
#undef VEXA_LANGE_INSTANCE

namespace {

cudalib::KernelList langeKernels() {
    return normUnitKernels([](cudalib::KernelList& list, auto tag) {
        using T = decltype(tag);
        using R = RealOf<T>;
        const char* type = cudalib::typeName<T>();
        const char* real = cudalib::typeName<R>();
        // Must match the shared array declared in the kernels: 256 values, so 1024 bytes for float
        // and 2048 for double.
        const std::size_t shared = kNormThreads * sizeof(R);
        list.add<&LANGE_M_k<TileMap, T, R>>("LANGE_M_k", {kTileMapName, type, real}, shared);
        list.add<&LANGE_F_k<TileMap, T, R>>("LANGE_F_k", {kTileMapName, type, real}, shared);
        // Registered once per map, because each map gives a separate instance of the kernel; the
        // map name in the arguments tells them apart.
        list.add<&LANGE_OI_k<ColumnWiseMap, T, R>>("LANGE_OI_k", {kColumnWiseMapName, type, real}, shared);
        list.add<&LANGE_OI_k<RowWiseMap, T, R>>("LANGE_OI_k", {kRowWiseMapName, type, real}, shared);
    });
}

const cudalib::KernelUnit unit("basic/LANGE", langeKernels());

}  // namespace
