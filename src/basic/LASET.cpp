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
    if (m == 0 || n == 0) return;
    const cudalib::Map2D map(m, n);
    cudalib::launchOnMap<&LASET_k<T>>(map, uplo, m, n, alpha, beta, A, lda);
}

// ---- Instances and registration ----------------------------------------------------

template void laset<float>(char, int, int, float, float, float*, int);
template void laset<double>(char, int, int, double, double, double*, int);
template void laset<vexa::Complex<float>>(char, int, int, vexa::Complex<float>, vexa::Complex<float>,
                                          vexa::Complex<float>*, int);
template void laset<vexa::Complex<double>>(char, int, int, vexa::Complex<double>, vexa::Complex<double>,
                                           vexa::Complex<double>*, int);

namespace {

cudalib::KernelList lasetKernels() {
    cudalib::KernelList list;
    cudalib::forEachElementType([&list](auto tag) {
        using T = decltype(tag);
        list.add<&LASET_k<T>>(cudalib::instanceName("LASET_k", {cudalib::typeName<T>()}));
    });
    return list;
}

const cudalib::KernelUnit unit("basic/LASET", lasetKernels());

}  // namespace
