// General linear solve: getrf followed by getrs.
#include "solvers/Gesv.h"

#include "runtime/Exceptions.h"
#include "runtime/Types.h"
#include "solvers/Getrf.h"
#include "solvers/Getrs.h"

#include <algorithm>

namespace vexa {

void gesvCheckArgs(int n, int nrhs, const void* a, int lda, const int* ipiv, const void* b, int ldb) {
    if (n < 0) throwArgumentError(-1);
    if (nrhs < 0) throwArgumentError(-2);
    if (lda < std::max(1, n)) throwArgumentError(-4);
    if (ldb < std::max(1, n)) throwArgumentError(-7);
    if (n == 0) return;
    if (a == nullptr) throwArgumentError(-3);
    if (ipiv == nullptr) throwArgumentError(-5);
    if (b == nullptr) throwArgumentError(-6);
}

template <class T>
void gesv(int n, int nrhs, T* a, int lda, int* ipiv, T* b, int ldb) {
    gesvCheckArgs(n, nrhs, a, lda, ipiv, b, ldb);
    // A = P L U; a zero pivot leaves here, before B is touched
    getrf<T>(n, n, a, lda, ipiv);
    // B = A^-1 B
    getrs<T>('N', n, nrhs, a, lda, ipiv, b, ldb);
}

#define VEXA_INSTANTIATE_GESV(T) template void gesv<T>(int, int, T*, int, int*, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_GESV)
#undef VEXA_INSTANTIATE_GESV

}  // namespace vexa
