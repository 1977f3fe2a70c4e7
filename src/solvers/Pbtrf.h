// Cholesky factorisation of a symmetric (real types) or Hermitian (complex types)
// positive definite band matrix with kd off-diagonals in LAPACK band storage on the
// device: A = U^H U (uplo 'U') or A = L L^H (uplo 'L'), written over the band. Narrow
// bands (kd below the block size) are factored on the host; wider ones blockwise, each
// diagonal block on the host and the rest of the band on the device, the next diagonal
// block finished first and fetched ahead.
#ifndef VEXA_SOLVERS_PBTRF_H
#define VEXA_SOLVERS_PBTRF_H

namespace vexa {

// Upper-cases uplo in place and raises the argument error (status 7) of the first
// failing test: uplo not in "LU" -1, n < 0 -2, kd < 0 -3, ab null while n != 0 -4,
// kd >= ldab -5 (also for n = 0).
void pbtrfCheckArgs(char& uplo, int n, int kd, const void* ab, int ldab);

// Factors the band in place. A leading minor that is not positive definite raises the
// data error (status 8) with its order; the columns before the failing block then
// hold their final factor.
template <class T>
void pbtrf(char uplo, int n, int kd, T* ab, int ldab);

}  // namespace vexa

#endif
