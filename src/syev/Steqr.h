// Eigenvalues, and on request eigenvectors, of a real symmetric tridiagonal matrix whose
// diagonal d and off-diagonal e lie in GPU memory, by the implicit QL/QR iteration. The
// scalar iteration runs on host copies of d and e; the eigenvector matrix Z stays on
// the GPU and receives the rotations of each sweep in one upload and one rotation
// launch. compz 'N' hands the eigenvalues to the host xSTERF.
#ifndef VEXA_SYEV_STEQR_H
#define VEXA_SYEV_STEQR_H

#include "runtime/Types.h"

namespace vexa {

// Upper-cases compz in place; compz not in "NVI" -1, n < 0 -2, d null (n > 0) -3,
// e null (n > 1) -4; for n <= 0 nothing more; Z null (compz not 'N') -5; Z given,
// compz not 'N' and ldz < n -6.
void steqrCheckArgs(char* compz, int n, const void* d, const void* e, const void* Z, int ldz);

// compz 'N' eigenvalues only, 'V' Z := Z times the eigenvectors, 'I' Z := the
// eigenvectors. d receives the eigenvalues in ascending order, e is destroyed. Failing
// to converge within 30 n sweeps is a data error with info (n - 1) per unconverged
// block, raised after the results have been sorted and written back.
template <class T>
void steqr(char compz, int n, RealOf<T>* d, RealOf<T>* e, T* Z, int ldz);

}  // namespace vexa

#endif
