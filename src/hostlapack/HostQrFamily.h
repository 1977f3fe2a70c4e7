// Host QR, RQ, QL and LQ factorisations and the generation of their orthogonal
// (unitary, for complex types) factor; real types call xORGxx, complex types xUNGxx.
// Each call queries the workspace size, allocates it and calls the routine; a negative
// info of either call raises status 10 with that info.
#ifndef VEXA_HOSTLAPACK_HOSTQRFAMILY_H
#define VEXA_HOSTLAPACK_HOSTQRFAMILY_H

namespace vexa {

// A (m x n) is overwritten by the factor and the reflectors, tau by min(m, n) scalars.
template <class T>
void hostGeqrf(int m, int n, T* A, int lda, T* tau);
template <class T>
void hostGerqf(int m, int n, T* A, int lda, T* tau);
template <class T>
void hostGeqlf(int m, int n, T* A, int lda, T* tau);
template <class T>
void hostGelqf(int m, int n, T* A, int lda, T* tau);

// A (m x n) holds k reflectors as the matching factorisation left them; it is
// overwritten by the Q they define. tau (k scalars) is only read.
template <class T>
void hostOrgqr(int m, int n, int k, T* A, int lda, const T* tau);
template <class T>
void hostOrglq(int m, int n, int k, T* A, int lda, const T* tau);
template <class T>
void hostOrgql(int m, int n, int k, T* A, int lda, const T* tau);
template <class T>
void hostOrgrq(int m, int n, int k, T* A, int lda, const T* tau);

}  // namespace vexa

#endif
