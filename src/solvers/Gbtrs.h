// Solve of A X = B (trans 'N') or A^T X = B (trans 'T') with the band LU factors and
// pivots of gbtrf, on the device: row interchanges and eliminations with L by level-1
// and level-2 device BLAS calls on all right-hand sides at once, then one banded
// triangular solve with U per right-hand side. Only the pivots are read on the host.
#ifndef VEXA_SOLVERS_GBTRS_H
#define VEXA_SOLVERS_GBTRS_H

namespace vexa {

// Upper-cases trans in place and raises the argument error (status 7) of the first
// failing test: trans not in "NT" -1, n < 0 -2, kl < 0 -3, ku < 0 -4, nrhs < 0 -5,
// ldab < 2 kl + ku + 1 -7, ldb < n -10; then, unless n or nrhs is 0, ab null -6, ipiv
// null -8, b null -9.
void gbtrsCheckArgs(char& trans, int n, int kl, int ku, int nrhs, const void* ab, int ldab, const int* ipiv,
                    const void* b, int ldb);

// Overwrites the n x nrhs device matrix B with the solution. A pivot outside 1..n is
// the argument error -8, raised before any GPU work. The diagonal of U is not tested:
// an exact zero gives non-finite values without an error.
template <class T>
void gbtrs(char trans, int n, int kl, int ku, int nrhs, const T* ab, int ldab, const int* ipiv, T* b, int ldb);

}  // namespace vexa

#endif
