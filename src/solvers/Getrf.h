// LU factorisation with partial pivoting, A = P L U, of an m x n device matrix: panels
// on the host, interchanges and trailing updates on the GPU, the next panel fetched
// ahead of the rest of the update. Large square matrices are worked on transposed.
#ifndef VEXA_SOLVERS_GETRF_H
#define VEXA_SOLVERS_GETRF_H

namespace vexa {

// m < 0 -1; n < 0 -2; lda < max(1, m) -4; nothing more when m or n is 0; a null -3;
// ipiv null -5 (argument error, status 7).
void getrfCheckArgs(int m, int n, const void* a, int lda, const int* ipiv);

// A (device, leading dimension lda) receives L below and U on and above the diagonal;
// ipiv (device) min(m, n) one-based rows. An exactly zero pivot is reported after the
// whole factorisation, as a data error with the column of the first one.
template <class T>
void getrf(int m, int n, T* a, int lda, int* ipiv);

// The two paths behind getrf (arguments already checked, m and n positive).
template <class T>
void getrfGeneral(int m, int n, T* a, int lda, int* ipiv);
template <class T>
void getrfTransposed(int m, int n, T* a, int lda, int* ipiv);

// Order above which a square matrix takes the transposed path.
constexpr int kGetrfTransposedOrder = 512;

}  // namespace vexa

#endif
