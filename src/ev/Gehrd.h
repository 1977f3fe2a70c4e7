// Reduction of a general device matrix to upper Hessenberg form, Q^H A Q = H, on rows
// and columns ilo..ihi (LAPACK's xGEHRD, blocked as in LAPACK 3.0 with the crossover
// equal to the block size): panels on the GPU (lahrd), each followed by one matrix
// product from the right and one block reflector from the left; the last columns, at
// most one block, on the host.
#ifndef VEXA_EV_GEHRD_H
#define VEXA_EV_GEHRD_H

namespace vexa {

// Raises status 7 with LAPACK's positions: -1 n < 0; -2 ilo < 1 or ilo > max(1, n);
// -3 ihi > n, ihi < 1 while n >= 1, or ihi < 0 while n = 0; -5 lda < n; then, for
// n > 0, -4 A null and -6 tau null while n != 1.
void gehrdCheckArgs(int n, int ilo, int ihi, const void* A, int lda, const void* tau);

// A (n x n, device) := H with the reflector vectors below the first subdiagonal;
// tau (device, n - 1) := their scalar factors, zero outside ilo..ihi - 1.
template <class T>
void gehrd(int n, int ilo, int ihi, T* A, int lda, T* tau);

// The unblocked reduction of columns i0..ihi - 1 on a host copy of columns i0..n.
template <class T>
void gehd2Host(int n, int i0, int ihi, T* A, int lda, T* tau);

}  // namespace vexa

#endif
