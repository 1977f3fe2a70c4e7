// lacpy on device matrices: copies the upper trapezoid ('U'), the lower trapezoid
// ('L'), each with the diagonal, or the whole m x n matrix ('A', 'F') of A into B.
// Source first, destination second, as in LAPACK.
#ifndef VEXA_BASIC_LACPY_H
#define VEXA_BASIC_LACPY_H

// Upper-cases uplo in place; raises the argument error of the first failing argument:
// uplo not in "ULAF" -1, m < 0 -2, n < 0 -3; nothing more when m or n is 0; A null -4,
// lda < max(1, m) -5, B null -6, ldb < max(1, m) -7.
void lacpyCheckArgs(char& uplo, int m, int n, const void* A, int lda, const void* B, int ldb);

template <class T>
void lacpy(char uplo, int m, int n, const T* A, int lda, T* B, int ldb);

#endif
