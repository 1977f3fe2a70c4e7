#include "basic/Transpose.h"

#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"
#include "runtime/Types.h"

#include <algorithm>
#include <cstdint>
#include <limits>

using std::uint64_t;

namespace {

constexpr int kTile = 16;

// A 16 x 16 tile in shared memory, padded to 17 columns so that reading it by columns
// does not hit one memory bank sixteen times.
template <class T>
using Tile = T[kTile][kTile + 1];

template <bool conjugate, class T>
T moved(const T& value) {
    return conjugate ? vexa::conj(value) : value;
}

// Tiles per dimension for a 64-bit size. Sizes past the int range get an extent beyond
// any device's grid limit, so the runtime refuses the launch instead of transposing
// only the part that 32 bits describe.
unsigned tileCount(uint64_t size) {
    if (size <= uint64_t(std::numeric_limits<int>::max()))
        return static_cast<unsigned>(cudalib::ceilDiv(static_cast<int>(size), kTile));
    return std::numeric_limits<unsigned>::max();
}

dim3 tileGrid(uint64_t rows, uint64_t cols) { return dim3(tileCount(rows), tileCount(cols), 1); }

}  // namespace

// Tile staging: a tile is loaded along the columns of its source and stored along the
// columns of its destination, so both sides of a transposition stream whole cache lines
// whatever the leading dimensions (a power-of-two one makes a walk across the columns
// evict its own lines).

// tile[c][r] = src(r, c) for the rows x cols block at src.
template <class T>
void loadTile(Tile<T>& tile, const T* src, uint64_t lds, uint64_t rows, uint64_t cols) {
    for (uint64_t c = 0; c < cols; ++c) {
        const T* column = src + c * lds;
        for (uint64_t r = 0; r < rows; ++r) tile[c][r] = column[r];
    }
}

// dst(c, r) = tile[c][r] for the cols x rows block at dst: the staged block transposed.
template <bool conjugate, class T>
void storeTransposed(T* dst, uint64_t ldd, const Tile<T>& tile, uint64_t rows, uint64_t cols) {
    for (uint64_t r = 0; r < rows; ++r) {
        T* column = dst + r * ldd;
        for (uint64_t c = 0; c < cols; ++c) column[c] = moved<conjugate>(tile[c][r]);
    }
}

// ---- Kernels -----------------------------------------------------------------------

// Block (bx, by) moves the source tile at rows 16 bx, columns 16 by to the destination
// tile at rows 16 by, columns 16 bx, staged in shared memory so that both sides are read
// and written along columns.
template <class T, bool conjugate>
void Transpose_k(gpusim::Block& b, T* dst, uint64_t ldd, const T* src, uint64_t lds, uint64_t rows, uint64_t cols) {
    const uint64_t row0 = uint64_t(b.blockIdx.x) * kTile, col0 = uint64_t(b.blockIdx.y) * kTile;
    const uint64_t height = std::min<uint64_t>(rows - row0, kTile), width = std::min<uint64_t>(cols - col0, kTile);
    Tile<T> tile;
    loadTile(tile, src + row0 + col0 * lds, lds, height, width);
    storeTransposed<conjugate>(dst + col0 + row0 * ldd, ldd, tile, height, width);
}

// Blocks above the diagonal of the tile grid do nothing; a diagonal block transposes
// its own tile; a block below it swaps its tile with the mirrored one, so every pair is
// exchanged by exactly one block. Both tiles are staged before either is written.
template <class T, bool conjugate>
void TransposeInplace_k(gpusim::Block& b, T* A, uint64_t lda, uint64_t n) {
    const unsigned bx = b.blockIdx.x, by = b.blockIdx.y;
    if (by > bx) return;
    const uint64_t row0 = uint64_t(bx) * kTile, col0 = uint64_t(by) * kTile;
    const uint64_t height = std::min<uint64_t>(n - row0, kTile), width = std::min<uint64_t>(n - col0, kTile);
    // own tile: rows row0.., columns col0..; mirrored tile: rows col0.., columns row0..
    T* const own = A + row0 + col0 * lda;
    T* const mirrored = A + col0 + row0 * lda;
    Tile<T> ownTile;
    loadTile(ownTile, own, lda, height, width);
    if (bx == by) {
        storeTransposed<conjugate>(own, lda, ownTile, height, width);
        return;
    }
    Tile<T> mirroredTile;
    loadTile(mirroredTile, mirrored, lda, width, height);
    storeTransposed<conjugate>(mirrored, lda, ownTile, height, width);
    storeTransposed<conjugate>(own, lda, mirroredTile, width, height);
}

// ---- Launchers ---------------------------------------------------------------------

template <class T, bool conjugate>
void Transpose(T* dst, uint64_t ldd, const T* src, uint64_t lds, uint64_t rows, uint64_t cols) {
    if (rows == 0 || cols == 0) return;
    cudalib::launchKernel<&Transpose_k<T, conjugate>>(tileGrid(rows, cols), dim3(kTile, kTile, 1), dst, ldd, src,
                                                       lds, rows, cols);
}

template <class T, bool conjugate>
void TransposeInplace(T* A, uint64_t lda, uint64_t n) {
    if (n == 0) return;
    cudalib::launchKernel<&TransposeInplace_k<T, conjugate>>(tileGrid(n, n), dim3(kTile, kTile, 1), A, lda, n);
}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_TRANSPOSE_INSTANCES(T)                                                                        \
    template void Transpose<T, false>(T*, uint64_t, const T*, uint64_t, uint64_t, uint64_t);               \
    template void Transpose<T, true>(T*, uint64_t, const T*, uint64_t, uint64_t, uint64_t);                \
    template void TransposeInplace<T, false>(T*, uint64_t, uint64_t);                                      \
    template void TransposeInplace<T, true>(T*, uint64_t, uint64_t);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_TRANSPOSE_INSTANCES)
#undef VEXA_TRANSPOSE_INSTANCES

namespace {

cudalib::KernelList transposeKernels() {
    return cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
        using T = decltype(tag);
        const char* type = cudalib::typeName<T>();
        const std::size_t tileBytes = sizeof(Tile<T>);
        list.add<&Transpose_k<T, false>>("Transpose_k", {type, "false"}, tileBytes);
        list.add<&Transpose_k<T, true>>("Transpose_k", {type, "true"}, tileBytes);
        list.add<&TransposeInplace_k<T, false>>("TransposeInplace_k", {type, "false"}, 2 * tileBytes);
        list.add<&TransposeInplace_k<T, true>>("TransposeInplace_k", {type, "true"}, 2 * tileBytes);
    });
}

const cudalib::KernelUnit unit("basic/Transpose", transposeKernels());

}  // namespace
