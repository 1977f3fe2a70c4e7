// LU solve on the device: the row interchanges, then the solves with L and U.
#include "solvers/Getrs.h"

#include "basic/LASWP.h"
#include "blas/Trsm.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"
#include "solvers/LuSupport.h"

#include <algorithm>
#include <vector>

namespace vexa {

void getrsCheckArgs(char& trans, int n, int nrhs, const void* a, int lda, const int* ipiv, const void* b, int ldb) {
    trans = toUpper(trans);
    if (!isOneOf(trans, "NTC")) throwArgumentError(-1);
    if (n < 0) throwArgumentError(-2);
    if (nrhs < 0) throwArgumentError(-3);
    if (lda < std::max(1, n)) throwArgumentError(-5);
    if (ldb < std::max(1, n)) throwArgumentError(-8);
    if (n == 0 || nrhs == 0) return;
    if (a == nullptr) throwArgumentError(-4);
    if (ipiv == nullptr) throwArgumentError(-6);
    if (b == nullptr) throwArgumentError(-7);
}

template <class T>
void getrs(char trans, int n, int nrhs, const T* a, int lda, const int* ipiv, T* b, int ldb) {
    getrsCheckArgs(trans, n, nrhs, a, lda, ipiv, b, ldb);
    if (n == 0 || nrhs == 0) return;
    if (trans != 'N') throwFeatureNotImplemented();
    // The pivots on the host, read once and checked before any GPU work
    const std::vector<int> pivots = lu::hostPivots(n, ipiv);
    lu::checkPivots(pivots, n, -6);
    // B = P^T B
    laswp<T>(nrhs, b, ldb, 1, n, pivots.data(), 1);
    const T one(1);
    // B = L^-1 B
    trsm<T>('L', 'L', 'N', 'U', n, nrhs, one, a, lda, b, ldb);
    // B = U^-1 B
    trsm<T>('L', 'U', 'N', 'N', n, nrhs, one, a, lda, b, ldb);
}

#define VEXA_INSTANTIATE_GETRS(T) template void getrs<T>(char, int, int, const T*, int, const int*, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_GETRS)
#undef VEXA_INSTANTIATE_GETRS

}  // namespace vexa
