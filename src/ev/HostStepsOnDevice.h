// One host LAPACK step of the nonsymmetric eigenproblem on arrays in GPU memory: the
// Hessenberg QR iteration (xHSEQR), the eigenvectors of a (quasi-)triangular matrix
// (xTREVC) and the back-transformation after balancing (xGEBAK). Each runs the host
// routine's own argument checks first (status 7 with the routine's position; a few
// null tests of the arrays it would reference follow them), then copies to the host
// only the rows 1..n of the arrays the letters reference, calls the host routine
// directly and writes back only what it outputs. Letters are accepted in either case.
#ifndef VEXA_EV_HOSTSTEPSONDEVICE_H
#define VEXA_EV_HOSTSTEPSONDEVICE_H

#include "runtime/Types.h"

#include <type_traits>

namespace vexa {

// xHSEQR: H (ldh x n) becomes the Schur form (job 'S'); the eigenvalues go to wr, wi
// (real types) or w (complex types); Z (ldz x n) is referenced only for compz 'I' or
// 'V'. A positive info (no convergence) is status 8 after the arrays are written back.
template <class T>
std::enable_if_t<!isComplex<T>> hseqr(char job, char compz, int n, int ilo, int ihi, T* H, int ldh, T* wr, T* wi,
                                      T* Z, int ldz);
template <class T>
std::enable_if_t<isComplex<T>> hseqr(char job, char compz, int n, int ilo, int ihi, T* H, int ldh, T* w, T* Z,
                                     int ldz);

// xTREVC: eigenvectors of the Schur form Tm (ldt x n, only read) into VL (side 'L',
// 'B') and VR (side 'R', 'B'), ldvl and ldvr x mm. select (howmny 'S') and m are host
// pointers.
template <class T>
void trevc(char side, char howmny, int* select, int n, const T* Tm, int ldt, T* VL, int ldvl, T* VR, int ldvr,
           int mm, int* m);

// xGEBAK: the m eigenvectors in V (ldv x m) are back-transformed with the record in
// scale (n reals, only read).
template <class T>
void gebak(char job, char side, int n, int ilo, int ihi, const RealOf<T>* scale, int m, T* V, int ldv);

}  // namespace vexa

#endif
