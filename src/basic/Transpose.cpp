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

// ---- Kernels -----------------------------------------------------------------------

// Block (bx, by) moves the source tile at rows 16 bx, columns 16 by to the destination
// tile at rows 16 by, columns 16 bx. On the device its threads stage the tile in shared
// memory so that both sides are read and written along columns; here the block moves
// the tile directly, reading the source along its columns.
template <class T, bool conjugate>
void Transpose_k(gpusim::Block& b, T* dst, uint64_t ldd, const T* src, uint64_t lds, uint64_t rows, uint64_t cols) {
    const uint64_t row0 = uint64_t(b.blockIdx.x) * kTile, col0 = uint64_t(b.blockIdx.y) * kTile;
    const uint64_t rowEnd = std::min<uint64_t>(rows, row0 + kTile), colEnd = std::min<uint64_t>(cols, col0 + kTile);
    for (uint64_t j = col0; j < colEnd; ++j)
        for (uint64_t i = row0; i < rowEnd; ++i) dst[j + i * ldd] = moved<conjugate>(src[i + j * lds]);
}

// Blocks above the diagonal of the tile grid do nothing; a diagonal block transposes
// its own tile; a block below it swaps its tile with the mirrored one, so every pair is
// exchanged by exactly one block.
template <class T, bool conjugate>
void TransposeInplace_k(gpusim::Block& b, T* A, uint64_t lda, uint64_t n) {
    const unsigned bx = b.blockIdx.x, by = b.blockIdx.y;
    if (by > bx) return;
    const uint64_t row0 = uint64_t(bx) * kTile, col0 = uint64_t(by) * kTile;
    const uint64_t rowEnd = std::min<uint64_t>(n, row0 + kTile), colEnd = std::min<uint64_t>(n, col0 + kTile);
    auto at = [&](uint64_t i, uint64_t j) -> T& { return A[i + j * lda]; };
    if (bx == by) {
        for (uint64_t j = col0; j < colEnd; ++j) {
            at(j, j) = moved<conjugate>(at(j, j));
            for (uint64_t i = j + 1; i < rowEnd; ++i) {
                const T lower = at(i, j);
                at(i, j) = moved<conjugate>(at(j, i));
                at(j, i) = moved<conjugate>(lower);
            }
        }
        return;
    }
    // own element (i, j), i in the tile's rows and j in its columns; mirrored element (j, i)
    for (uint64_t j = col0; j < colEnd; ++j)
        for (uint64_t i = row0; i < rowEnd; ++i) {
            const T own = at(i, j);
            at(i, j) = moved<conjugate>(at(j, i));
            at(j, i) = moved<conjugate>(own);
        }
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
