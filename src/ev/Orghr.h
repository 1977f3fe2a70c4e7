// Generation of the orthogonal (unitary) factor Q of a Hessenberg reduction on device
// memory, LAPACK's xORGHR / xUNGHR: the reflectors gehrd leaves below the first
// subdiagonal are shifted one column to the right on the GPU and orgqr builds the
// middle block of order ihi - ilo.
#ifndef VEXA_EV_ORGHR_H
#define VEXA_EV_ORGHR_H

namespace vexa {

// Raises status 7 with LAPACK's positions: -1 n < 0; -2 ilo < 1 or ilo > max(1, n);
// -3 ihi < min(ilo, n) or ihi > n; -4 A null while n > 0; -5 lda < max(1, n); -6 tau
// null while n > 1.
void orghrCheckArgs(int n, int ilo, int ihi, const void* A, int lda, const void* tau);

// A (n x n, device) := Q = H(ilo) ... H(ihi - 1); tau (device, n - 1) is only read.
template <class T>
void orghr(int n, int ilo, int ihi, T* A, int lda, T* tau);

}  // namespace vexa

#endif
