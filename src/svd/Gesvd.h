// Singular value decomposition A = U S V^H of a device matrix (LAPACK's xGESVD path
// structure): an oblong matrix is first reduced to its square triangular factor by a
// QR or LQ factorisation; the square factor (or the whole matrix) is reduced to
// bidiagonal form, its factors generated, the bidiagonal QR iteration run, and one
// matrix product carries the vectors back.
#ifndef VEXA_SVD_GESVD_H
#define VEXA_SVD_GESVD_H

#include "runtime/Types.h"

namespace vexa {

// Upper-cases both letters in place, then raises the first failure: jobu not in "ASON"
// -1; jobvt not in "ASON" or both 'O' -2; m < 0 -3; n < 0 -4; lda < max(1, m) -6;
// ldu < 1 or (jobu 'A'/'S' and ldu < m) -9; ldvt < 1 or (jobvt 'A' and ldvt < n) or
// (jobvt 'S' and ldvt < min(m, n)) -11; nothing more when m or n is 0; A null -5, S null
// -7, U null with jobu 'A'/'S' -8, VT null with jobvt 'A'/'S' -10.
void gesvdCheckArgs(char* jobu, char* jobvt, int m, int n, const void* A, int lda, const void* S, const void* U,
                    int ldu, const void* VT, int ldvt);

// All arrays device memory; S receives min(m, n) singular values, non-negative and
// decreasing; U, VT or A receive the vectors the job letters ask for. A matrix whose
// max-norm lies outside [sqrt(tiny)/eps, its inverse] is scaled into that range first.
template <class T>
void gesvd(char jobu, char jobvt, int m, int n, T* A, int lda, RealOf<T>* S, T* U, int ldu, T* VT, int ldvt);

}  // namespace vexa

#endif
