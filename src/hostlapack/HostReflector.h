// Host Householder reflector routines and the application of the orthogonal (unitary,
// for complex types) factor of a QR, LQ, QL, RQ or tridiagonal reduction; real types
// call xORMxx, complex types xUNMxx. trans of LARFB and of the ORM family passes
// through blasTrans<T> ('T' on complex data applies Q^H, 'C' on real data Q^T); every
// other letter reaches the host routine unchanged.
#ifndef VEXA_HOSTLAPACK_HOSTREFLECTOR_H
#define VEXA_HOSTLAPACK_HOSTREFLECTOR_H

namespace vexa {

// Generates the reflector H with H^H (alpha; x) = (beta; 0): alpha receives beta, x the
// reflector's vector and tau its scalar.
template <class T>
void hostLarfg(int n, T* alpha, T* x, int incx, T* tau);
// Applies H = I - tau v v^H to C (m x n) from the left ('L') or the right ('R'); work
// holds n ('L') or m ('R') elements.
template <class T>
void hostLarf(char side, int m, int n, const T* v, int incv, T tau, T* C, int ldc, T* work);
// The same, unrolled for small orders.
template <class T>
void hostLarfx(char side, int m, int n, const T* v, T tau, T* C, int ldc, T* work);
// Triangular factor Tmat (k x k) of the block reflector of order n made of the k
// reflectors in V (direct 'F'/'B', storev 'C'/'R').
template <class T>
void hostLarft(char direct, char storev, int n, int k, const T* V, int ldv, const T* tau, T* Tmat, int ldt);
// Applies the block reflector (V, Tmat) or its (conjugate) transpose to C (m x n).
template <class T>
void hostLarfb(char side, char trans, char direct, char storev, int m, int n, int k, const T* V, int ldv,
               const T* Tmat, int ldt, T* C, int ldc);

// Overwrite C (m x n) with Q C, Q^H C, C Q or C Q^H, Q being the product of the k
// reflectors that the matching factorisation left in A and tau.
template <class T>
void hostOrmqr(char side, char trans, int m, int n, int k, const T* A, int lda, const T* tau, T* C, int ldc);
template <class T>
void hostOrmlq(char side, char trans, int m, int n, int k, const T* A, int lda, const T* tau, T* C, int ldc);
template <class T>
void hostOrmql(char side, char trans, int m, int n, int k, const T* A, int lda, const T* tau, T* C, int ldc);
template <class T>
void hostOrmrq(char side, char trans, int m, int n, int k, const T* A, int lda, const T* tau, T* C, int ldc);
// The same for the Q of a tridiagonal reduction stored in A according to uplo.
template <class T>
void hostOrmtr(char side, char uplo, char trans, int m, int n, const T* A, int lda, const T* tau, T* C, int ldc);

}  // namespace vexa

#endif
