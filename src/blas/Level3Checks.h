// Pieces of the level-3 argument checks: the check of the triangular routines (trmm,
// trsm), which tests the letters first, then the sizes and leading dimensions, then,
// unless the problem is empty, the pointers (the two differ in the letter set of uplo,
// same members, and in whether a leading dimension must be at least 1); and the leading
// dimension an operand that passed a check is handed to the device BLAS with.
#ifndef VEXA_BLAS_LEVEL3CHECKS_H
#define VEXA_BLAS_LEVEL3CHECKS_H

#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"

#include <algorithm>

namespace vexa {
namespace detail {

// Argument positions: side 1, uplo 2, transa 3, diag 4, m 5, n 6, alpha 7, A 8, lda 9,
// B 10, ldb 11.
inline void checkTriangularArgs(const char* uploSet, bool leadingDimensionAtLeastOne, char& side, char& uplo,
                                char& transa, char& diag, int m, int n, const void* a, int lda, const void* b,
                                int ldb) {
    side = toUpper(side);
    uplo = toUpper(uplo);
    transa = toUpper(transa);
    diag = toUpper(diag);
    if (!isOneOf(side, "LR")) throwArgumentError(-1);
    if (!isOneOf(uplo, uploSet)) throwArgumentError(-2);
    if (!isOneOf(transa, "NTC")) throwArgumentError(-3);
    if (!isOneOf(diag, "UN")) throwArgumentError(-4);
    if (m < 0) throwArgumentError(-5);
    if (n < 0) throwArgumentError(-6);
    const int floor = leadingDimensionAtLeastOne ? 1 : 0;
    const int k = side == 'L' ? m : n;  // order of A
    if (lda < std::max(floor, k)) throwArgumentError(-9);
    if (ldb < std::max(floor, m)) throwArgumentError(-11);
    if (m == 0 || n == 0) return;
    if (a == nullptr) throwArgumentError(-8);
    if (b == nullptr) throwArgumentError(-10);
}

}  // namespace detail

// The checks of gemm, symm, syr2k and trsm accept a leading dimension of 0 for an
// operand without rows, which the device BLAS refuses even though it reads nothing
// there (a gemm or rank-2k update with k = 0 still scales C by beta). Such an operand is
// handed on with leading dimension 1, as the host forms stage it; any other value goes
// on unchanged.
constexpr int deviceLeadingDimension(int ld) { return ld == 0 ? 1 : ld; }

}  // namespace vexa

#endif
