// lanhe (complex Hermitian) and lansy (real symmetric) on a device matrix: the norm of
// the n x n matrix whose uplo triangle A holds ('U' the upper, any other letter the
// lower), returned on the host: '1', 'O' and 'I' the largest absolute column (= row)
// sum, 'M' the largest magnitude, 'F' and 'E' the Frobenius norm. For complex types
// the diagonal contributes the magnitude of its real part only. Letters are upper case
// only; any other norm letter gives 0.
//
// The caller sizes the device workspace with lanheWorkspaceSize, allocates that many
// real elements and passes them in; the launcher waits for its kernels.
#ifndef VEXA_BASIC_LANHE_H
#define VEXA_BASIC_LANHE_H

#include "runtime/Types.h"

#include <cstddef>

// Real elements of workspace lanhe needs (0 for a letter outside "M1OIFE"); uplo is not
// used. A size beyond the int range cannot be served (memory error).
void lanheWorkspaceSize(char norm, char uplo, std::size_t n, int* lwork);

// 0 when n is 0. Launch failures, and a failed copy of the result (which then reads 0),
// stay pending for the caller's closing check.
template <class T>
vexa::RealOf<T> lanhe(char norm, char uplo, std::size_t n, const T* A, std::size_t lda, vexa::RealOf<T>* work);

#endif
