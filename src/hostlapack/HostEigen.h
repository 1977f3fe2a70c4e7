// Host LAPACK reductions to condensed form, the singular value decomposition and the
// eigenvalue steps, one template per routine over the element type T (float, double,
// Complex<float>, Complex<double>), R = RealOf<T>. Complex types bind the Hermitian
// routines (HETRD, HBTRD). Workspace is provided here: queried (GESVD, SYTRD, HSEQR)
// or of the fixed size the routine needs. A positive info (GESVD and STEIN not
// converged, HSEQR incomplete) raises a data error with that info, a negative one
// status 10 with that info.
#ifndef VEXA_HOSTLAPACK_HOSTEIGEN_H
#define VEXA_HOSTLAPACK_HOSTEIGEN_H

#include <type_traits>

#include "runtime/Types.h"

namespace vexa {

// A = U diag(s) VT^H; jobu and jobvt choose which singular vectors are formed.
template <class T>
void hostGesvd(char jobu, char jobvt, int m, int n, T* A, int lda, RealOf<T>* s, T* U, int ldu, T* VT, int ldvt);
// General m x n matrix to bidiagonal form (d, e), unblocked.
template <class T>
void hostGebd2(int m, int n, T* A, int lda, RealOf<T>* d, RealOf<T>* e, T* tauq, T* taup);
// Band matrix to bidiagonal form (d, e), optionally forming Q and P^H (vect) and
// applying Q^H to C.
template <class T>
void hostGbbrd(char vect, int m, int n, int ncc, int kl, int ku, T* AB, int ldab, RealOf<T>* d, RealOf<T>* e,
               T* Q, int ldq, T* PT, int ldpt, T* C, int ldc);
// Rows and columns ilo to ihi of A to upper Hessenberg form, unblocked.
template <class T>
void hostGehd2(int n, int ilo, int ihi, T* A, int lda, T* tau);
// Symmetric (Hermitian) matrix to real tridiagonal form (d, e).
template <class T>
void hostSytrd(char uplo, int n, T* A, int lda, RealOf<T>* d, RealOf<T>* e, T* tau);
// Symmetric (Hermitian) band matrix to real tridiagonal form (d, e); vect 'U' multiplies
// Q by the reduction's orthogonal factor, 'N' leaves it alone.
template <class T>
void hostSbtrd(char vect, char uplo, int n, int kd, T* AB, int ldab, RealOf<T>* d, RealOf<T>* e, T* Q, int ldq);
// Eigenvalues (and with job 'S' the Schur form) of the Hessenberg matrix H: real types
// return the eigenvalues as wr + i wi, complex types as w.
template <class T>
std::enable_if_t<!isComplex<T>> hostHseqr(char job, char compz, int n, int ilo, int ihi, T* H, int ldh, T* wr,
                                          T* wi, T* Z, int ldz);
template <class T>
std::enable_if_t<isComplex<T>> hostHseqr(char job, char compz, int n, int ilo, int ihi, T* H, int ldh, T* w, T* Z,
                                         int ldz);
// Eigenvectors of the Schur form Tmat; m receives the number of columns used.
template <class T>
void hostTrevc(char side, char howmny, int* select, int n, T* Tmat, int ldt, T* VL, int ldvl, T* VR, int ldvr,
               int mm, int* m);
// Back-transformation of the m eigenvectors in V after balancing.
template <class T>
void hostGebak(char job, char side, int n, int ilo, int ihi, const RealOf<T>* scale, int m, T* V, int ldv);
// Eigenvectors of the real tridiagonal (d, e) for the m eigenvalues w by inverse
// iteration; ifail receives the indices of those that did not converge.
template <class T>
void hostStein(int n, const RealOf<T>* d, const RealOf<T>* e, int m, const RealOf<T>* w, const int* iblock,
               const int* isplit, T* Z, int ldz, int* ifail);

}  // namespace vexa

#endif
