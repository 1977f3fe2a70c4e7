// Two families (A and B) of symmetric indefinite solve entries over the argument list
// uplo, n, nrhs, A, lda, ipiv, B, ldb. No solve stands behind them: the check of each
// family accepts no letter for uplo, so every call ends with the argument error on
// argument 1 before any array is looked at.
#ifndef VEXA_SOLVERS_INDEFINITESOLVE_H
#define VEXA_SOLVERS_INDEFINITESOLVE_H

namespace vexa {

// Upper-case uplo in place and test it against the empty letter set: always raises the
// argument error -1 (status 7). Nothing else is tested.
void checkSymIndefSolveA(char& uplo, int n, int nrhs, const void* A, int lda, const int* ipiv, const void* B,
                         int ldb);
void checkSymIndefSolveB(char& uplo, int n, int nrhs, const void* A, int lda, const int* ipiv, const void* B,
                         int ldb);

// Drivers on device pointers: the family's check on a copy of uplo, nothing more.
template <class T>
void symIndefSolveA(char uplo, int n, int nrhs, T* A, int lda, int* ipiv, T* B, int ldb);
template <class T>
void hermIndefSolveA(char uplo, int n, int nrhs, T* A, int lda, int* ipiv, T* B, int ldb);
template <class T>
void symIndefSolveB(char uplo, int n, int nrhs, T* A, int lda, int* ipiv, T* B, int ldb);
template <class T>
void hermIndefSolveB(char uplo, int n, int nrhs, T* A, int lda, int* ipiv, T* B, int ldb);

}  // namespace vexa

#endif
