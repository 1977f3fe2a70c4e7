// All eigenvalues and, on request, the left and right eigenvectors of a general device
// matrix, with the result conventions of LAPACK's xGEEV: scaling into the safe range
// on the GPU, balancing on the host, Hessenberg reduction and the generation of Q on
// the GPU, the Hessenberg QR iteration, the eigenvectors, the back-transformation and
// the normalisation on the host.
#ifndef VEXA_EV_GEEV_H
#define VEXA_EV_GEEV_H

#include "runtime/Types.h"

#include <type_traits>

namespace vexa {

// Upper-case jobvl and jobvr in place, then raise status 7 with xGEEV's positions:
// -1 jobvl, -2 jobvr not 'V' or 'N'; -3 n < 0; -5 lda < max(1, n); ldvl < 1, or
// ldvl < n for jobvl 'V' (real -9, complex -8); the same for ldvr (-11, -10); for
// n > 0: A null -4, wr or w null -6, wi null -7, vl null for 'V' (-8, -7), vr null for
// 'V' (-10, -9).
void geevCheckArgsReal(char& jobvl, char& jobvr, int n, const void* A, int lda, const void* wr, const void* wi,
                       const void* vl, int ldvl, const void* vr, int ldvr);
void geevCheckArgsComplex(char& jobvl, char& jobvr, int n, const void* A, int lda, const void* w, const void* vl,
                          int ldvl, const void* vr, int ldvr);

// Real forms: eigenvalues wr + i wi, a conjugate pair in consecutive positions with
// the positive imaginary part first and its eigenvectors in two columns as real and
// imaginary parts. Complex forms: eigenvalues w. A matrix whose max-norm lies outside
// [sqrt(tiny)/eps, its inverse] is scaled into that range first and its eigenvalues
// scaled back; on return A holds the Schur form of the scaled matrix when vectors were
// wanted. Every eigenvector has norm 1 and a real component of
// largest modulus.
template <class T>
std::enable_if_t<!isComplex<T>> geev(char jobvl, char jobvr, int n, T* A, int lda, T* wr, T* wi, T* vl, int ldvl,
                                     T* vr, int ldvr);
template <class T>
std::enable_if_t<isComplex<T>> geev(char jobvl, char jobvr, int n, T* A, int lda, T* w, T* vl, int ldvl, T* vr,
                                    int ldvr);

}  // namespace vexa

#endif
