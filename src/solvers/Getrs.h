// LU solve: A X = B with the factors and pivots getrf leaves, on the device.
#ifndef VEXA_SOLVERS_GETRS_H
#define VEXA_SOLVERS_GETRS_H

namespace vexa {

// Upper-cases trans, then: trans not in "NTC" -1; n < 0 -2; nrhs < 0 -3;
// lda < max(1, n) -5; ldb < max(1, n) -8; nothing more when n or nrhs is 0; A null -4;
// ipiv null -6; B null -7 (argument error, status 7).
void getrsCheckArgs(char& trans, int n, int nrhs, const void* a, int lda, const int* ipiv, const void* b, int ldb);

// B (n x nrhs) := A^-1 B with A = P L U held in A and ipiv (device memory). Only
// trans "N" is implemented; "T" and "C" raise FeatNotImplException. A pivot outside
// 1..n is the argument error -6, raised before any GPU work.
template <class T>
void getrs(char trans, int n, int nrhs, const T* a, int lda, const int* ipiv, T* b, int ldb);

}  // namespace vexa

#endif
