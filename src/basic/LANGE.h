// lange on a device matrix: the max-abs ('M'), one ('1', 'O'), infinity ('I') or
// Frobenius ('F', 'E') norm of the m x n matrix A, returned on the host. Letters are
// upper case only (the entry points upper-case them); any other letter gives 0.
//
// The caller sizes the device workspace with langeWorkspaceSize, allocates that many
// real elements and passes them in; the launcher waits for its kernels.
#ifndef VEXA_BASIC_LANGE_H
#define VEXA_BASIC_LANGE_H

#include "runtime/Types.h"

#include <cstddef>

// Real elements of workspace lange needs (0 for a letter outside "M1OIFE"). A size
// beyond the int range cannot be served (memory error).
void langeWorkspaceSize(char norm, std::size_t m, std::size_t n, int* lwork);

// 0 when m or n is 0. Launch failures, and a failed copy of the result (which then
// reads 0), stay pending for the caller's closing check.
template <class T>
vexa::RealOf<T> lange(char norm, std::size_t m, std::size_t n, const T* A, std::size_t lda, vexa::RealOf<T>* work);

#endif
