// Balancing of a general device matrix (LAPACK's xGEBAL) by the host LAPACK on a host
// copy: permutation to isolate eigenvalues and scaling of rows and columns.
#ifndef VEXA_EV_GEBAL_H
#define VEXA_EV_GEBAL_H

#include "runtime/Types.h"

namespace vexa {

// A (n x n, device) is balanced in place; ilo and ihi (host) receive the range the
// later steps work on, scale (device, n reals) the permutation and scaling record.
// No argument check of its own: the caller passes a valid job, n >= 1, lda >= n. A
// non-zero info is raised as status 7 (negative) or 8 (positive).
template <class T>
void gebal(char job, int n, T* A, int lda, int* ilo, int* ihi, RealOf<T>* scale);

}  // namespace vexa

#endif
