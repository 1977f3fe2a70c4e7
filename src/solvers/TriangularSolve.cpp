/*
 * Solves a triangular system in place: arguments are checked and their letters upper-cased, a
 * non-unit diagonal is scanned for exact zeros, and only then does trsm overwrite B, so a call
 * refused by either test leaves B as it was.
 */
#include "solvers/TriangularSolve.h"

#include "blas/Trsm.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "solvers/ZeroDiagonalCheck.h"

#include <algorithm>

namespace vexa {

void checkTrtrs(char& uplo, char& trans, char& diag, int n, int nrhs, const void* A, int lda, const void* B,
                int ldb) {
    for (char* letter : {&uplo, &trans, &diag})
        *letter = toUpper(*letter);
    if (!isOneOf(uplo, "UL")) throwArgumentError(-1);
    if (!isOneOf(trans, "NTC")) throwArgumentError(-2);
    if (!isOneOf(diag, "UN")) throwArgumentError(-3);
    if (n < 0) throwArgumentError(-4);
    if (nrhs < 0) throwArgumentError(-5);
    if (lda < std::max(1, n)) throwArgumentError(-7);
    if (ldb < std::max(1, n)) throwArgumentError(-9);
    // The pointers are tested after this return, so null A and B pass for n = 0, but not for nrhs
    // = 0 with n > 0.
    if (n == 0) return;
    if (A == nullptr) throwArgumentError(-6);
    if (B == nullptr) throwArgumentError(-8);
}

template <class T>
void trtrs(char uplo, char trans, char diag, int n, int nrhs, const T* A, int lda, T* B, int ldb) {
    checkTrtrs(uplo, trans, diag, n, nrhs, A, lda, B, ldb);
    if (n == 0) return;
    // With diag 'U' the stored diagonal is not examined, since the solve takes it as ones.
    if (diag == 'N') checkNonzeroDiagonal<T>(n, A, lda);
    // B = op(A)^-1 * B
    trsm<T>('L', uplo, trans, diag, n, nrhs, T(1), A, lda, B, ldb);
}

#define VEXA_INSTANTIATE(T) template void trtrs<T>(char, char, char, int, int, const T*, int, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE)
#undef VEXA_INSTANTIATE

}  // namespace vexa
