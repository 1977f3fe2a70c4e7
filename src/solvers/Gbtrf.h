// Band LU factorisation with partial pivoting, A = P L U, of an m x n band matrix with kl
// sub- and ku super-diagonals in LAPACK band storage on the device (leading dimension
// ldab >= 2 kl + ku + 1; rows 1 .. kl are room for the fill-in of U). Narrow bands
// (kl below the block size) are factored on the host; wider ones blockwise, the panels
// on the host and the updates of the band on the device, the next panel fetched ahead.
#ifndef VEXA_SOLVERS_GBTRF_H
#define VEXA_SOLVERS_GBTRF_H

namespace vexa {

// Raises the argument error (status 7) of the first failing test: m < 0 -1, n < 0 -2,
// kl < 0 -3, ku < 0 -4, ab null (m, n > 0) -5, ldab < 2 kl + ku + 1 -6, ipiv null
// (m, n > 0) -7. Pointers are only tested for null.
void gbtrfCheckArgs(int m, int n, int kl, int ku, const void* ab, int ldab, const int* ipiv);

// Factors AB in place and writes min(m, n) one-based pivots to the device array ipiv.
// The first exactly zero pivot is raised as a data error (status 8, its column) after
// the factorisation is complete (blocked path) or at once with AB unchanged (host path).
template <class T>
void gbtrf(int m, int n, int kl, int ku, T* ab, int ldab, int* ipiv);

}  // namespace vexa

#endif
