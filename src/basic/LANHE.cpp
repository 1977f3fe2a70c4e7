#include "basic/LANHE.h"

#include "basic/NormReductions.h"

#include <cmath>

using vexa::RealOf;

// ---- Kernels -----------------------------------------------------------------------

// Column sums of the full matrix Â from its stored triangle, in two passes over the
// same n x S partial slots (S = ceil(n / 256)).
//
// Row-wise map (first pass): block (j, s) reads column j at the rows i of segment s and
// sums the elements stored in place strictly off the diagonal (i < j upper, i > j
// lower); it stores the sum in slot j * S + s.
// Column-wise map (second pass): block (j, s) reads row j at the columns i of segment s
// and sums the mirrored elements, diagonal included (i >= j upper, i <= j lower); it
// adds the sum to slot j * S + s.
template <class Map, class T, class R>
void LANHE_O_k(gpusim::Block& b, std::size_t n, const T* A, std::size_t lda, R* partials, bool upper) {
    constexpr bool firstPass = std::is_same_v<Map, RowWiseMap>;
    R shared[kNormThreads] = {};
    const std::uint64_t j = b.blockIdx.x, segment = b.blockIdx.y, segments = b.gridDim.y;
    b.threads([&](const gpusim::Thread& t) {
        const std::uint64_t i = segment * kNormThreads + gpusim::Block::linear(t);
        R value = R(0);
        if (i < n) {
            if (firstPass) {
                if (upper ? i < j : i > j) value = magnitude(A[i + j * lda]);
            } else if (i == j) {
                value = diagonalMagnitude(A[j + j * lda]);
            } else if (upper ? i > j : i < j) {
                value = magnitude(A[j + i * lda]);
            }
        }
        shared[gpusim::Block::linear(t)] = value;
    });
    const R sum = reduceShared<SumOp>(b, shared);
    R& slot = partials[j * segments + segment];
    slot = firstPass ? sum : slot + sum;
}

// Block (bx, by) reduces over the stored elements (i, j) of its 16 x 16 tile: the
// largest magnitude ('M'), or the sum of squares with each off-diagonal element counted
// for itself and its mirror ('F'); slot by * gx + bx.
template <class Op, bool squares, class T, class R>
void reduceStoredTriangle(gpusim::Block& b, std::size_t n, const T* A, std::size_t lda, R* partials, bool upper) {
    R shared[kNormThreads] = {};
    b.threads([&](const gpusim::Thread& t) {
        const std::uint64_t i = std::uint64_t(TileMap::row(t)), j = std::uint64_t(TileMap::col(t));
        R value = R(0);
        if (i < n && j < n) {
            const T& a = A[i + j * lda];
            if (i == j) {
                const R d = diagonalMagnitude(a);
                value = squares ? d * d : d;
            } else if (upper ? i < j : i > j) {
                value = squares ? R(2) * squaredMagnitude(a) : magnitude(a);
            }
        }
        shared[gpusim::Block::linear(t)] = value;
    });
    const R result = reduceShared<Op>(b, shared);
    partials[std::uint64_t(b.blockIdx.y) * b.gridDim.x + b.blockIdx.x] = result;
}

template <class Map, class T, class R>
void LANHE_M_k(gpusim::Block& b, std::size_t n, const T* A, std::size_t lda, R* partials, bool upper) {
    reduceStoredTriangle<MaxOp, false>(b, n, A, lda, partials, upper);
}

template <class Map, class T, class R>
void LANHE_F_k(gpusim::Block& b, std::size_t n, const T* A, std::size_t lda, R* partials, bool upper) {
    reduceStoredTriangle<SumOp, true>(b, n, A, lda, partials, upper);
}

// ---- Workspace and launcher --------------------------------------------------------

void lanheWorkspaceSize(char norm, char /*uplo*/, std::size_t n, int* lwork) {
    std::uint64_t size = 0;
    switch (norm) {
        case '1': case 'O': case 'I': size = blocksOf(RowWiseMap(n, n)) + n + 1; break;
        case 'M': case 'F': case 'E': size = blocksOf(TileMap(n, n)) + 1; break;
        default: break;
    }
    *lwork = workspaceCount(size);
}

template <class T>
RealOf<T> lanhe(char norm, char uplo, std::size_t n, const T* A, std::size_t lda, RealOf<T>* work) {
    using R = RealOf<T>;
    if (n == 0) return R(0);
    const bool upper = uplo == 'U';
    switch (norm) {
        case '1': case 'O': case 'I': {
            const RowWiseMap firstPass(n, n);
            ColumnWiseMap secondPass(n, n);
            const std::uint64_t B = blocksOf(firstPass), segments = firstPass.grid().y;
            cudalib::launchOnMap<&LANHE_O_k<RowWiseMap, T, R>>(firstPass, n, A, lda, work, upper);
            cudalib::launchOnMap<&LANHE_O_k<ColumnWiseMap, T, R>>(secondPass, n, A, lda, work, upper);
            // the S partials of column j lie together: sum them, then take the largest
            secondPass.setSingleBlock();
            cudalib::launchOnMap<&findSum_k<ColumnWiseMap, R>>(secondPass, work, work + B, std::size_t(segments));
            launchFinalReduction<&findMaxValue_k<OneBlockMap, R>>(work + B, work + B + n, n);
            return readResult(work + B + n);
        }
        case 'M': {
            const TileMap map(n, n);
            const std::uint64_t B = blocksOf(map);
            cudalib::launchOnMap<&LANHE_M_k<TileMap, T, R>>(map, n, A, lda, work, upper);
            launchFinalReduction<&findMaxValue_k<OneBlockMap, R>>(work, work + B, B);
            return readResult(work + B);
        }
        case 'F': case 'E': {
            const TileMap map(n, n);
            const std::uint64_t B = blocksOf(map);
            cudalib::launchOnMap<&LANHE_F_k<TileMap, T, R>>(map, n, A, lda, work, upper);
            launchFinalReduction<&findSum_k<OneBlockMap, R>>(work, work + B, B);
            return std::sqrt(readResult(work + B));
        }
        default: return R(0);
    }
}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_LANHE_INSTANCE(T) \
    template RealOf<T> lanhe<T>(char, char, std::size_t, const T*, std::size_t, RealOf<T>*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_LANHE_INSTANCE)
#undef VEXA_LANHE_INSTANCE

namespace {

cudalib::KernelList lanheKernels() {
    return normUnitKernels([](cudalib::KernelList& list, auto tag) {
        using T = decltype(tag);
        using R = RealOf<T>;
        const char* type = cudalib::typeName<T>();
        const char* real = cudalib::typeName<R>();
        const std::size_t shared = kNormThreads * sizeof(R);
        list.add<&LANHE_O_k<RowWiseMap, T, R>>("LANHE_O_k", {kRowWiseMapName, type, real}, shared);
        list.add<&LANHE_O_k<ColumnWiseMap, T, R>>("LANHE_O_k", {kColumnWiseMapName, type, real}, shared);
        list.add<&LANHE_M_k<TileMap, T, R>>("LANHE_M_k", {kTileMapName, type, real}, shared);
        list.add<&LANHE_F_k<TileMap, T, R>>("LANHE_F_k", {kTileMapName, type, real}, shared);
    });
}

const cudalib::KernelUnit unit("basic/LANHE", lanheKernels());

}  // namespace
