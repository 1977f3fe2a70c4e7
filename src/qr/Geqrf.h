// QR factorisation A = Q R of a device matrix, hybrid: panels factored on the host,
// trailing updates by matrix products on the GPU with one panel of look-ahead.
#ifndef VEXA_QR_GEQRF_H
#define VEXA_QR_GEQRF_H

namespace vexa {

// Raises status 7 with info -1 (m < 0), -2 (n < 0), -4 (lda < max(1, m)); returns when
// min(m, n) = 0; then -3 (A null), -5 (tau null).
void geqrfCheckArgs(int m, int n, const void* A, int lda, const void* tau);

// A (m x n, device) is overwritten by R on and above the diagonal and the Householder
// vectors below it, tau (device, min(m, n) elements) by their scalar factors, as by
// LAPACK's xGEQRF.
template <class T>
void geqrf(int m, int n, T* A, int lda, T* tau);

}  // namespace vexa

#endif
