// LU factorisation: argument check, choice of path, and the general (untransposed)
// hybrid path with look-ahead.
#include "solvers/Getrf.h"

#include "basic/LASWP.h"
#include "blas/Gemm.h"
#include "blas/Trsm.h"
#include "cudalib/ManagedMemory.h"
#include "cudalib/PageLockedAllocator.h"
#include "cudalib/Transfers.h"
#include "runtime/Exceptions.h"
#include "runtime/Streams.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"
#include "solvers/LuSupport.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vexa {

void getrfCheckArgs(int m, int n, const void* a, int lda, const int* ipiv) {
    if (m < 0) throwArgumentError(-1);
    if (n < 0) throwArgumentError(-2);
    if (lda < std::max(1, m)) throwArgumentError(-4);
    if (m == 0 || n == 0) return;
    if (a == nullptr) throwArgumentError(-3);
    if (ipiv == nullptr) throwArgumentError(-5);
}

template <class T>
void getrf(int m, int n, T* a, int lda, int* ipiv) {
    getrfCheckArgs(m, n, a, lda, ipiv);
    if (m == 0 || n == 0) return;
    if (m == n && m > kGetrfTransposedOrder)
        getrfTransposed<T>(m, n, a, lda, ipiv);
    else
        getrfGeneral<T>(m, n, a, lda, ipiv);
}

namespace {

// The whole matrix factored on the host (min(m, n) <= nb): no stream, no page-locked
// memory, no kernel.
template <class T>
void getrfOnHost(int m, int n, T* a, int lda, int* ipiv) {
    int singular = 0;
    {
        std::vector<T> h(static_cast<std::size_t>(m) * static_cast<std::size_t>(n));
        auto mirror = lu::pivotMirror(std::min(m, n), ipiv);
        // H = A
        cudalib::getMatrix<T>(m, n, h.data(), m, a, lda);
        // H = P L U
        lu::factorPanel<T>(m, n, h.data(), mirror.data(), 0, singular);
        // A = H
        cudalib::setMatrix<T>(m, n, a, lda, h.data(), m);
        mirror.copyBack();
    }
    if (singular != 0) throwDataError(singular);
}

}  // namespace

template <class T>
void getrfGeneral(int m, int n, T* a, int lda, int* ipiv) {
    const int nb = getrfBlockSize<T>();
    const int mn = std::min(m, n);
    if (nb <= 1 || nb >= mn) {
        getrfOnHost<T>(m, n, a, lda, ipiv);
        return;
    }
    const T one(1), minusOne(-1);
    auto A = [a, lda](int i, int j) { return lu::block(a, lda, i, j); };
    int singular = 0;
    {
        // Page-locked room for one panel of at most m x nb elements.
        cudalib::ManagedMemory<T, cudalib::PageLockedAllocator> buffer(
            dim3(static_cast<unsigned>(m), static_cast<unsigned>(nb), 1));
        T* const P = buffer.data();
        CudaStream stream;
        cudalib::CudaErrorCheck pending;
        const cudaStream_t s = stream.handle();
        auto mirror = lu::pivotMirror(mn, ipiv);
        int* const piv = mirror.data();

        // P = A(0:m, 0:nb), the first panel
        cudalib::getMatrixAsync<T>(m, nb, P, m, a, lda, s);
        for (int j = 0; j < mn; j += nb) {
            const int jb = std::min(nb, mn - j);
            const int rows = m - j;
            const int right = n - j - jb;
            const int below = m - j - jb;

            stream.synchronize();
            // P = P_k L_k U_k, the panel A(j:m, j:j+jb) factored on the host
            lu::factorPanel<T>(rows, jb, P, piv + j, j, singular);
            // A(j:m, j:j+jb) = P
            cudalib::setMatrixAsync<T>(rows, jb, A(j, j), lda, P, rows, s);
            lu::offsetPivots(piv, j, jb);
            // A(:, 0:j) = P_k A(:, 0:j)
            laswp<T>(j, a, lda, j + 1, j + jb, piv, 1);
            if (right <= 0) continue;

            // Look-ahead block: the columns of the next panel.
            const int w = std::min(jb, right);
            // A(:, j+jb:j+jb+w) = P_k A(:, j+jb:j+jb+w)
            laswp<T>(w, A(0, j + jb), lda, j + 1, j + jb, piv, 1);
            stream.synchronize();
            // A12 = L11^-1 A12 on the look-ahead columns
            trsm<T>('L', 'L', 'N', 'U', jb, w, one, A(j, j), lda, A(j, j + jb), lda);
            if (below > 0) {
                // A22 -= A21 A12 on the look-ahead columns
                gemm<T>('N', 'N', below, w, jb, minusOne, A(j + jb, j), lda, A(j, j + jb), lda, one,
                        A(j + jb, j + jb), lda);
                // P = A(j+jb:m, j+jb:j+jb+w), the next panel
                cudalib::getMatrixAsync<T>(below, w, P, below, A(j + jb, j + jb), lda, s);
            }

            // The rest of the trailing matrix, while the host factors the next panel.
            const int rest = right - jb;
            if (rest <= 0) continue;
            // A(:, j+2jb:n) = P_k A(:, j+2jb:n)
            laswp<T>(rest, A(0, j + 2 * jb), lda, j + 1, j + jb, piv, 1);
            // A12 = L11^-1 A12 on the remaining columns
            trsm<T>('L', 'L', 'N', 'U', jb, rest, one, A(j, j), lda, A(j, j + 2 * jb), lda);
            // A22 -= A21 A12 on the remaining columns
            if (below > 0)
                gemm<T>('N', 'N', below, rest, jb, minusOne, A(j + jb, j), lda, A(j, j + 2 * jb), lda, one,
                        A(j + jb, j + 2 * jb), lda);
        }
        mirror.copyBack();
    }
    if (singular != 0) throwDataError(singular);
}

#define VEXA_INSTANTIATE_GETRF(T)                            \
    template void getrf<T>(int, int, T*, int, int*);         \
    template void getrfGeneral<T>(int, int, T*, int, int*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_GETRF)
#undef VEXA_INSTANTIATE_GETRF

}  // namespace vexa
