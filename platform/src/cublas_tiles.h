// The device BLAS's level-3 work spread over the device's threads: each call is cut into
// independent tiles of its output, and each tile is one single-threaded call of the host
// BLAS on a worker. Small calls run whole on the stream's own thread.
#ifndef GPUSIM_CUBLAS_TILES_H
#define GPUSIM_CUBLAS_TILES_H

#include "WorkCost.h"
#include "WorkerPool.h"
#include "cublas_host_blas.h"
#include "cublas_routine.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>

namespace gpusim {
namespace cublas {

// Tiles per thread: enough for threads that join late (or leave for another stream's
// work) to even out, few enough that each tile packs its operands once for much work.
constexpr int kTilesPerThread = 4;
// Least rows and columns of a tile of a general product.
constexpr int kMinTileRows = 128, kMinTileCols = 64;

// The conjugate of a (a itself for real types).
template <class T>
T conjugate(T a) {
    if constexpr (isComplex<T>)
        return std::conj(a);
    else
        return a;
}

// The time of `multiplyAdds` multiply-adds of type T on one thread.
template <class T>
double level3Seconds(double multiplyAdds) {
    return flopSeconds<RealOf<T>>(multiplyAdds * (isComplex<T> ? 8.0 : 2.0));
}

// Threads worth waking for `multiplyAdds` multiply-adds of type T.
template <class T>
unsigned level3Threads(double multiplyAdds) {
    return threadsFor(level3Seconds<T>(multiplyAdds));
}

// [0, n) cut into `parts` ranges of nearly equal length.
struct Cuts {
    int n, parts;
    int at(long long i) const { return static_cast<int>(static_cast<long long>(n) * i / parts); }
};

// Runs tile(i) for i in [0, tiles) over `threads` of the device's threads.
template <class F>
void runTiles(long long tiles, unsigned threads, F&& tile) {
    const std::function<void(long long)> body = std::forward<F>(tile);
    runOnDevice(0, tiles, 1, threads - 1, body);
}

// Element (i, j) of a column-major matrix, offsets in 64 bits.
template <class T>
T* at(T* a, int ld, long long i, long long j) {
    return a + i + j * static_cast<std::int64_t>(ld);
}
// Row i of op(A) and column j of op(B), op given by its letter, as places in A and B.
template <class T>
const T* opRow(char letter, const T* a, int ld, long long i) {
    return letter == 'N' ? at(a, ld, i, 0) : at(a, ld, 0, i);
}
template <class T>
const T* opColumn(char letter, const T* b, int ld, long long j) {
    return letter == 'N' ? at(b, ld, 0, j) : at(b, ld, j, 0);
}

// Rows and columns of a grid of tiles over a general product's result.
struct TileGrid {
    int rows, cols;
};

// The grid over an m x n result for `threads` threads, tiles of at least kMinTileRows x
// kMinTileCols, at most kTilesPerThread of them per thread. Tiles of equal work run in
// waves of `threads`, so the grid is chosen by, in turn: the least time per tile's share
// of the work (waves / tiles; a count that is a multiple of the threads keeps every
// thread busy in the last wave), the most tiles (threads that join late even out), and
// the least perimeter of a tile (each tile packs k (rows + cols) elements of A and B).
inline TileGrid gemmGrid(int m, int n, unsigned threads) {
    const long long wanted = static_cast<long long>(std::max(1u, threads)) * kTilesPerThread;
    const int maxRows = static_cast<int>(std::min<long long>(std::max(1, m / kMinTileRows), wanted));
    const int maxCols = static_cast<int>(std::min<long long>(std::max(1, n / kMinTileCols), wanted));
    const long long perThreads = std::max(1u, threads);
    TileGrid best{1, 1};
    long long bestTiles = 1, bestWaves = 1;
    double bestPerimeter = double(m) + n;
    for (int rows = 1; rows <= maxRows; ++rows)
        for (int cols = 1; cols <= maxCols && static_cast<long long>(rows) * cols <= wanted; ++cols) {
            const long long tiles = static_cast<long long>(rows) * cols;
            const long long waves = (tiles + perThreads - 1) / perThreads;
            const double perimeter = double(m) / rows + double(n) / cols;
            // waves / tiles against bestWaves / bestTiles, in integers
            const long long lhs = waves * bestTiles, rhs = bestWaves * tiles;
            if (lhs < rhs || (lhs == rhs && (tiles > bestTiles || (tiles == bestTiles && perimeter < bestPerimeter)))) {
                best = {rows, cols};
                bestTiles = tiles;
                bestWaves = waves;
                bestPerimeter = perimeter;
            }
        }
    return best;
}

// C := alpha op(A) op(B) + beta C over the tiles of gemmGrid, each one host BLAS call.
template <class T>
void tiledGemm(char ta, char tb, int m, int n, int k, T alpha, const T* A, int lda, const T* B, int ldb, T beta, T* C,
               int ldc) {
    const unsigned threads = level3Threads<T>(double(m) * n * k);
    const TileGrid grid = threads == 1 ? TileGrid{1, 1} : gemmGrid(m, n, threads);
    const int rows = grid.rows, cols = grid.cols;
    if (rows * cols == 1) return hostblas::gemm(ta, tb, m, n, k, alpha, A, lda, B, ldb, beta, C, ldc);
    const Cuts r{m, rows}, c{n, cols};
    runTiles(static_cast<long long>(rows) * cols, threads, [&](long long t) {
        const long long i = t % rows, j = t / rows;
        hostblas::gemm(ta, tb, r.at(i + 1) - r.at(i), c.at(j + 1) - c.at(j), k, alpha, opRow(ta, A, lda, r.at(i)),
                       lda, opColumn(tb, B, ldb, c.at(j)), ldb, beta, at(C, ldc, r.at(i), c.at(j)), ldc);
    });
}

// Calls of a routine on an m x n operand whose rows (side 'R') or columns (side 'L') are
// independent: part(first, count) does rows/columns [first, first + count).
template <class T, class F>
void splitFreeDimension(char side, int m, int n, double multiplyAdds, F&& part) {
    const int free = side == 'L' ? n : m;
    const unsigned threads = level3Threads<T>(multiplyAdds);
    const int parts = std::min(static_cast<int>(threads) * kTilesPerThread,
                                std::max(1, free / (side == 'L' ? kMinTileCols : kMinTileRows)));
    if (threads == 1 || parts == 1) return part(0, free);
    const Cuts cuts{free, parts};
    runTiles(parts, threads, [&](long long p) { part(cuts.at(p), cuts.at(p + 1) - cuts.at(p)); });
}

// The uplo triangle of an n x n result cut into a grid of square tiles: diag(first,
// count) computes a diagonal tile, offDiagonal(rowFirst, rowCount, colFirst, colCount)
// a tile of the triangle off it.
template <class T, class D, class O>
void triangleTiles(char uplo, int n, double multiplyAdds, D&& diag, O&& offDiagonal) {
    const unsigned threads = level3Threads<T>(multiplyAdds);
    // p (p + 1) / 2 tiles, about kTilesPerThread per thread.
    int p = 1;
    while (p * (p + 1) / 2 < static_cast<int>(threads) * kTilesPerThread && n / (p + 1) >= kMinTileCols) ++p;
    if (threads == 1 || p == 1) return diag(0, n);
    const Cuts cuts{n, p};
    runTiles(p * (p + 1) / 2, threads, [&](long long t) {
        // Tile t in the order (0,0), (1,0), (1,1), (2,0), ...: block row bi, block column bj <= bi
        // of the lower triangle (transposed for the upper).
        long long bi = 0;
        while ((bi + 1) * (bi + 2) / 2 <= t) ++bi;
        const long long bj = t - bi * (bi + 1) / 2;
        const int i0 = cuts.at(bi), i1 = cuts.at(bi + 1), j0 = cuts.at(bj), j1 = cuts.at(bj + 1);
        if (bi == bj)
            diag(i0, i1 - i0);
        else if (uplo == 'L')
            offDiagonal(i0, i1 - i0, j0, j1 - j0);
        else
            offDiagonal(j0, j1 - j0, i0, i1 - i0);
    });
}

}  // namespace cublas
}  // namespace gpusim

#endif
