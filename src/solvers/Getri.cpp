// Inverse from LU factors: inv(U) in place, then inv(A) P L = inv(U) solved by a
// backward sweep over block columns, then the column interchanges, all on the GPU.
#include "solvers/Getri.h"

#include "basic/Copy.h"
#include "basic/Set.h"
#include "blas/Gemm.h"
#include "blas/Trsm.h"
#include "cudalib/BufferPool.h"
#include "runtime/Exceptions.h"
#include "solvers/BandSupport.h"
#include "solvers/LuSupport.h"
#include "solvers/TriangularInverse.h"

#include <algorithm>

namespace vexa {

void getriCheckArgs(int n, const void* a, int lda, const int* ipiv) {
    if (n < 0) throwArgumentError(-1);
    if (lda < std::max(1, n)) throwArgumentError(-3);
    if (n == 0) return;
    if (a == nullptr) throwArgumentError(-2);
    if (ipiv == nullptr) throwArgumentError(-4);
}

template <class T>
void getri(int n, T* a, int lda, int* ipiv) {
    getriCheckArgs(n, a, lda, ipiv);
    if (n == 0) return;
    const int nb = getriBlockSize<T>;
    const int workCount = bufferCount(n, nb);  // refused before any copy when too large

    // The pivots on the host, read once and never written back; they are row numbers,
    // so they are checked before anything is done with them.
    const auto pivots = lu::hostPivots(n, ipiv);
    lu::checkPivots(pivots, n, -4);

    // A := inv(U) in the upper triangle; a zero on its diagonal stops here, A unchanged
    trtri<T>('U', 'N', n, a, lda);

    // W: n x nb, leading dimension n; its first column is also the spare column below
    const auto work = cudalib::DeviceBufferPool<T>::acquire(workCount);
    T* const w = work.data();
    const T one(1), minusOne(-1);
    auto A = [&](int i, int j) { return lu::block(a, lda, i, j); };
    for (int j = nb * ((n - 1) / nb); j >= 0; j -= nb) {
        const int jb = std::min(nb, n - j);
        // W(j:n, 0:jb) := A(j:n, j:j+jb), the L part below the diagonal of block column j
        copyMatrix<T>(n - j, jb, w + j, n, A(j, j), lda);
        // A(j:n, j:j+jb) := its upper triangle: L leaves the block column
        SetTriangularMatrix<0, T>('U', 'N', n - j, jb, A(j, j), lda);
        // A(:, j:j+jb) -= A(:, j+jb:n) * L(j+jb:n, j:j+jb)
        if (j + jb < n)
            gemm<T>('N', 'N', n, jb, n - j - jb, minusOne, A(0, j + jb), lda, w + (j + jb), n, one, A(0, j), lda);
        // A(:, j:j+jb) := A(:, j:j+jb) * inv(L(j:j+jb, j:j+jb)), unit lower triangle
        trsm<T>('R', 'L', 'N', 'U', n, jb, one, w + j, n, A(0, j), lda);
    }

    // inv(A) := inv(A) P: undo the row interchanges as column interchanges, last first
    for (int i = n - 2; i >= 0; --i) {
        const int p = pivots[static_cast<std::size_t>(i)] - 1;
        if (p == i) continue;
        // swap columns i and p through W
        copyVector<T>(n, w, 1, A(0, i), 1);
        copyVector<T>(n, A(0, i), 1, A(0, p), 1);
        copyVector<T>(n, A(0, p), 1, w, 1);
    }
}

#define VEXA_INSTANTIATE_GETRI(T) template void getri<T>(int, T*, int, int*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_GETRI)
#undef VEXA_INSTANTIATE_GETRI

}  // namespace vexa
