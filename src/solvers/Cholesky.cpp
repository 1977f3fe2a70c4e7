#include "solvers/Cholesky.h"

#include "basic/Transpose.h"
#include "blas/Gemm.h"
#include "blas/Syrk.h"
#include "blas/Trsm.h"
#include "cudalib/ManagedMemory.h"
#include "cudalib/PageLockedAllocator.h"
#include "cudalib/Transfers.h"
#include "hostlapack/HostFactor.h"
#include "runtime/Exceptions.h"
#include "runtime/Streams.h"
#include "runtime/Tuning.h"
#include "solvers/MatrixView.h"
#include "vexa.h"

#include <cublas.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vexa {

namespace {

// Sets the device BLAS kernel stream to `stream` for its lifetime and back to the
// default stream when it ends, also while an error leaves.
class KernelStreamScope {
public:
    KernelStreamScope() = default;
    KernelStreamScope(const KernelStreamScope&) = delete;
    KernelStreamScope& operator=(const KernelStreamScope&) = delete;
    ~KernelStreamScope() { reset(); }
    void set(cudaStream_t stream) { cublasSetKernelStream(stream); }
    void reset() { cublasSetKernelStream(nullptr); }
};

// The whole matrix factored by the host LAPACK; the partial factor is copied back also
// when the host reports a data error, which then propagates unless the copy fails: a
// failed copy is reported as on the success path.
template <class T>
void potrfOnHost(char uplo, int n, T* A, int lda) {
    std::vector<T> a(static_cast<std::size_t>(n) * n, T(0));
    cudalib::getMatrix<T>(n, n, a.data(), n, A, lda);
    try {
        // A = L L^H or U^H U
        hostPotrf<T>(uplo, n, a.data(), n);
    } catch (const InfoException& e) {
        if (e.status() != vexaDataError) throw;
        cudalib::setMatrix<T>(n, n, A, lda, a.data(), n);
        throw;
    }
    cudalib::setMatrix<T>(n, n, A, lda, a.data(), n);
}

// The blocked lower factorisation A = L L^H, block columns of nb.
template <class T>
void potrfBlockedLower(int n, T* A, int lda, int nb) {
    const char t = blasTrans<T>('C');
    cudalib::ManagedMemory<T, cudalib::PageLockedAllocator> buffer(nb * nb);
    CudaStream transfer;
    CudaStream update;
    KernelStreamScope kernelStream;

    for (int j = 0; j < n; j += nb) {
        const int jb = std::min(nb, n - j);
        const int below = n - j - jb;
        T* Ajj = elementAt(A, lda, j, j);
        T* Aj0 = elementAt(A, lda, j, 0);
        T* A20 = elementAt(A, lda, j + jb, 0);
        T* A21 = elementAt(A, lda, j + jb, j);

        // A(j, j) -= A(j, 0:j) * A(j, 0:j)^H, lower triangle, on the default stream
        herk<T>('L', 'N', jb, j, RealOf<T>(-1), Aj0, lda, RealOf<T>(1), Ajj, lda);
        cudalib::getMatrixAsync<T>(jb, jb, buffer.data(), nb, Ajj, lda, transfer.handle());
        if (below > 0) {
            kernelStream.set(update.handle());
            // A21 -= A20 * A(j, 0:j)^H, on the update stream
            gemm<T>('N', t, below, jb, j, T(-1), A20, lda, Aj0, lda, T(1), A21, lda);
        }
        transfer.synchronize();
        try {
            // A(j, j) = L(j, j) L(j, j)^H on the host
            hostPotrf<T>('L', jb, buffer.data(), nb);
        } catch (const InfoException& e) {
            if (e.status() != vexaDataError || e.info() <= 0) throw;
            cudalib::setMatrix<T>(jb, jb, Ajj, lda, buffer.data(), nb);
            throwDataError(j + e.info());
        }
        cudalib::setMatrixAsync<T>(jb, jb, Ajj, lda, buffer.data(), nb, transfer.handle());
        update.synchronize();
        transfer.synchronize();
        if (below > 0) {
            kernelStream.reset();
            // A21 = A21 * L(j, j)^-H, on the default stream
            trsm<T>('R', 'L', t, 'N', below, jb, T(1), Ajj, lda, A21, lda);
        }
    }
}

}  // namespace

void checkPotrf(char& uplo, int n, const void* A, int lda) {
    uplo = toUpper(uplo);
    if (!isOneOf(uplo, "UL")) throwArgumentError(-1);
    if (n < 0) throwArgumentError(-2);
    if (lda < std::max(1, n)) throwArgumentError(-4);
    if (n != 0 && A == nullptr) throwArgumentError(-3);
}

template <class T>
void potrf(char uplo, int n, T* A, int lda) {
    checkPotrf(uplo, n, A, lda);
    if (n == 0) return;
    const int nb = potrfBlockSize<T>();
    if (n <= nb) {
        potrfOnHost<T>(uplo, n, A, lda);
        return;
    }
    // The upper form is factored as the lower form of A^H.
    const bool upper = uplo == 'U';
    if (upper) {
        // A = A^H; a refused transposition leaves here, A as it was
        TransposeInplace<T, true>(A, lda, n);
        cudalib::CudaErrorCheck refused;
    }
    try {
        potrfBlockedLower<T>(n, A, lda, nb);
    } catch (...) {
        if (upper) {
            try {
                // A = A^H: the partial factor back in the upper triangle
                TransposeInplace<T, true>(A, lda, n);
            } catch (...) {
                // the factorisation's error is the one reported
            }
        }
        throw;
    }
    // A = A^H: U = L^H in the upper triangle, the lower one as it was
    if (upper) TransposeInplace<T, true>(A, lda, n);
}

void checkPotrs(char& uplo, int n, int nrhs, const void* A, int lda, const void* B, int ldb) {
    uplo = toUpper(uplo);
    if (!isOneOf(uplo, "UL")) throwArgumentError(-1);
    if (n < 0) throwArgumentError(-2);
    if (nrhs < 0) throwArgumentError(-3);
    if (lda < std::max(1, n)) throwArgumentError(-5);
    if (ldb < std::max(1, n)) throwArgumentError(-7);
    if (n == 0 || nrhs == 0) return;
    if (A == nullptr) throwArgumentError(-4);
    if (B == nullptr) throwArgumentError(-6);
}

template <class T>
void potrs(char uplo, int n, int nrhs, const T* A, int lda, T* B, int ldb) {
    checkPotrs(uplo, n, nrhs, A, lda, B, ldb);
    if (n == 0 || nrhs == 0) return;
    if (uplo == 'U') {
        // B = U^-H B
        trsm<T>('L', 'U', 'C', 'N', n, nrhs, T(1), A, lda, B, ldb);
        // B = U^-1 B
        trsm<T>('L', 'U', 'N', 'N', n, nrhs, T(1), A, lda, B, ldb);
    } else {
        // B = L^-1 B
        trsm<T>('L', 'L', 'N', 'N', n, nrhs, T(1), A, lda, B, ldb);
        // B = L^-H B
        trsm<T>('L', 'L', 'C', 'N', n, nrhs, T(1), A, lda, B, ldb);
    }
}

void posvCheckArgs(char& uplo, int n, int nrhs, const void* A, int lda, const void* B, int ldb) {
    uplo = toUpper(uplo);
    if (!isOneOf(uplo, "UL")) throwArgumentError(-1);
    if (n < 0) throwArgumentError(-2);
    if (nrhs < 0) throwArgumentError(-3);
    if (lda < std::max(1, n)) throwArgumentError(-5);
    if (ldb < std::max(1, n)) throwArgumentError(-7);
    if (n <= 0) return;
    if (A == nullptr) throwArgumentError(-4);
    if (B == nullptr && nrhs > 0) throwArgumentError(-6);
}

template <class T>
void posv(char uplo, int n, int nrhs, T* A, int lda, T* B, int ldb) {
    posvCheckArgs(uplo, n, nrhs, A, lda, B, ldb);
    // A = L L^H or U^H U
    potrf<T>(uplo, n, A, lda);
    // B = A^-1 B
    potrs<T>(uplo, n, nrhs, A, lda, B, ldb);
}

#define VEXA_INSTANTIATE(T)                                                  \
    template void potrf<T>(char, int, T*, int);                              \
    template void potrs<T>(char, int, int, const T*, int, T*, int);          \
    template void posv<T>(char, int, int, T*, int, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE)
#undef VEXA_INSTANTIATE

}  // namespace vexa
