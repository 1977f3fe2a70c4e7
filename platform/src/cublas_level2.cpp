// Level-2 routines of the simulated device BLAS: matrix-vector products, rank-1 and
// rank-2 updates, triangular product and banded triangular solve. Arguments are tested
// in the reference BLAS's order: letters, sizes and increments first, then (for a
// non-empty operation) leading dimensions, then the device pointers. The products and
// updates spread over the device's threads (cublas_level2_tiles.h); the triangular
// product and solve run on the stream's thread.
#include "cublas_host_blas.h"
#include "cublas_level2_tiles.h"
#include "cublas_routine.h"

#include <algorithm>
#include <vector>

namespace gpusim {
namespace cublas {
namespace {

// The host's complex gemv 'N' kernel reads a few elements past the end of x (past the end
// of a device allocation: onto its guard page), so it gets a copy of x with room after it.
template <class T>
const T* gemvOperand(char hostLetter, int n, const T* x, int inc, std::vector<T>& storage) {
    // Real types and transposed products need no slack. The returned pointer may refer to storage,
    // so the caller must keep storage alive and unchanged while using it.
    if (!isComplex<T> || hostLetter != 'N') return contiguous(n, x, inc, storage);
    // Counted in elements, not bytes: a vector of 100 elements gets a buffer of 116.
    constexpr std::size_t kSlack = 16;
    // A separate buffer is needed here: xs may point into the vector it was gathered in, and the
    // assign below would overwrite that if it were storage.
    std::vector<T> gathered;
    const T* xs = contiguous(n, x, inc, gathered);
    // Filling with zeros gives the slack defined values, so reads past element n find initialized
    // memory.
    storage.assign(static_cast<std::size_t>(n) + kSlack, T(0));
    std::copy(xs, xs + n, storage.begin());
    return storage.data();
}

// y := alpha op(A) x + beta y, A m x n
template <class T>
void gemv(const char* routine, char trans, int m, int n, T alpha, const T* A, int lda, const T* x, int incx, T beta,
          T* y, int incy) {
    if (!begin<T>(routine)) return;
    // Lower-case letters are accepted; the tests below and the choice of lengths rely on the
    // upper-case form.
    trans = upper(trans);
    // These tests come before the empty return, so a bad letter or a zero increment is an error
    // even when m or n is 0.
    if (!isOneOf(trans, "NTC") || m < 0 || n < 0 || incx == 0 || incy == 0) return invalidValue();
    // An empty matrix leaves y as it is, without applying beta: with 'T', m = 0 and n = 5, the
    // five elements of y keep their values. lda is not looked at either.
    if (m == 0 || n == 0) return;
    if (lda < std::max(1, m)) return invalidValue();
    // op(A) decides which dimension belongs to which vector. For a 3 x 2 matrix, 'N' takes 2
    // elements of x and gives 3 of y; 'T' and 'C' take 3 and give 2.
    const int lenX = trans == 'N' ? n : m, lenY = trans == 'N' ? m : n;
    // The extent of A is m x n for every letter, since transposition changes how A is read and not
    // how it is stored.
    if (!onDevice({matrixExtent(A, m, n, lda), vectorExtent(x, lenX, incx), vectorExtent(y, lenY, incy)})) return;
    // Chosen per element type, after the lengths have been worked out from the caller's letter.
    const char hostLetter = hostTrans<T>(trans);
    enqueue([=] {
        // With alpha = 0 the product drops out, so A and x are not read and only y is scaled.
        if (alpha == T(0)) return scaleVector(lenY, beta, y, incy);
        // Clearing y first keeps a NaN or infinity left in it from reaching the result through a
        // product with beta = 0.
        if (beta == T(0)) zeroVector(lenY, y, incy);
        std::vector<T> xGathered;
        // tiledGemv expects x with stride 1, so incx ends here, while y keeps its increment.
        // xGathered must outlive the call because the operand may point into it.
        tiledGemv(hostLetter, m, n, alpha, A, lda, gemvOperand(hostLetter, lenX, x, incx, xGathered), beta, y, incy);
    });
}

// y := alpha A x + beta y, A Hermitian (symmetric for real types) n x n from its uplo triangle
template <class T>
void hemv(const char* routine, char uplo, int n, T alpha, const T* A, int lda, const T* x, int incx, T beta, T* y,
          int incy) {
    if (!begin<T>(routine)) return;
    uplo = upper(uplo);
    // There is no transposition letter to test: A equals its own conjugate transpose, and uplo
    // only says which triangle is stored.
    if (!isOneOf(uplo, "UL") || n < 0 || incx == 0 || incy == 0) return invalidValue();
    if (n == 0) return;
    if (lda < std::max(1, n)) return invalidValue();
    // The full n x n extent must lie on the device, although only one triangle takes part in the
    // product.
    if (!onDevice({matrixExtent(A, n, n, lda), vectorExtent(x, n, incx), vectorExtent(y, n, incy)})) return;
    enqueue([=] {
        // As in gemv, alpha = 0 leaves only the scaling of y, and A and x are not read.
        if (alpha == T(0)) return scaleVector(n, beta, y, incy);
        if (beta == T(0)) zeroVector(n, y, incy);
        // The parts' products without transposition read past the end of their piece of x.
        std::vector<T> xGathered;
        // The letter is fixed at 'N' because tiledHemv multiplies its panels untransposed as well
        // as transposed. Complex operands therefore get the padded copy even when the call is too
        // small to be split.
        tiledHemv(uplo, n, alpha, A, lda, gemvOperand('N', n, x, incx, xGathered), beta, y, incy);
    });
}

// A := alpha x y^T + A, or alpha x y^H + A when conjugate; A m x n
template <class T>
void ger(const char* routine, bool conjugate, int m, int n, T alpha, const T* x, int incx, const T* y, int incy, T* A,
         int lda) {
    if (!begin<T>(routine)) return;
    // No letters here, only sizes and increments. Negative increments pass, and only 0 is refused.
    if (m < 0 || n < 0 || incx == 0 || incy == 0) return invalidValue();
    if (m == 0 || n == 0) return;
    // m is at least 1 at this point, as the empty case has returned; a call with m = 0 and lda = 0
    // is thus accepted.
    if (lda < std::max(1, m)) return invalidValue();
    if (!onDevice({vectorExtent(x, m, incx), vectorExtent(y, n, incy), matrixExtent(A, m, n, lda)})) return;
    // Placed after all the tests, so a zero alpha does not hide a bad lda or a pointer that is not
    // on the device.
    if (alpha == T(0)) return;  // A unchanged; x and y not read
    // The vectors are not gathered: tiledGer cuts them with vectorPart, which handles either sign
    // of the increment. For 10 elements at increment -2, the part with elements 0 to 3 starts at
    // offset (10 - 0 - 4) * 2 = 12, its lowest address.
    enqueue([=] { tiledGer(conjugate, m, n, alpha, x, incx, y, incy, A, lda); });
}

// A := alpha x y^H + conj(alpha) y x^H + A on the uplo triangle (symmetric for real types)
template <class T>
void her2(const char* routine, char uplo, int n, T alpha, const T* x, int incx, const T* y, int incy, T* A, int lda) {
    if (!begin<T>(routine)) return;
    uplo = upper(uplo);
    if (!isOneOf(uplo, "UL") || n < 0 || incx == 0 || incy == 0) return invalidValue();
    if (n == 0) return;
    if (lda < std::max(1, n)) return invalidValue();
    // As in hemv, A is tested as a full square although only the uplo triangle is updated.
    if (!onDevice({vectorExtent(x, n, incx), vectorExtent(y, n, incy), matrixExtent(A, n, n, lda)})) return;
    // Nothing is queued in this case, but bad arguments have already been reported above.
    if (alpha == T(0)) return;  // A unchanged; x and y not read
    enqueue([=] {
        std::vector<T> xGathered, yGathered;
        // tiledHer2 indexes x and y directly with stride 1, so both are gathered first, each into
        // its own buffer. The buffers live until it returns, which is after all its parts have
        // finished.
        tiledHer2(uplo, n, alpha, contiguous(n, x, incx, xGathered), contiguous(n, y, incy, yGathered), A, lda);
    });
}

// x := op(A) x, A triangular n x n
template <class T>
void trmv(const char* routine, char uplo, char trans, char diag, int n, const T* A, int lda, T* x, int incx) {
    if (!begin<T>(routine)) return;
    uplo = upper(uplo);
    trans = upper(trans);
    diag = upper(diag);
    // The letter U is valid in two places with different meanings: upper triangle for uplo, unit
    // diagonal for diag. With a unit diagonal the stored diagonal is taken as ones and not read.
    if (!isOneOf(uplo, "UL") || !isOneOf(trans, "NTC") || !isOneOf(diag, "UN") || n < 0 || incx == 0)
        return invalidValue();
    if (n == 0) return;
    if (lda < std::max(1, n)) return invalidValue();
    // x is both operand and result, so there is one vector to test.
    if (!onDevice({matrixExtent(A, n, n, lda), vectorExtent(x, n, incx)})) return;
    const char hostLetter = hostTrans<T>(trans);
    // The product overwrites its own input, so the order in which elements are computed matters.
    // One host call keeps that order, and it takes incx as given, with no gathering.
    enqueue([=] { hostblas::trmv(uplo, hostLetter, diag, n, A, lda, x, incx); });
}

// x := op(A)^-1 x, A triangular n x n with k off-diagonals, stored as a band of k + 1 rows
template <class T>
void tbsv(const char* routine, char uplo, char trans, char diag, int n, int k, const T* A, int lda, T* x, int incx) {
    if (!begin<T>(routine)) return;
    uplo = upper(uplo);
    trans = upper(trans);
    diag = upper(diag);
    // k may be 0, which leaves just the diagonal. It is not compared with n, so a band wider than
    // the matrix is accepted.
    if (!isOneOf(uplo, "UL") || !isOneOf(trans, "NTC") || !isOneOf(diag, "UN") || n < 0 || k < 0 || incx == 0)
        return invalidValue();
    if (n == 0) return;
    // lda counts the rows of the band, not of the matrix: for n = 100 and k = 2, an lda of 3 is
    // enough.
    if (lda < k + 1) return invalidValue();
    // The array tested is the band as stored, k + 1 rows by n columns, so 3 x 100 in that example
    // and not 100 x 100.
    if (!onDevice({matrixExtent(A, k + 1, n, lda), vectorExtent(x, n, incx)})) return;
    const char hostLetter = hostTrans<T>(trans);
    // Each unknown depends on ones solved before it, and x is overwritten as the solve goes on, so
    // this too is a single host call.
    enqueue([=] { hostblas::tbsv(uplo, hostLetter, diag, n, k, A, lda, x, incx); });
}

}  // namespace
}  // namespace cublas
}  // namespace gpusim

using namespace gpusim::cublas;

extern "C" {

// As in level 1, the interface functions only convert: elements() for pointers, scalar() for alpha
// and beta, which must agree on one T.
void cublasSgemv(char trans, int m, int n, float alpha, const float* A, int lda, const float* x, int incx, float beta,
                 float* y, int incy) {
    gemv("cublasSgemv", trans, m, n, scalar(alpha), elements(A), lda, elements(x), incx, scalar(beta), elements(y),
         incy);
}
void cublasDgemv(char trans, int m, int n, double alpha, const double* A, int lda, const double* x, int incx,
                 double beta, double* y, int incy) {
    gemv("cublasDgemv", trans, m, n, scalar(alpha), elements(A), lda, elements(x), incx, scalar(beta), elements(y),
         incy);
}
void cublasCgemv(char trans, int m, int n, cuComplex alpha, const cuComplex* A, int lda, const cuComplex* x, int incx,
                 cuComplex beta, cuComplex* y, int incy) {
    gemv("cublasCgemv", trans, m, n, scalar(alpha), elements(A), lda, elements(x), incx, scalar(beta), elements(y),
         incy);
}
void cublasZgemv(char trans, int m, int n, cuDoubleComplex alpha, const cuDoubleComplex* A, int lda,
                 const cuDoubleComplex* x, int incx, cuDoubleComplex beta, cuDoubleComplex* y, int incy) {
    gemv("cublasZgemv", trans, m, n, scalar(alpha), elements(A), lda, elements(x), incx, scalar(beta), elements(y),
         incy);
}

// The real symmetric product shares hemv with the Hermitian one, since conjugating a real number
// changes nothing.
void cublasSsymv(char uplo, int n, float alpha, const float* A, int lda, const float* x, int incx, float beta, float* y,
                 int incy) {
    hemv("cublasSsymv", uplo, n, scalar(alpha), elements(A), lda, elements(x), incx, scalar(beta), elements(y), incy);
}
void cublasDsymv(char uplo, int n, double alpha, const double* A, int lda, const double* x, int incx, double beta,
                 double* y, int incy) {
    hemv("cublasDsymv", uplo, n, scalar(alpha), elements(A), lda, elements(x), incx, scalar(beta), elements(y), incy);
}
// For complex elements the triangle not stored is taken as the conjugate of the stored one, so
// this is not a complex symmetric product.
void cublasChemv(char uplo, int n, cuComplex alpha, const cuComplex* A, int lda, const cuComplex* x, int incx,
                 cuComplex beta, cuComplex* y, int incy) {
    hemv("cublasChemv", uplo, n, scalar(alpha), elements(A), lda, elements(x), incx, scalar(beta), elements(y), incy);
}
void cublasZhemv(char uplo, int n, cuDoubleComplex alpha, const cuDoubleComplex* A, int lda, const cuDoubleComplex* x,
                 int incx, cuDoubleComplex beta, cuDoubleComplex* y, int incy) {
    hemv("cublasZhemv", uplo, n, scalar(alpha), elements(A), lda, elements(x), incx, scalar(beta), elements(y), incy);
}

// The real update passes false, as conjugating y would make no difference.
void cublasSger(int m, int n, float alpha, const float* x, int incx, const float* y, int incy, float* A, int lda) {
    ger("cublasSger", false, m, n, scalar(alpha), elements(x), incx, elements(y), incy, elements(A), lda);
}
void cublasDger(int m, int n, double alpha, const double* x, int incx, const double* y, int incy, double* A, int lda) {
    ger("cublasDger", false, m, n, scalar(alpha), elements(x), incx, elements(y), incy, elements(A), lda);
}
// y is used unconjugated: with alpha = 1 and x = y = (i), A gains -1.
void cublasCgeru(int m, int n, cuComplex alpha, const cuComplex* x, int incx, const cuComplex* y, int incy,
                 cuComplex* A, int lda) {
    ger("cublasCgeru", false, m, n, scalar(alpha), elements(x), incx, elements(y), incy, elements(A), lda);
}
// y is conjugated: with alpha = 1 and x = y = (i), A gains 1 where cublasCgeru adds -1.
void cublasCgerc(int m, int n, cuComplex alpha, const cuComplex* x, int incx, const cuComplex* y, int incy,
                 cuComplex* A, int lda) {
    ger("cublasCgerc", true, m, n, scalar(alpha), elements(x), incx, elements(y), incy, elements(A), lda);
}
void cublasZgeru(int m, int n, cuDoubleComplex alpha, const cuDoubleComplex* x, int incx, const cuDoubleComplex* y,
                 int incy, cuDoubleComplex* A, int lda) {
    ger("cublasZgeru", false, m, n, scalar(alpha), elements(x), incx, elements(y), incy, elements(A), lda);
}
void cublasZgerc(int m, int n, cuDoubleComplex alpha, const cuDoubleComplex* x, int incx, const cuDoubleComplex* y,
                 int incy, cuDoubleComplex* A, int lda) {
    ger("cublasZgerc", true, m, n, scalar(alpha), elements(x), incx, elements(y), incy, elements(A), lda);
}

// Shares her2 with the complex types; for real ones conj(alpha) is alpha, and the update is alpha
// (x y^T + y x^T).
void cublasSsyr2(char uplo, int n, float alpha, const float* x, int incx, const float* y, int incy, float* A, int lda) {
    her2("cublasSsyr2", uplo, n, scalar(alpha), elements(x), incx, elements(y), incy, elements(A), lda);
}
void cublasDsyr2(char uplo, int n, double alpha, const double* x, int incx, const double* y, int incy, double* A,
                 int lda) {
    her2("cublasDsyr2", uplo, n, scalar(alpha), elements(x), incx, elements(y), incy, elements(A), lda);
}
// alpha may be complex: the second term uses its conjugate, which keeps the updated matrix
// Hermitian.
void cublasCher2(char uplo, int n, cuComplex alpha, const cuComplex* x, int incx, const cuComplex* y, int incy,
                 cuComplex* A, int lda) {
    her2("cublasCher2", uplo, n, scalar(alpha), elements(x), incx, elements(y), incy, elements(A), lda);
}
void cublasZher2(char uplo, int n, cuDoubleComplex alpha, const cuDoubleComplex* x, int incx, const cuDoubleComplex* y,
                 int incy, cuDoubleComplex* A, int lda) {
    her2("cublasZher2", uplo, n, scalar(alpha), elements(x), incx, elements(y), incy, elements(A), lda);
}

// x is overwritten with the product; a caller who still needs the old vector must copy it first.
void cublasStrmv(char uplo, char trans, char diag, int n, const float* A, int lda, float* x, int incx) {
    trmv("cublasStrmv", uplo, trans, diag, n, elements(A), lda, elements(x), incx);
}
void cublasDtrmv(char uplo, char trans, char diag, int n, const double* A, int lda, double* x, int incx) {
    trmv("cublasDtrmv", uplo, trans, diag, n, elements(A), lda, elements(x), incx);
}
void cublasCtrmv(char uplo, char trans, char diag, int n, const cuComplex* A, int lda, cuComplex* x, int incx) {
    trmv("cublasCtrmv", uplo, trans, diag, n, elements(A), lda, elements(x), incx);
}
void cublasZtrmv(char uplo, char trans, char diag, int n, const cuDoubleComplex* A, int lda, cuDoubleComplex* x,
                 int incx) {
    trmv("cublasZtrmv", uplo, trans, diag, n, elements(A), lda, elements(x), incx);
}

// x holds the right-hand side on entry and the solution once the queued work has run. n and k are
// neighbouring ints, so swapping them would compile without complaint.
void cublasStbsv(char uplo, char trans, char diag, int n, int k, const float* A, int lda, float* x, int incx) {
    tbsv("cublasStbsv", uplo, trans, diag, n, k, elements(A), lda, elements(x), incx);
}
void cublasDtbsv(char uplo, char trans, char diag, int n, int k, const double* A, int lda, double* x, int incx) {
    tbsv("cublasDtbsv", uplo, trans, diag, n, k, elements(A), lda, elements(x), incx);
}
void cublasCtbsv(char uplo, char trans, char diag, int n, int k, const cuComplex* A, int lda, cuComplex* x, int incx) {
    tbsv("cublasCtbsv", uplo, trans, diag, n, k, elements(A), lda, elements(x), incx);
}
void cublasZtbsv(char uplo, char trans, char diag, int n, int k, const cuDoubleComplex* A, int lda, cuDoubleComplex* x,
                 int incx) {
    tbsv("cublasZtbsv", uplo, trans, diag, n, k, elements(A), lda, elements(x), incx);
}

}  // extern "C"
