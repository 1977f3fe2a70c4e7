// Level-3 routines of the simulated device BLAS: general, symmetric and Hermitian
// products, rank-k and rank-2k updates, triangular product and solve. Arguments are
// tested in the reference BLAS's order: letters and sizes first, then (for a non-empty
// operation) leading dimensions, then the device pointers.
#include "cublas_host_blas.h"
#include "cublas_routine.h"
#include "cublas_tiles.h"
#include "cublas_triangular_blocks.h"

#include <algorithm>

namespace gpusim {
namespace cublas {
namespace {

// Transposition letters of the rank updates: real types take N, T and C; the complex
// symmetric forms N and T; the Hermitian forms N and C.
template <class T>
const char* rankUpdateLetters(bool hermitian) {
    if (!isComplex<T>) return "NTC";
    return hermitian ? "NC" : "NT";
}

// The start-up, precision, letter and size checks of the rank updates (letters made
// upper case in place); false when the routine stops there: a failure is recorded, or
// there is nothing to do.
template <class T>
bool rankUpdateProceeds(const char* routine, bool hermitian, char& uplo, char& trans, int n, int k) {
    if (!begin<T>(routine)) return false;
    uplo = upper(uplo);
    trans = upper(trans);
    if (!isOneOf(uplo, "UL") || !isOneOf(trans, rankUpdateLetters<T>(hermitian)) || n < 0 || k < 0) {
        invalidValue();
        return false;
    }
    return n > 0;
}

// The factors of a rank update's tile: with trans 'N' the update is a sum of X Y^T (or
// X Y^H), rows of X and Y taken from the tile's rows and columns; otherwise of X^T Y (or
// X^H Y), columns of X and Y taken from them.
template <class T>
struct RankUpdateFactors {
    char trans;      // the update's letter, for the host BLAS
    char transpose;  // T, or C for the Hermitian forms (T again for real types)

    const T* rows(const T* x, int ld, int first) const { return opRow(trans, x, ld, first); }
    // C := alpha X_i Y_j^T + beta C over the rows i.. and columns j.. of the result
    void product(int rows, int cols, int k, T alpha, const T* x, int ldx, int i, const T* y, int ldy, int j, T beta,
                 T* c, int ldc) const {
        const char first = trans == 'N' ? 'N' : trans, second = trans == 'N' ? transpose : 'N';
        hostblas::gemm(first, second, rows, cols, k, alpha, opRow(trans, x, ldx, i), ldx, opRow(trans, y, ldy, j),
                       ldy, beta, c, ldc);
    }
};

// C := alpha op(A) op(B) + beta C, C m x n, op(A) m x k, op(B) k x n
template <class T>
void gemm(const char* routine, char transa, char transb, int m, int n, int k, T alpha, const T* A, int lda, const T* B,
          int ldb, T beta, T* C, int ldc) {
    if (!begin<T>(routine)) return;
    transa = upper(transa);
    transb = upper(transb);
    if (!isOneOf(transa, "NTC") || !isOneOf(transb, "NTC") || m < 0 || n < 0 || k < 0) return invalidValue();
    if (m == 0 || n == 0) return;
    const int rowsA = transa == 'N' ? m : k, colsA = transa == 'N' ? k : m;
    const int rowsB = transb == 'N' ? k : n, colsB = transb == 'N' ? n : k;
    if (lda < std::max(1, rowsA) || ldb < std::max(1, rowsB) || ldc < std::max(1, m)) return invalidValue();
    if (!onDevice({matrixExtent(A, rowsA, colsA, lda), matrixExtent(B, rowsB, colsB, ldb), matrixExtent(C, m, n, ldc)}))
        return;
    const char ta = hostTrans<T>(transa), tb = hostTrans<T>(transb);
    // The host gemm writes C without reading it when beta = 0.
    enqueueShort(level3Seconds<T>(double(m) * n * k), [=] {
        if (alpha == T(0)) return scaleMatrix(m, n, beta, C, ldc);
        tiledGemm(ta, tb, m, n, k, alpha, A, lda, B, ldb, beta, C, ldc);
    });
}

// C := alpha A B + beta C (side 'L') or alpha B A + beta C (side 'R'), A symmetric, or
// Hermitian when hermitian, taken from its uplo triangle; C m x n
template <class T>
void symm(const char* routine, bool hermitian, char side, char uplo, int m, int n, T alpha, const T* A, int lda,
          const T* B, int ldb, T beta, T* C, int ldc) {
    if (!begin<T>(routine)) return;
    side = upper(side);
    uplo = upper(uplo);
    if (!isOneOf(side, "LR") || !isOneOf(uplo, "UL") || m < 0 || n < 0) return invalidValue();
    if (m == 0 || n == 0) return;
    const int orderA = side == 'L' ? m : n;
    if (lda < std::max(1, orderA) || ldb < std::max(1, m) || ldc < std::max(1, m)) return invalidValue();
    if (!onDevice({matrixExtent(A, orderA, orderA, lda), matrixExtent(B, m, n, ldb), matrixExtent(C, m, n, ldc)}))
        return;
    enqueue([=] {
        if (alpha == T(0)) return scaleMatrix(m, n, beta, C, ldc);
        splitFreeDimension<T>(side, m, n, double(m) * n * orderA, [&](int first, int count) {
            const int rows = side == 'L' ? m : count, cols = side == 'L' ? count : n;
            const long long i = side == 'L' ? 0 : first, j = side == 'L' ? first : 0;
            T* c = at(C, ldc, i, j);
            if (beta == T(0)) zeroMatrix(rows, cols, c, ldc);
            if (hermitian)
                hostblas::hemm(side, uplo, rows, cols, alpha, A, lda, at(B, ldb, i, j), ldb, beta, c, ldc);
            else
                hostblas::symm(side, uplo, rows, cols, alpha, A, lda, at(B, ldb, i, j), ldb, beta, c, ldc);
        });
    });
}

// uplo triangle of C := alpha A op(A) + beta C (trans 'N') or alpha op(A) A + beta C,
// op the transpose, or the conjugate transpose when hermitian; C n x n. S is the type of
// alpha and beta: T, or the real type for the Hermitian forms.
template <bool hermitian, class T, class S>
void rankK(const char* routine, char uplo, char trans, int n, int k, S alpha, const T* A, int lda, S beta, T* C,
           int ldc) {
    if (!rankUpdateProceeds<T>(routine, hermitian, uplo, trans, n, k)) return;
    const int rowsA = trans == 'N' ? n : k, colsA = trans == 'N' ? k : n;
    if (lda < std::max(1, rowsA) || ldc < std::max(1, n)) return invalidValue();
    if (!onDevice({matrixExtent(A, rowsA, colsA, lda), matrixExtent(C, n, n, ldc)})) return;
    const char hostLetter = hostTrans<T>(trans);
    enqueue([=] {
        if (alpha == S(0)) return scaleTriangle(uplo, hermitian, n, beta, C, ldc);
        const RankUpdateFactors<T> op{hostLetter, hostTrans<T>(hermitian ? 'C' : 'T')};
        triangleTiles<T>(
            uplo, n, 0.5 * n * double(n) * k,
            [&](int first, int count) {
                T* c = at(C, ldc, first, first);
                if (beta == S(0)) zeroTriangle(uplo, count, c, ldc);
                if constexpr (hermitian)
                    hostblas::herk(uplo, hostLetter, count, k, alpha, op.rows(A, lda, first), lda, beta, c, ldc);
                else
                    hostblas::syrk(uplo, hostLetter, count, k, alpha, op.rows(A, lda, first), lda, beta, c, ldc);
            },
            [&](int i, int rows, int j, int cols) {
                T* c = at(C, ldc, i, j);
                if (beta == S(0)) zeroMatrix(rows, cols, c, ldc);
                op.product(rows, cols, k, T(alpha), A, lda, i, A, lda, j, T(beta), c, ldc);
            });
    });
}

// uplo triangle of C := alpha A op(B) + alpha' B op(A) + beta C (trans 'N'), or with op
// on the left otherwise; alpha' is alpha, or conj(alpha) when hermitian (then beta is
// real); C n x n.
template <bool hermitian, class T, class S>
void rank2K(const char* routine, char uplo, char trans, int n, int k, T alpha, const T* A, int lda, const T* B, int ldb,
            S beta, T* C, int ldc) {
    if (!rankUpdateProceeds<T>(routine, hermitian, uplo, trans, n, k)) return;
    const int rowsA = trans == 'N' ? n : k, colsA = trans == 'N' ? k : n;
    if (lda < std::max(1, rowsA) || ldb < std::max(1, rowsA) || ldc < std::max(1, n)) return invalidValue();
    if (!onDevice({matrixExtent(A, rowsA, colsA, lda), matrixExtent(B, rowsA, colsA, ldb), matrixExtent(C, n, n, ldc)}))
        return;
    const char hostLetter = hostTrans<T>(trans);
    enqueue([=] {
        if (alpha == T(0)) return scaleTriangle(uplo, hermitian, n, beta, C, ldc);
        const RankUpdateFactors<T> op{hostLetter, hostTrans<T>(hermitian ? 'C' : 'T')};
        const T otherAlpha = hermitian ? conjugate(alpha) : alpha;
        triangleTiles<T>(
            uplo, n, n * double(n) * k,
            [&](int first, int count) {
                T* c = at(C, ldc, first, first);
                if (beta == S(0)) zeroTriangle(uplo, count, c, ldc);
                if constexpr (hermitian)
                    hostblas::her2k(uplo, hostLetter, count, k, alpha, op.rows(A, lda, first), lda,
                                    op.rows(B, ldb, first), ldb, beta, c, ldc);
                else
                    hostblas::syr2k(uplo, hostLetter, count, k, alpha, op.rows(A, lda, first), lda,
                                    op.rows(B, ldb, first), ldb, beta, c, ldc);
            },
            [&](int i, int rows, int j, int cols) {
                T* c = at(C, ldc, i, j);
                if (beta == S(0)) zeroMatrix(rows, cols, c, ldc);
                op.product(rows, cols, k, alpha, A, lda, i, B, ldb, j, T(beta), c, ldc);
                op.product(rows, cols, k, otherAlpha, B, ldb, i, A, lda, j, T(1), c, ldc);
            });
    });
}

// B := alpha op(A) B (side 'L') or alpha B op(A) (side 'R'), or with op(A)^-1 when solve;
// A triangular, B m x n
template <class T>
void triangular(const char* routine, bool solve, char side, char uplo, char transa, char diag, int m, int n, T alpha,
                const T* A, int lda, T* B, int ldb) {
    if (!begin<T>(routine)) return;
    side = upper(side);
    uplo = upper(uplo);
    transa = upper(transa);
    diag = upper(diag);
    if (!isOneOf(side, "LR") || !isOneOf(uplo, "UL") || !isOneOf(transa, "NTC") || !isOneOf(diag, "UN") || m < 0 ||
        n < 0)
        return invalidValue();
    if (m == 0 || n == 0) return;
    const int orderA = side == 'L' ? m : n;
    if (lda < std::max(1, orderA) || ldb < std::max(1, m)) return invalidValue();
    if (!onDevice({matrixExtent(A, orderA, orderA, lda), matrixExtent(B, m, n, ldb)})) return;
    const char ta = hostTrans<T>(transa);
    enqueue([=] {
        if (alpha == T(0)) return zeroMatrix(m, n, B, ldb);  // A not read
        splitFreeDimension<T>(side, m, n, 0.5 * m * double(n) * orderA, [&](int first, int count) {
            const int rows = side == 'L' ? m : count, cols = side == 'L' ? count : n;
            T* b = side == 'L' ? at(B, ldb, 0, first) : at(B, ldb, first, 0);
            if (solve)
                blockedSolve(side, uplo, ta, diag, rows, cols, alpha, A, lda, b, ldb);
            else
                hostblas::trmm(side, uplo, ta, diag, rows, cols, alpha, A, lda, b, ldb);
        });
    });
}

}  // namespace
}  // namespace cublas
}  // namespace gpusim

using namespace gpusim::cublas;

extern "C" {

void cublasSgemm(char transa, char transb, int m, int n, int k, float alpha, const float* A, int lda, const float* B,
                 int ldb, float beta, float* C, int ldc) {
    gemm("cublasSgemm", transa, transb, m, n, k, scalar(alpha), elements(A), lda, elements(B), ldb, scalar(beta),
         elements(C), ldc);
}
void cublasDgemm(char transa, char transb, int m, int n, int k, double alpha, const double* A, int lda, const double* B,
                 int ldb, double beta, double* C, int ldc) {
    gemm("cublasDgemm", transa, transb, m, n, k, scalar(alpha), elements(A), lda, elements(B), ldb, scalar(beta),
         elements(C), ldc);
}
void cublasCgemm(char transa, char transb, int m, int n, int k, cuComplex alpha, const cuComplex* A, int lda,
                 const cuComplex* B, int ldb, cuComplex beta, cuComplex* C, int ldc) {
    gemm("cublasCgemm", transa, transb, m, n, k, scalar(alpha), elements(A), lda, elements(B), ldb, scalar(beta),
         elements(C), ldc);
}
void cublasZgemm(char transa, char transb, int m, int n, int k, cuDoubleComplex alpha, const cuDoubleComplex* A,
                 int lda, const cuDoubleComplex* B, int ldb, cuDoubleComplex beta, cuDoubleComplex* C, int ldc) {
    gemm("cublasZgemm", transa, transb, m, n, k, scalar(alpha), elements(A), lda, elements(B), ldb, scalar(beta),
         elements(C), ldc);
}

// The symmetric and Hermitian products take the same arguments and are told apart by the
// hermitian flag.
#define GPUSIM_SYMM_ENTRY(P, T, routine, hermitian)                                                                 \
    void cublas##P##routine(char side, char uplo, int m, int n, T alpha, const T* A, int lda, const T* B, int ldb,  \
                            T beta, T* C, int ldc) {                                                                \
        symm("cublas" #P #routine, hermitian, side, uplo, m, n, scalar(alpha), elements(A), lda, elements(B), ldb,  \
             scalar(beta), elements(C), ldc);                                                                       \
    }
// cublasSsymm, cublasDsymm, cublasCsymm, cublasZsymm, cublasChemm, cublasZhemm
GPUSIM_SYMM_ENTRY(S, float, symm, false)
GPUSIM_SYMM_ENTRY(D, double, symm, false)
GPUSIM_SYMM_ENTRY(C, cuComplex, symm, false)
GPUSIM_SYMM_ENTRY(Z, cuDoubleComplex, symm, false)
GPUSIM_SYMM_ENTRY(C, cuComplex, hemm, true)
GPUSIM_SYMM_ENTRY(Z, cuDoubleComplex, hemm, true)
#undef GPUSIM_SYMM_ENTRY

void cublasSsyrk(char uplo, char trans, int n, int k, float alpha, const float* A, int lda, float beta, float* C,
                 int ldc) {
    rankK<false>("cublasSsyrk", uplo, trans, n, k, scalar(alpha), elements(A), lda, scalar(beta), elements(C), ldc);
}
void cublasDsyrk(char uplo, char trans, int n, int k, double alpha, const double* A, int lda, double beta, double* C,
                 int ldc) {
    rankK<false>("cublasDsyrk", uplo, trans, n, k, scalar(alpha), elements(A), lda, scalar(beta), elements(C), ldc);
}
void cublasCsyrk(char uplo, char trans, int n, int k, cuComplex alpha, const cuComplex* A, int lda, cuComplex beta,
                 cuComplex* C, int ldc) {
    rankK<false>("cublasCsyrk", uplo, trans, n, k, scalar(alpha), elements(A), lda, scalar(beta), elements(C), ldc);
}
void cublasZsyrk(char uplo, char trans, int n, int k, cuDoubleComplex alpha, const cuDoubleComplex* A, int lda,
                 cuDoubleComplex beta, cuDoubleComplex* C, int ldc) {
    rankK<false>("cublasZsyrk", uplo, trans, n, k, scalar(alpha), elements(A), lda, scalar(beta), elements(C), ldc);
}
void cublasCherk(char uplo, char trans, int n, int k, float alpha, const cuComplex* A, int lda, float beta,
                 cuComplex* C, int ldc) {
    rankK<true>("cublasCherk", uplo, trans, n, k, alpha, elements(A), lda, beta, elements(C), ldc);
}
void cublasZherk(char uplo, char trans, int n, int k, double alpha, const cuDoubleComplex* A, int lda, double beta,
                 cuDoubleComplex* C, int ldc) {
    rankK<true>("cublasZherk", uplo, trans, n, k, alpha, elements(A), lda, beta, elements(C), ldc);
}

void cublasSsyr2k(char uplo, char trans, int n, int k, float alpha, const float* A, int lda, const float* B, int ldb,
                  float beta, float* C, int ldc) {
    rank2K<false>("cublasSsyr2k", uplo, trans, n, k, scalar(alpha), elements(A), lda, elements(B), ldb, scalar(beta),
                  elements(C), ldc);
}
void cublasDsyr2k(char uplo, char trans, int n, int k, double alpha, const double* A, int lda, const double* B, int ldb,
                  double beta, double* C, int ldc) {
    rank2K<false>("cublasDsyr2k", uplo, trans, n, k, scalar(alpha), elements(A), lda, elements(B), ldb, scalar(beta),
                  elements(C), ldc);
}
void cublasCsyr2k(char uplo, char trans, int n, int k, cuComplex alpha, const cuComplex* A, int lda, const cuComplex* B,
                  int ldb, cuComplex beta, cuComplex* C, int ldc) {
    rank2K<false>("cublasCsyr2k", uplo, trans, n, k, scalar(alpha), elements(A), lda, elements(B), ldb, scalar(beta),
                  elements(C), ldc);
}
void cublasZsyr2k(char uplo, char trans, int n, int k, cuDoubleComplex alpha, const cuDoubleComplex* A, int lda,
                  const cuDoubleComplex* B, int ldb, cuDoubleComplex beta, cuDoubleComplex* C, int ldc) {
    rank2K<false>("cublasZsyr2k", uplo, trans, n, k, scalar(alpha), elements(A), lda, elements(B), ldb, scalar(beta),
                  elements(C), ldc);
}
void cublasCher2k(char uplo, char trans, int n, int k, cuComplex alpha, const cuComplex* A, int lda, const cuComplex* B,
                  int ldb, float beta, cuComplex* C, int ldc) {
    rank2K<true>("cublasCher2k", uplo, trans, n, k, scalar(alpha), elements(A), lda, elements(B), ldb, beta,
                 elements(C), ldc);
}
void cublasZher2k(char uplo, char trans, int n, int k, cuDoubleComplex alpha, const cuDoubleComplex* A, int lda,
                  const cuDoubleComplex* B, int ldb, double beta, cuDoubleComplex* C, int ldc) {
    rank2K<true>("cublasZher2k", uplo, trans, n, k, scalar(alpha), elements(A), lda, elements(B), ldb, beta,
                 elements(C), ldc);
}

// The triangular product and solve of one element type: the same arguments, told apart
// by the solve flag.
#define GPUSIM_TRIANGULAR_ENTRY(P, T, routine, solve)                                                               \
    void cublas##P##routine(char side, char uplo, char transa, char diag, int m, int n, T alpha, const T* A,        \
                            int lda, T* B, int ldb) {                                                               \
        triangular("cublas" #P #routine, solve, side, uplo, transa, diag, m, n, scalar(alpha), elements(A), lda,    \
                   elements(B), ldb);                                                                               \
    }
#define GPUSIM_TRIANGULAR_ENTRIES(P, T)        \
    GPUSIM_TRIANGULAR_ENTRY(P, T, trmm, false) \
    GPUSIM_TRIANGULAR_ENTRY(P, T, trsm, true)
// cublasStrmm, cublasStrsm, cublasDtrmm, cublasDtrsm, cublasCtrmm, cublasCtrsm, cublasZtrmm, cublasZtrsm
GPUSIM_TRIANGULAR_ENTRIES(S, float)
GPUSIM_TRIANGULAR_ENTRIES(D, double)
GPUSIM_TRIANGULAR_ENTRIES(C, cuComplex)
GPUSIM_TRIANGULAR_ENTRIES(Z, cuDoubleComplex)
#undef GPUSIM_TRIANGULAR_ENTRIES
#undef GPUSIM_TRIANGULAR_ENTRY

}  // extern "C"
