// RQ factorisation A = R Q of a device matrix, hybrid: panels factored on the host, the
// block reflector of each panel applied to the rest of the matrix on the GPU.
#ifndef VEXA_QR_GERQF_H
#define VEXA_QR_GERQF_H

namespace vexa {

// The tests of geqrfCheckArgs: -1 (m < 0), -2 (n < 0), -4 (lda < max(1, m)); returns
// when min(m, n) = 0; then -3 (A null), -5 (tau null).
void gerqfCheckArgs(int m, int n, const void* A, int lda, const void* tau);

// A (m x n, device) is overwritten by R in the upper trapezoid that ends at A(m, n) and the reflectors in the rows left
// of it, tau (device, min(m, n) elements) by their scalar factors, as by LAPACK's xGERQF.
template <class T>
void gerqf(int m, int n, T* A, int lda, T* tau);

}  // namespace vexa

#endif
