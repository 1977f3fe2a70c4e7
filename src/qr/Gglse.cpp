// Equality-constrained least squares as LAPACK's xGGLSE: the generalized RQ
// factorisation of (B, A), two triangular solves, the residual and the back
// transformation, all on the GPU.
#include "qr/Gglse.h"

#include "cudalib/BufferPool.h"
#include "cudalib/DeviceBlas.h"
#include "qr/Ggrqf.h"
#include "qr/Ormqr.h"
#include "qr/Ormrq.h"
#include "qr/QrSupport.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"
#include "solvers/TriangularSolve.h"
#include "vexa.h"

#include <algorithm>

namespace vexa {

void gglseCheckArgs(int m, int n, int p, const void* A, int lda, const void* B, int ldb, const void* c, const void* d,
                    const void* x) {
    if (m < 0) throwArgumentError(-1);
    if (n < 0) throwArgumentError(-2);
    if (p > n || p < 0 || p < n - m) throwArgumentError(-3);
    if (lda < std::max(1, m)) throwArgumentError(-5);
    if (ldb < std::max(1, p)) throwArgumentError(-7);
    if (n == 0) return;
    if (A == nullptr) throwArgumentError(-4);
    if (B == nullptr && p > 0) throwArgumentError(-6);
    if (c == nullptr) throwArgumentError(-8);
    if (d == nullptr && p > 0) throwArgumentError(-9);
    if (x == nullptr) throwArgumentError(-10);
}

namespace {

// Runs a triangular solve; an exactly singular factor becomes the data error `info`.
template <class Solve>
void solveOrReport(int info, Solve&& solve) {
    try {
        solve();
    } catch (const InfoException& e) {
        if (e.status() == vexaDataError && e.info() > 0) throwDataError(info);
        throw;
    }
}

}  // namespace

template <class T>
void gglse(int m, int n, int p, T* A, int lda, T* B, int ldb, T* c, T* d, T* x) {
    gglseCheckArgs(m, n, p, A, lda, B, ldb, c, d, x);
    if (n == 0) return;
    const char tq = blasTrans<T>('C');
    const int mn = std::min(m, n), r = n - p;
    const T one(1), minusOne(-1);
    auto taub = cudalib::DeviceBufferPool<T>::acquire(p);
    auto taua = cudalib::DeviceBufferPool<T>::acquire(mn);

    // B Q^H = (0, T12), Z^H A Q^H = R
    ggrqf<T>(p, m, n, B, ldb, taub.data(), A, lda, taua.data());
    // c = Z^H c
    ormqr<T>('L', tq, m, 1, mn, A, lda, taua.data(), c, std::max(1, m));
    if (p > 0) {
        // d = T12^-1 d
        solveOrReport(1, [&] { trtrs<T>('U', 'N', 'N', p, 1, qr::at(B, ldb, 0, r), ldb, d, p); });
        // x(r:n) = d
        cublasCall::copy(p, d, 1, x + r, 1);
        // c(0:r) -= A(0:r, r:n) d
        cublasCall::gemv('N', r, p, minusOne, qr::at(A, lda, 0, r), lda, d, 1, one, c, 1);
    }
    if (p < n) {
        // c(0:r) = R11^-1 c(0:r); x(0:r) = c(0:r)
        solveOrReport(2, [&] { trtrs<T>('U', 'N', 'N', r, 1, A, lda, c, r); });
        cublasCall::copy(r, c, 1, x, 1);
    }
    // The residual components c(r:r+nr) -= R(r:r+nr, r:n) d, nr rows of R below R11
    int nr = p;
    if (m < n) {
        nr = m + p - n;
        // c(r:r+nr) -= A(r:r+nr, m:n) d(nr:p)
        if (nr > 0) cublasCall::gemv('N', nr, n - m, minusOne, qr::at(A, lda, r, m), lda, d + nr, 1, one, c + r, 1);
    }
    if (nr > 0) {
        // d(0:nr) = U d(0:nr), U the upper triangle of A(r:r+nr, r:r+nr); c(r:r+nr) -= d(0:nr)
        cublasCall::trmv('U', 'N', 'N', nr, qr::at(A, lda, r, r), lda, d, 1);
        cublasCall::axpy(nr, minusOne, d, 1, c + r, 1);
    }
    // x = Q^H x
    ormrq<T>('L', tq, n, 1, p, B, ldb, taub.data(), x, n);
}

#define VEXA_INSTANTIATE_GGLSE(T) template void gglse<T>(int, int, int, T*, int, T*, int, T*, T*, T*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_GGLSE)
#undef VEXA_INSTANTIATE_GGLSE

}  // namespace vexa
