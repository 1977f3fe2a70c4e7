// The triangular solve of one piece of the right-hand sides, in blocks: the triangle is
// halved until a diagonal block is small, the host BLAS's triangular solve handles those
// blocks, and every product with an off-diagonal block is a host gemm. The host's solve
// runs at about half its gemm's rate; here nearly all the work is gemm.
#ifndef GPUSIM_CUBLAS_TRIANGULAR_BLOCKS_H
#define GPUSIM_CUBLAS_TRIANGULAR_BLOCKS_H

#include "cublas_host_blas.h"
#include "cublas_tiles.h"

#include <algorithm>

namespace gpusim {
namespace cublas {

// Diagonal blocks at most this order are solved by the host BLAS directly.
constexpr int kSolveBlock = 16;

// A triangular solve X op(A) = alpha B (side 'R') or op(A) X = alpha B (side 'L'), A
// k x k, B rows x cols, over the order [first, first + count) of the triangle.
template <class T>
struct BlockedSolve {
    char side, uplo, ta, diag;  // ta: the host's letter for op
    const T* A;
    int lda, rows, cols;
    T* B;
    int ldb;

    // The unknowns are found first to last: op(A) lower on the left, upper on the right.
    bool forward() const { return ((uplo == 'L') == (ta == 'N')) == (side == 'L'); }
    // Block (i, j) of op(A), as a place in A (its transpose when op is one).
    const T* opBlock(long long i, long long j) const { return ta == 'N' ? at(A, lda, i, j) : at(A, lda, j, i); }
    // The unknowns of order [first, first + count): rows of X for side 'L', columns for 'R'.
    T* part(long long first) const { return side == 'L' ? at(B, ldb, first, 0) : at(B, ldb, 0, first); }

    // B(later) := alpha B(later) - op(A)(later, earlier) X(earlier) (side 'L'), or
    // B(later) := alpha B(later) - X(earlier) op(A)(earlier, later) (side 'R').
    void update(int earlier, int earlierCount, int later, int laterCount, T alpha) const {
        if (side == 'L')
            hostblas::gemm(ta, 'N', laterCount, cols, earlierCount, T(-1), opBlock(later, earlier), lda,
                           part(earlier), ldb, alpha, part(later), ldb);
        else
            hostblas::gemm('N', ta, rows, laterCount, earlierCount, T(-1), part(earlier), ldb,
                           opBlock(earlier, later), lda, alpha, part(later), ldb);
    }

    // Solves for the unknowns [first, first + count), alpha applied to their right-hand side.
    void solve(int first, int count, T alpha) const {
        if (count <= kSolveBlock) {
            const int m = side == 'L' ? count : rows, n = side == 'L' ? cols : count;
            return hostblas::trsm(side, uplo, ta, diag, m, n, alpha, at(A, lda, first, first), lda, part(first),
                                  ldb);
        }
        // Halves cut at a multiple of 16, so that the gemm kernels work on whole panels.
        const int half = std::max(16, count / 2 / 16 * 16);
        const int earlier = forward() ? first : first + half, earlierCount = forward() ? half : count - half;
        const int later = forward() ? first + half : first, laterCount = count - earlierCount;
        solve(earlier, earlierCount, alpha);
        update(earlier, earlierCount, later, laterCount, alpha);
        solve(later, laterCount, T(1));
    }
};

// X op(A) = alpha B or op(A) X = alpha B on a rows x cols piece b of the right-hand sides.
template <class T>
void blockedSolve(char side, char uplo, char ta, char diag, int rows, int cols, T alpha, const T* A, int lda, T* b,
                  int ldb) {
    const BlockedSolve<T> s{side, uplo, ta, diag, A, lda, rows, cols, b, ldb};
    s.solve(0, side == 'L' ? rows : cols, alpha);
}

}  // namespace cublas
}  // namespace gpusim

#endif
