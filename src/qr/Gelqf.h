// LQ factorisation A = L Q of a device matrix, hybrid: panels factored on the host, the
// block reflector of each panel applied to the rest of the matrix on the GPU.
#ifndef VEXA_QR_GELQF_H
#define VEXA_QR_GELQF_H

namespace vexa {

// The tests of geqrfCheckArgs: -1 (m < 0), -2 (n < 0), -4 (lda < max(1, m)); returns
// when min(m, n) = 0; then -3 (A null), -5 (tau null).
void gelqfCheckArgs(int m, int n, const void* A, int lda, const void* tau);

// A (m x n, device) is overwritten by L on and below the diagonal and the reflectors in the rows to its right, tau
// (device, min(m, n) elements) by their scalar factors, as by LAPACK's xGELQF.
template <class T>
void gelqf(int m, int n, T* A, int lda, T* tau);

}  // namespace vexa

#endif
