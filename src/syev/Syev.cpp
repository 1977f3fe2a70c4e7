#include "syev/Syev.h"

#include "basic/ArgumentChecks.h"
#include "basic/SafeRangeScaling.h"
#include "cudalib/BufferPool.h"
#include "cudalib/DeviceBlas.h"
#include "syev/NonFiniteMatrix.h"
#include "syev/Stebz.h"
#include "syev/Steqr.h"
#include "syev/SytrdBand.h"

#include <algorithm>
#include <cmath>

namespace vexa {

void syevCheckArgs(char* jobz, char* uplo, int n, const void* A, int lda, const void* w) {
    checkLetter(*jobz, "VN", 1);
    checkLetter(*uplo, "UL", 2);
    checkNotNegative(n, 3);
    if (n > 0) checkNotNull(A, 4);
    checkLeadingDimension(lda, n, 5);
    if (n > 0) checkNotNull(w, 6);
}

template <class T>
void syev(char jobz, char uplo, int n, T* A, int lda, RealOf<T>* w) {
    using R = RealOf<T>;
    syevCheckArgs(&jobz, &uplo, n, A, lda, w);
    auto d = cudalib::DeviceBufferPool<R>::acquire(n);
    auto e = cudalib::DeviceBufferPool<R>::acquire(std::max(1, n - 1));
    auto tau = cudalib::DeviceBufferPool<T>::acquire(std::max(1, n - 1));
    T noFactor(0);  // the reduction's Q argument, not referenced for 'V' and 'N'
    // A into the range where the bisection's squares stay finite and above the underflow
    // threshold (a 1 x 1 matrix is its own eigenvalue, exactly); w is scaled back. A NaN
    // or an infinity in the triangle gives NaN results and a data error.
    const SafeRangeScaling<T> scaling = SafeRangeScaling<T>::hermitian(uplo, n, A, lda);
    if (!std::isfinite(scaling.norm())) nonFiniteMatrix<T>(n, n, w, jobz == 'V' ? A : nullptr, lda);
    sytrdBand<T>(jobz, uplo, n, eigensolverBandwidth(n), A, lda, d.data(), e.data(), tau.data(), &noFactor, n);
    if (jobz == 'V') {
        // A := Q times the tridiagonal eigenvectors, d := the eigenvalues
        steqr<T>('V', n, d.data(), e.data(), A, lda);
        cublasCall::copy(n, d.data(), 1, w, 1);
        scaling.undo(n, w);
        return;
    }
    auto iblock = cudalib::DeviceBufferPool<int>::acquire(n);
    auto isplit = cudalib::DeviceBufferPool<int>::acquire(n);
    int m = 0, nsplit = 0;
    stebz<R>('A', 'E', n, R(0), R(0), 0, 0, R(0), d.data(), e.data(), &m, &nsplit, w, iblock.data(), isplit.data());
    scaling.undo(n, w);
}

#define VEXA_INSTANTIATE_SYEV(T) template void syev<T>(char, char, int, T*, int, RealOf<T>*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_SYEV)
#undef VEXA_INSTANTIATE_SYEV

}  // namespace vexa
