/*
 * Overwrites one triangle of a device matrix with its inverse, in a single host round trip when it
 * fits one block and by block columns otherwise. Each block column is multiplied by the part
 * already inverted, solved against its own diagonal block, and only then is that block inverted
 * through a host buffer. This dependence fixes the direction: upper runs left to right, lower
 * right to left. The general inverse checks its own arguments, then delegates with a non-unit
 * diagonal.
 */
#include "solvers/TriangularInverse.h"

#include "blas/Trsm.h"
#include "cudalib/DeviceBlas.h"
#include "cudalib/Transfers.h"
#include "hostlapack/HostFactor.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "solvers/ZeroDiagonalCheck.h"
#include "solvers/MatrixView.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vexa {

// The first failure wins. For n = 0 a null A passes, but lda must still be at least 1.
void checkTrtri(char& uplo, char& diag, int n, const void* A, int lda) {
    uplo = toUpper(uplo);
    diag = toUpper(diag);
    if (!isOneOf(uplo, "UL")) throwArgumentError(-1);
    if (!isOneOf(diag, "UN")) throwArgumentError(-2);
    if (n < 0) throwArgumentError(-3);
    if (lda < std::max(1, n)) throwArgumentError(-5);
    if (n > 0 && A == nullptr) throwArgumentError(-4);
}

// A is tested before lda, the reverse of checkTrtri: with both wrong this reports -3, the other
// -5.
void checkTriangularInverse(char& uplo, int n, const void* A, int lda) {
    uplo = toUpper(uplo);
    if (!isOneOf(uplo, "UL")) throwArgumentError(-1);
    if (n < 0) throwArgumentError(-2);
    if (A == nullptr && n > 0) throwArgumentError(-3);
    if (lda < std::max(1, n)) throwArgumentError(-4);
}

namespace {

// Inverts the jb x jb diagonal block starting at A(j, j) on the host, through `buffer`.
template <class T>
void invertDiagonalBlock(char uplo, char diag, int j, int jb, T* A, int lda, std::vector<T>& buffer) {
    T* Ajj = elementAt(A, lda, j, j);
    // The block is packed with leading dimension jb, so buffer needs at least jb * jb elements.
    cudalib::getMatrix<T>(jb, jb, buffer.data(), jb, Ajj, lda);
    // A(j, j) = A(j, j)^-1
    hostTrtri<T>(uplo, diag, jb, buffer.data(), jb);
    cudalib::setMatrix<T>(jb, jb, Ajj, lda, buffer.data(), jb);
}

}  // namespace

template <class T>
void trtri(char uplo, char diag, int n, T* A, int lda) {
    checkTrtri(uplo, diag, n, A, lda);
    if (n == 0) return;
    // Runs before anything is written, which is what leaves A unchanged on a zero diagonal.
    if (diag == 'N') checkNonzeroDiagonal<T>(n, A, lda);

    constexpr int nb = kTrtriBlockSize;
    const T one(1);
    const T minusOne(-1);
    if (n <= nb) {
        // A = A^-1, whole, on the host.
        std::vector<T> buffer(static_cast<std::size_t>(n) * n, T(0));
        invertDiagonalBlock(uplo, diag, 0, n, A, lda, buffer);
        return;
    }

    // Sized for a full block and reused; a shorter last block fills only part of it.
    std::vector<T> buffer(static_cast<std::size_t>(nb) * nb, T(0));
    if (uplo == 'U') {
        // For n = 1200, j takes 0, 512 and 1024 with jb 512, 512 and 176; at j = 0 there are no
        // rows above to update.
        for (int j = 0; j < n; j += nb) {
            const int jb = std::min(nb, n - j);
            T* A1j = elementAt(A, lda, 0, j);
            // A(0:j, j:j+jb) = A(0:j, 0:j)^-1 * A(0:j, j:j+jb), the leading triangle already inverted
            cublasCall::trmm('L', 'U', 'N', diag, j, jb, one, A, lda, A1j, lda);
            // A(0:j, j:j+jb) = -A(0:j, j:j+jb) * A(j, j)^-1
            trsm<T>('R', 'U', 'N', diag, j, jb, minusOne, elementAt(A, lda, j, j), lda, A1j, lda);
            // Must come last, since the solve above needs the original diagonal block.
            invertDiagonalBlock('U', diag, j, jb, A, lda, buffer);
        }
    } else {
        // Starts at the last block boundary below n: 1024 for n = 1200, and 512 for n = 1024,
        // where n / nb would give an empty block.
        for (int j = ((n - 1) / nb) * nb; j >= 0; j -= nb) {
            const int jb = std::min(nb, n - j);
            const int below = n - j - jb;
            if (below > 0) {
                T* A21 = elementAt(A, lda, j + jb, j);
                // A21 = A22^-1 * A21, the trailing triangle already inverted
                cublasCall::trmm('L', 'L', 'N', diag, below, jb, one, elementAt(A, lda, j + jb, j + jb), lda, A21,
                                 lda);
                // A21 = -A21 * A11^-1
                trsm<T>('R', 'L', 'N', diag, below, jb, minusOne, elementAt(A, lda, j, j), lda, A21, lda);
            }
            invertDiagonalBlock('L', diag, j, jb, A, lda, buffer);
        }
    }
}

template <class T>
void triangularInverse(char uplo, int n, T* A, int lda) {
    checkTriangularInverse(uplo, n, A, lda);
    if (n == 0) return;
    trtri<T>(uplo, 'N', n, A, lda);
}

#define VEXA_INSTANTIATE(T)                                   \
    template void trtri<T>(char, char, int, T*, int);         \
    template void triangularInverse<T>(char, int, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE)
#undef VEXA_INSTANTIATE

}  // namespace vexa
