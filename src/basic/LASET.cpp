/*
 * Fills a device matrix with one value off the diagonal and another on it. The launcher validates
 * the arguments, leaves early on an empty matrix, then starts a kernel in which a thread writes at
 * most one element, so the threads need no order among themselves.
 */
#include "basic/LASET.h"

#include "basic/ArgumentChecks.h"
#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"

#include <cstdint>

// ---- Kernel ------------------------------------------------------------------------

template <class T>
void LASET_k(const gpusim::Thread& t, char uplo, int m, int n, T alpha, T beta, T* A, int lda) {
    // thread (i, j) handles A(i, j)
    const std::int64_t i = cudalib::Map2DBase::row(t), j = cudalib::Map2DBase::col(t);
    if (i >= m || j >= n) return;
    // The diagonal is tested first, so beta is written whatever the letter. With 'U', element (1,
    // 2) becomes alpha and (2, 1) stays as it was.
    if (i == j)
        A[i + j * lda] = beta;
    else if ((i < j && uplo != 'L') || (i > j && uplo != 'U'))
        A[i + j * lda] = alpha;
}

// ---- Check and launcher ------------------------------------------------------------

void lasetCheckArgs(char& uplo, int m, int n, const void* A, int lda) {
    vexa::checkLetter(uplo, "ULAF", 1);
    vexa::checkNotNegative(m, 2);
    vexa::checkNotNegative(n, 3);
    if (m == 0 || n == 0) return;
    vexa::checkNotNull(A, 6);
    vexa::checkLeadingDimension(lda, m, 7);
}

template <class T>
void laset(char uplo, int m, int n, T alpha, T beta, T* A, int lda) {
    lasetCheckArgs(uplo, m, n, A, lda);
    // The check also returns normally for an empty matrix, where A may be null, so the launch has
    // to be stopped here.
    if (m == 0 || n == 0) return;
    const cudalib::Map2D map(m, n);
    cudalib::launchOnMap<&LASET_k<T>>(map, uplo, m, n, alpha, beta, A, lda);
}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_LASET_INSTANCE(T) template void laset<T>(char, int, int, T, T, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_LASET_INSTANCE)
#undef VEXA_LASET_INSTANCE

namespace {

cudalib::KernelList lasetKernels() {
    return cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
        using T = decltype(tag);
        list.add<&LASET_k<T>>("LASET_k", {cudalib::typeName<T>()});
    });
}

const cudalib::KernelUnit unit("basic/LASET", lasetKernels());

}  // namespace
