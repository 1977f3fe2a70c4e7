// Generation of the unitary factors of the bidiagonal reduction on device memory
// (LAPACK's xORGBR / xUNGBR): Q ('Q') by the generation from a QR factorisation, P^H
// ('P') by the generation from an LQ factorisation, after shifting the reflectors by
// one column or row where gebrd did not store them where those routines expect them.
#ifndef VEXA_SVD_ORGBR_H
#define VEXA_SVD_ORGBR_H

namespace vexa {

// Upper-cases *vect in place, then raises the first failure: vect not in "PQ" -1;
// m < 0 -2; n < 0, or for 'Q' n > m or n < min(m, k), or for 'P' m > n or
// m < min(n, k) -3; k < 0 -4; lda < max(1, m) -6; nothing more when m or n is 0;
// A null -5; tau null -7.
void orgbrCheckArgs(char* vect, int m, int n, int k, const void* A, int lda, const void* tau);

// A (m x n, device), holding the reflectors as gebrd left them for a matrix with k
// columns ('Q') or rows ('P'), is overwritten by Q or P^H; tau (device) is tauq or taup.
template <class T>
void orgbr(char vect, int m, int n, int k, T* A, int lda, T* tau);

// Shifts the reflectors of the n x n device matrix A by one place: 'L' moves the
// elements below the first subdiagonal one column right, 'U' those right of the first
// superdiagonal one row down. Nothing for n < 2 or another letter.
template <class T>
void ORGBR_COPY(char uplo, int n, T* A, int lda);

}  // namespace vexa

#endif
