// The device BLAS's level-2 work spread over the device's threads. These routines read
// their matrix once and do little with each element, so their speed is the rate at
// which the cores stream memory: each call is cut into as many parts as the matrix is
// worth threads, every part one single-threaded call of the host BLAS. A part writes
// either a block of the output of its own, or its partial sums, which are added up in
// part order at the end. The cuts depend only
// on the sizes and the device's threads, so a result is the same from call to call for
// a fixed number of threads. Small calls run whole on the stream's own thread.
#ifndef GPUSIM_CUBLAS_LEVEL2_TILES_H
#define GPUSIM_CUBLAS_LEVEL2_TILES_H

#include "cublas_tiles.h"

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace gpusim {
namespace cublas {

// Least length of a part of a cut dimension.
constexpr int kMinLevel2Part = 32;
// Rows of a panel taken at a time by the symmetric product, so that the second pass
// over them (the transposed product) finds them in cache. Sized for the last-level
// cache rather than the core's own: for a wide panel a smaller chunk leaves column runs
// of a few dozen elements, each on a page of its own, which the cores fetch slowly (on 8
// cores dsymv 'U' of order 4000 ran slower split than on one thread).
constexpr std::size_t kPanelChunkBytes = std::size_t(1) << 20;

// Parts worth making of a level-2 call that streams `bytes` bytes of its matrix.
inline int level2PartsForBytes(double bytes) {
    return static_cast<int>(threadsFor(level2Seconds(bytes)));
}
// The same for `elements` elements of type T.
template <class T>
int level2Parts(double elements) {
    return level2PartsForBytes(elements * sizeof(T));
}

// Elements [first, first + count) of the vector of `length` elements x, inc apart, as a
// BLAS vector argument (the lowest of them first, whatever the sign of inc).
template <class T>
T* vectorPart(T* x, int length, int inc, int first, int count) {
    return inc > 0 ? x + static_cast<std::int64_t>(first) * inc
                   : x + static_cast<std::int64_t>(length - first - count) * -static_cast<std::int64_t>(inc);
}

// Tiles of the columns of a plain ('N') product with n columns cut for `parts` threads:
// each of at least kMinLevel2Part columns, several per thread, so that a thread that
// joins late still finds work.
inline int columnTiles(int n, int parts) { return std::min(parts * kTilesPerThread, n / kMinLevel2Part); }

// Runs part(p) for each of `parts` parts, over as many of the device's threads.
template <class F>
void runParts(int parts, F&& part) {
    if (parts == 1) return part(0LL);
    runTiles(parts, static_cast<unsigned>(parts), std::forward<F>(part));
}

// y := beta y + the sum of the `parts` partial vectors of length n held one after the
// other in partial, added in part order. beta = 0 leaves y unread.
template <class T>
void addPartials(int n, int parts, const std::vector<T>& partial, T beta, T* y, int incy) {
    for (int i = 0; i < n; ++i) {
        T sum = partial[static_cast<std::size_t>(i)];
        for (int p = 1; p < parts; ++p) sum += partial[static_cast<std::size_t>(p) * n + i];
        T& yi = *vectorPart(y, n, incy, i, 1);
        yi = beta == T(0) ? sum : beta * yi + sum;
    }
}

// The letter of the conjugate transpose for T ('T' for real types).
template <class T>
constexpr char conjTrans() {
    return isComplex<T> ? 'C' : 'T';
}

// y := alpha op(A) x + beta y, A m x n, op given by the host BLAS's letter; x contiguous
// (for a complex 'N' with room after its end, which the host BLAS reads). The matrix is
// preferably cut into blocks of whole columns, which lie in memory as long runs: for 'N'
// each tile sums its columns into a vector of its own (several tiles per thread, so that
// a thread that joins late still finds work); for 'T'/'C' each part computes a block of
// y. Cuts into blocks of rows, short runs a column apart, serve when there are too few
// columns.
template <class T>
void tiledGemv(char letter, int m, int n, T alpha, const T* A, int lda, const T* x, T beta, T* y, int incy) {
    const int parts = level2Parts<T>(double(m) * n);
    const bool plain = letter == 'N';
    const int lenY = plain ? m : n, lenX = plain ? n : m;
    if (parts > 1 && plain && n >= parts * kMinLevel2Part) {
        const int tiles = columnTiles(n, parts);
        const Cuts cuts{n, tiles};
        std::vector<T> partial(static_cast<std::size_t>(tiles) * m);
        runTiles(tiles, static_cast<unsigned>(parts), [&](long long p) {
            const int first = cuts.at(p), count = cuts.at(p + 1) - first;
            hostblas::gemv('N', m, count, alpha, at(A, lda, 0, first), lda, x + first, 1, T(0),
                           partial.data() + p * m, 1);
        });
        return addPartials(m, tiles, partial, beta, y, incy);
    }
    if (parts > 1 && lenY >= parts * kMinLevel2Part) {
        // Each part computes a block of y: rows of A for 'N', columns for 'T'/'C'.
        const Cuts cuts{lenY, parts};
        return runParts(parts, [&](long long p) {
            const int first = cuts.at(p), count = cuts.at(p + 1) - first;
            T* yPart = vectorPart(y, lenY, incy, first, count);
            if (plain)
                hostblas::gemv('N', count, n, alpha, at(A, lda, first, 0), lda, x, 1, beta, yPart, incy);
            else
                hostblas::gemv(letter, m, count, alpha, at(A, lda, 0, first), lda, x, 1, beta, yPart, incy);
        });
    }
    if (parts > 1 && !plain && lenX >= parts * kMinLevel2Part) {
        // y is short: each part sums over a block of rows of A into a vector of its own.
        const Cuts cuts{m, parts};
        std::vector<T> partial(static_cast<std::size_t>(parts) * n);
        runParts(parts, [&](long long p) {
            const int first = cuts.at(p), count = cuts.at(p + 1) - first;
            hostblas::gemv(letter, count, n, alpha, at(A, lda, first, 0), lda, x + first, 1, T(0),
                           partial.data() + p * n, 1);
        });
        return addPartials(n, parts, partial, beta, y, incy);
    }
    hostblas::gemv(letter, m, n, alpha, A, lda, x, 1, beta, y, incy);
}

// Cuts of the columns of the uplo triangle of an n x n matrix into `parts` blocks of
// about equal area (the lower triangle's columns shorten to the right, the upper's
// lengthen).
inline std::vector<int> triangleColumnCuts(char uplo, int n, int parts) {
    std::vector<int> cuts(static_cast<std::size_t>(parts) + 1);
    for (int p = 0; p <= parts; ++p) {
        const double share = double(p) / parts;
        const double c = uplo == 'L' ? n * (1 - std::sqrt(1 - share)) : n * std::sqrt(share);
        cuts[static_cast<std::size_t>(p)] = std::clamp(static_cast<int>(std::lround(c)), 0, n);
    }
    cuts.back() = n;
    return cuts;
}

// y := alpha A x + beta y, A Hermitian (symmetric for real types) n x n from its uplo
// triangle; x contiguous with room after its end. Each part takes a block of columns
// of the triangle: the diagonal block, and the panel beside it (below for 'L', above
// for 'U'), which adds P x to one part of y and P^H x to another; the parts' sums are
// added at the end.
template <class T>
void tiledHemv(char uplo, int n, T alpha, const T* A, int lda, const T* x, T beta, T* y, int incy) {
    const int parts = level2Parts<T>(double(n) * n / 2);
    if (parts < 2 || n < parts * kMinLevel2Part) return hostblas::hemv(uplo, n, alpha, A, lda, x, 1, beta, y, incy);
    const std::vector<int> cuts = triangleColumnCuts(uplo, n, parts);
    // One element of room after the last part's sums: the host BLAS's complex hemv reads
    // one element past y's last.
    std::vector<T> partial(static_cast<std::size_t>(parts) * n + 1);
    runParts(parts, [&](long long p) {
        const int c0 = cuts[p], c1 = cuts[p + 1], width = c1 - c0;
        if (width == 0) return;
        T* w = partial.data() + p * n;
        hostblas::hemv(uplo, width, alpha, at(A, lda, c0, c0), lda, x + c0, 1, T(0), w + c0, 1);
        // Panel rows [r0, r1): below the diagonal block for 'L', above it for 'U'.
        const int r0 = uplo == 'L' ? c1 : 0, r1 = uplo == 'L' ? n : c0;
        const int chunk = static_cast<int>(std::max<std::size_t>(kMinLevel2Part, kPanelChunkBytes / (sizeof(T) * width)));
        for (int r = r0; r < r1; r += chunk) {
            const int rows = std::min(chunk, r1 - r);
            // w(r:r+rows) += alpha P x(c0:c1);  w(c0:c1) += alpha P^H x(r:r+rows)
            hostblas::gemv('N', rows, width, alpha, at(A, lda, r, c0), lda, x + c0, 1, T(1), w + r, 1);
            hostblas::gemv(conjTrans<T>(), rows, width, alpha, at(A, lda, r, c0), lda, x + r, 1, T(1), w + c0, 1);
        }
    });
    addPartials(n, parts, partial, beta, y, incy);
}

// A := alpha x y^T + A (conjugate: alpha x y^H + A), A m x n: each part updates a block
// of columns (or, for few columns, of rows) of A.
template <class T>
void tiledGer(bool conjugate, int m, int n, T alpha, const T* x, int incx, const T* y, int incy, T* A, int lda) {
    const auto ger = [conjugate](int rows, int cols, T a, const T* u, int incu, const T* v, int incv, T* M, int ld) {
        if (conjugate)
            hostblas::gerc(rows, cols, a, u, incu, v, incv, M, ld);
        else
            hostblas::geru(rows, cols, a, u, incu, v, incv, M, ld);
    };
    const int parts = level2Parts<T>(double(m) * n);
    if (parts > 1 && n >= parts * kMinLevel2Part) {
        const Cuts cuts{n, parts};
        return runParts(parts, [&](long long p) {
            const int first = cuts.at(p), count = cuts.at(p + 1) - first;
            ger(m, count, alpha, x, incx, vectorPart(y, n, incy, first, count), incy, at(A, lda, 0, first), lda);
        });
    }
    if (parts > 1 && m >= parts * kMinLevel2Part) {
        const Cuts cuts{m, parts};
        return runParts(parts, [&](long long p) {
            const int first = cuts.at(p), count = cuts.at(p + 1) - first;
            ger(count, n, alpha, vectorPart(x, m, incx, first, count), incx, y, incy, at(A, lda, first, 0), lda);
        });
    }
    ger(m, n, alpha, x, incx, y, incy, A, lda);
}

// A := alpha x y^H + conj(alpha) y x^H + A on the uplo triangle (symmetric for real
// types); x and y contiguous. Each part takes a block of columns of the triangle: the
// diagonal block by the host's rank-2 update, the panel beside it in one pass as the
// product [x y] [conj(alpha) y, alpha x]^H of inner dimension 2.
template <class T>
void tiledHer2(char uplo, int n, T alpha, const T* x, const T* y, T* A, int lda) {
    const int parts = level2Parts<T>(double(n) * n / 2);
    if (parts < 2 || n < parts * kMinLevel2Part) return hostblas::her2(uplo, n, alpha, x, 1, y, 1, A, lda);
    // U = [x y] and V = [conj(alpha) y, alpha x], n x 2 each.
    std::vector<T> U(2 * static_cast<std::size_t>(n)), V(2 * static_cast<std::size_t>(n));
    const T conjAlpha = conjugate(alpha);
    for (int i = 0; i < n; ++i) {
        U[i] = x[i];
        U[n + i] = y[i];
        V[i] = conjAlpha * y[i];
        V[n + i] = alpha * x[i];
    }
    const std::vector<int> cuts = triangleColumnCuts(uplo, n, parts);
    runParts(parts, [&](long long p) {
        const int c0 = cuts[p], c1 = cuts[p + 1], width = c1 - c0;
        if (width == 0) return;
        hostblas::her2(uplo, width, alpha, x + c0, 1, y + c0, 1, at(A, lda, c0, c0), lda);
        // A(r0:r1, c0:c1) += U(r0:r1, :) V(c0:c1, :)^H
        const int r0 = uplo == 'L' ? c1 : 0, r1 = uplo == 'L' ? n : c0;
        if (r1 > r0)
            hostblas::gemm('N', conjTrans<T>(), r1 - r0, width, 2, T(1), U.data() + r0, n, V.data() + c0, n, T(1),
                           at(A, lda, r0, c0), lda);
    });
}

}  // namespace cublas
}  // namespace gpusim

#endif
