// Least squares from a QR factorisation: Q^H applied by ormqr, R solved by trsm.
#include "qr/Geqrs.h"

#include "blas/Trsm.h"
#include "qr/Ormqr.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

#include <algorithm>

namespace vexa {

// Sizes are tested before the early return and pointers after it, so m = 0 with lda = 0 still
// raises -5, while null arrays pass.
void geqrsCheckArgs(int m, int n, int nrhs, const void* A, int lda, const void* tau, const void* B, int ldb) {
    if (m < 0) throwArgumentError(-1);
    if (n < 0 || n > m) throwArgumentError(-2);
    if (nrhs < 0) throwArgumentError(-3);
    if (lda < std::max(1, m)) throwArgumentError(-5);
    if (ldb < std::max(1, m)) throwArgumentError(-8);
    if (m == 0 || n == 0 || nrhs == 0) return;
    if (A == nullptr) throwArgumentError(-4);
    if (tau == nullptr) throwArgumentError(-6);
    if (B == nullptr) throwArgumentError(-7);
}

// The order is fixed, because trsm solves with the first n rows of Q^H B. It reads only the upper
// triangle of A, so the reflectors stored below do not disturb it. With m = 5 and n = 3, rows 0 to
// 2 become X.
template <class T>
void geqrs(int m, int n, int nrhs, T* A, int lda, T* tau, T* B, int ldb) {
    geqrsCheckArgs(m, n, nrhs, A, lda, tau, B, ldb);
    // The check returns normally for an empty problem, so the test is repeated here.
    if (m == 0 || n == 0 || nrhs == 0) return;
    // B = Q^H B
    ormqr<T>('L', blasTrans<T>('C'), m, nrhs, n, A, lda, tau, B, ldb);
    // B(0:n, :) = R^-1 B(0:n, :)
    trsm<T>('L', 'U', 'N', 'N', n, nrhs, T(1), A, lda, B, ldb);
}

#define VEXA_INSTANTIATE_GEQRS(T) template void geqrs<T>(int, int, int, T*, int, T*, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_GEQRS)
#undef VEXA_INSTANTIATE_GEQRS

}  // namespace vexa
