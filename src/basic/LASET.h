// laset on a device matrix: the off-diagonal elements of the strict upper part ('U'),
// the strict lower part ('L') or the whole m x n matrix ('A', 'F') become alpha, the
// diagonal becomes beta.
#ifndef VEXA_BASIC_LASET_H
#define VEXA_BASIC_LASET_H

// Upper-cases uplo in place; raises the argument error of the first failing argument:
// uplo not in "ULAF" -1, m < 0 -2, n < 0 -3; nothing more when m or n is 0; A null -6,
// lda < max(1, m) -7.
void lasetCheckArgs(char& uplo, int m, int n, const void* A, int lda);

template <class T>
void laset(char uplo, int m, int n, T alpha, T beta, T* A, int lda);

#endif
