// LU factorisation of a large square matrix worked on in transposed form: B = A^T in
// place, so the row interchanges become column interchanges of B and the block rows of
// U come from triangular solves from the right. Each panel of A is formed in a device
// workspace in ordinary column-major form, so it travels to and from the host as one
// contiguous block.
#include "basic/LASWP.h"
#include "basic/Transpose.h"
#include "blas/Gemm.h"
#include "blas/Trsm.h"
#include "cudalib/CudaAllocator.h"
#include "cudalib/ManagedMemory.h"
#include "cudalib/PageLockedAllocator.h"
#include "cudalib/Transfers.h"
#include "runtime/Exceptions.h"
#include "runtime/Streams.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"
#include "solvers/Getrf.h"
#include "solvers/LuSupport.h"

#include <algorithm>

namespace vexa {

template <class T>
void getrfTransposed(int m, int n, T* a, int lda, int* ipiv) {
    const int nb = getrfBlockSize<T>();
    if (nb <= 1 || nb >= n) {
        getrfGeneral<T>(m, n, a, lda, ipiv);
        return;
    }
    const T one(1), minusOne(-1);
    // B(i, j) = A(j, i), held in a
    auto B = [a, lda](int i, int j) { return lu::block(a, lda, i, j); };
    const dim3 panelSize(static_cast<unsigned>(n), static_cast<unsigned>(nb), 1);
    int singular = 0;
    {
        cudalib::ManagedMemory<T, cudalib::PageLockedAllocator> hostBuffer(panelSize);
        cudalib::ManagedMemory<T, cudalib::CudaAllocator> deviceBuffer(panelSize);
        T* const P = hostBuffer.data();
        T* const W = deviceBuffer.data();
        // B = A^T
        TransposeInplace<T, false>(a, lda, n);
        CudaStream stream;
        cudalib::CudaErrorCheck pending;
        const cudaStream_t s = stream.handle();
        auto mirror = lu::pivotMirror(n, ipiv);
        int* const piv = mirror.data();

        // W = B(0:nb, 0:n)^T = A(0:n, 0:nb), the first panel
        Transpose<T, false>(W, n, B(0, 0), lda, nb, n);
        // P = W
        cudalib::getMatrixAsync<T>(n, nb, P, n, W, n, s);
        for (int j = 0; j < n; j += nb) {
            const int jb = std::min(nb, n - j);
            const int rows = n - j;
            const int t = n - j - jb;

            stream.synchronize();
            // P = P_k L_k U_k, the panel A(j:n, j:j+jb) factored on the host
            lu::factorPanel<T>(rows, jb, P, piv + j, j, singular);
            // W = P
            cudalib::setMatrixAsync<T>(rows, jb, W, rows, P, rows, s);
            lu::offsetPivots(piv, j, jb);
            // Look-ahead block: the rows of B that hold the next panel (none after the last).
            const int w = std::min(t, jb);
            // B(0:j+jb+w, :) = B(0:j+jb+w, :) P_k: the interchanges on the columns of A left
            // of the panel and on the look-ahead columns in one pass. It also swaps entries of
            // the panel's rows B(j:j+jb, j:n), harmlessly: the factored panel overwrites them
            // below.
            laswpCol<T>(j + jb + w, a, lda, j + 1, j + jb, piv, 1);
            if (t < 1) {
                stream.synchronize();
                // B(j:j+jb, j:n) = W^T, the last factored panel
                Transpose<T, false>(B(j, j), lda, W, rows, rows, jb);
                continue;
            }
            stream.synchronize();
            // B(j:j+jb, j:n) = W^T, the factored panel
            Transpose<T, false>(B(j, j), lda, W, rows, rows, jb);
            // B21 = B21 L11^-T (B21 = U12^T), on the look-ahead rows
            trsm<T>('R', 'U', 'N', 'U', w, jb, one, B(j, j), lda, B(j + jb, j), lda);
            // B22 -= B21 B12 (A22 -= L21 U12), on the look-ahead rows
            gemm<T>('N', 'N', w, t, jb, minusOne, B(j + jb, j), lda, B(j, j + jb), lda, one, B(j + jb, j + jb), lda);
            // W = B(j+jb:j+jb+w, j+jb:n)^T, the next panel
            Transpose<T, false>(W, t, B(j + jb, j + jb), lda, w, t);
            // P = W
            cudalib::getMatrixAsync<T>(t, w, P, t, W, t, s);

            // The remaining rows of B, while the host factors the next panel.
            const int rest = t - jb;
            if (rest <= 0) continue;
            // B(j+2jb:n, :) = B(j+2jb:n, :) P_k
            laswpCol<T>(rest, B(j + 2 * jb, 0), lda, j + 1, j + jb, piv, 1);
            // B21 = B21 L11^-T on the remaining rows
            trsm<T>('R', 'U', 'N', 'U', rest, jb, one, B(j, j), lda, B(j + 2 * jb, j), lda);
            // B22 -= B21 B12 on the remaining rows
            gemm<T>('N', 'N', rest, t, jb, minusOne, B(j + 2 * jb, j), lda, B(j, j + jb), lda, one,
                    B(j + 2 * jb, j + jb), lda);
        }
        // A = B^T, the factors in ordinary layout
        TransposeInplace<T, false>(a, lda, n);
        mirror.copyBack();
    }
    if (singular != 0) throwDataError(singular);
}

#define VEXA_INSTANTIATE_GETRF_TRANSPOSED(T) template void getrfTransposed<T>(int, int, T*, int, int*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_GETRF_TRANSPOSED)
#undef VEXA_INSTANTIATE_GETRF_TRANSPOSED

}  // namespace vexa
