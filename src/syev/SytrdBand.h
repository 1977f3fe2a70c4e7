// Two-stage reduction of a symmetric (Hermitian) device matrix to real tridiagonal form
// J = Q^H A Q: dense to band of semi-bandwidth kd panel by panel (QR of each panel and
// its WY form on the host, level-3 updates on the GPU), then band to tridiagonal on the
// host (xSBTRD / xHBTRD). The factor Q is formed in A (vect 'V') or applied to a given
// Q (vect 'U'). Results are always in the lower layout.
#ifndef VEXA_SYEV_SYTRDBAND_H
#define VEXA_SYEV_SYTRDBAND_H

#include "runtime/Types.h"

namespace vexa {

// Upper-cases vect and uplo in place; vect not in "NVU" -1, uplo not in "UL" -2, n < 0
// -3, n > 0 and kd outside [1, n] -4, A null (n != 0) -5, lda < max(1, n) -6, d null
// (n != 0) -7, e null (n != 1) -8, tau null (n != 1) -9, Q null (n != 0, vect 'U') -10,
// vect 'U' and ldq < max(1, n) -11.
void sytrdBandCheckArgs(char* vect, char* uplo, int n, int kd, const void* A, int lda, const void* d, const void* e,
                        const void* tau, const void* Q, int ldq);

// A (n x n), d (n), e (n - 1), tau (n - kd), Q (n x n, vect 'U' only) in device memory.
template <class T>
void sytrdBand(char vect, char uplo, int n, int kd, T* A, int lda, RealOf<T>* d, RealOf<T>* e, T* tau, T* Q, int ldq);

}  // namespace vexa

#endif
