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

// Block (bx, by) reads the source tile at rows 16 bx, columns 16 by and writes it to the
// destination tile at rows 16 by, columns 16 bx; neighbouring threads touch neighbouring
// elements of a column on both sides.
template <class T, bool conjugate>
void Transpose_k(gpusim::Block& b, T* dst, uint64_t ldd, const T* src, uint64_t lds, uint64_t rows, uint64_t cols) {
    Tile<T> tile;
    const uint64_t row0 = uint64_t(b.blockIdx.x) * kTile, col0 = uint64_t(b.blockIdx.y) * kTile;
    b.threads([&](const gpusim::Thread& t) {
        const uint64_t i = row0 + t.threadIdx.x, j = col0 + t.threadIdx.y;
        if (i < rows && j < cols) tile[t.threadIdx.y][t.threadIdx.x] = src[i + j * lds];
    });
    b.threads([&](const gpusim::Thread& t) {
        const uint64_t i = col0 + t.threadIdx.x, j = row0 + t.threadIdx.y;  // in dst
        if (i < cols && j < rows) dst[i + j * ldd] = moved<conjugate>(tile[t.threadIdx.x][t.threadIdx.y]);
    });
}

// Blocks above the diagonal of the tile grid do nothing; a diagonal block transposes
// its own tile; a block below it swaps its tile with the mirrored one, so every pair is
// exchanged by exactly one block.
template <class T, bool conjugate>
void TransposeInplace_k(gpusim::Block& b, T* A, uint64_t lda, uint64_t n) {
    const unsigned bx = b.blockIdx.x, by = b.blockIdx.y;
    if (by > bx) return;
    Tile<T> tile1, tile2;
    const uint64_t row0 = uint64_t(bx) * kTile, col0 = uint64_t(by) * kTile;
    // own element (row0 + tx, col0 + ty) and mirrored element (col0 + tx, row0 + ty)
    auto inOwn = [&](const gpusim::Thread& t) { return row0 + t.threadIdx.x < n && col0 + t.threadIdx.y < n; };
    auto inMirror = [&](const gpusim::Thread& t) { return col0 + t.threadIdx.x < n && row0 + t.threadIdx.y < n; };
    auto own = [&](const gpusim::Thread& t) -> T& {
        return A[(row0 + t.threadIdx.x) + (col0 + t.threadIdx.y) * lda];
    };
    auto mirror = [&](const gpusim::Thread& t) -> T& {
        return A[(col0 + t.threadIdx.x) + (row0 + t.threadIdx.y) * lda];
    };
    if (bx == by) {
        b.threads([&](const gpusim::Thread& t) {
            if (inOwn(t)) tile1[t.threadIdx.y][t.threadIdx.x] = own(t);
        });
        b.threads([&](const gpusim::Thread& t) {
            if (inMirror(t)) mirror(t) = moved<conjugate>(tile1[t.threadIdx.x][t.threadIdx.y]);
        });
        return;
    }
    b.threads([&](const gpusim::Thread& t) {
        if (inOwn(t)) tile1[t.threadIdx.y][t.threadIdx.x] = own(t);
        if (inMirror(t)) tile2[t.threadIdx.y][t.threadIdx.x] = mirror(t);
    });
    b.threads([&](const gpusim::Thread& t) {
        if (inOwn(t)) own(t) = moved<conjugate>(tile2[t.threadIdx.x][t.threadIdx.y]);
        if (inMirror(t)) mirror(t) = moved<conjugate>(tile1[t.threadIdx.x][t.threadIdx.y]);
    });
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
