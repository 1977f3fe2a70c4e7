// Least squares through the QR factorisation (m >= n) or the LQ factorisation (m < n),
// with the reflector scalars in a pooled device buffer.
#include "qr/Gels.h"

#include "basic/LASET.h"
#include "basic/Set.h"
#include "cudalib/BufferPool.h"
#include "qr/Gelqf.h"
#include "qr/Geqrf.h"
#include "qr/Ormlq.h"
#include "qr/Ormqr.h"
#include "qr/QrSupport.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"
#include "solvers/TriangularSolve.h"

#include <algorithm>

namespace vexa {

void gelsCheckArgs(char& trans, int m, int n, int nrhs, const void* A, int lda, const void* B, int ldb) {
    trans = toUpper(trans);
    if (!isOneOf(trans, "NTC")) throwArgumentError(-1);
    if (m < 0) throwArgumentError(-2);
    if (n < 0) throwArgumentError(-3);
    if (nrhs < 0) throwArgumentError(-4);
    if (lda < std::max(1, m)) throwArgumentError(-6);
    if (ldb < std::max({1, m, n})) throwArgumentError(-8);
    if (std::min({m, n, nrhs}) == 0) return;
    if (A == nullptr) throwArgumentError(-5);
    if (B == nullptr) throwArgumentError(-7);
}

template <class T>
void gels(char trans, int m, int n, int nrhs, T* A, int lda, T* B, int ldb) {
    gelsCheckArgs(trans, m, n, nrhs, A, lda, B, ldb);
    auto tau = cudalib::DeviceBufferPool<T>::acquire(std::min(m, n));
    const char tq = blasTrans<T>('C');
    const bool notrans = trans == 'N';

    if (std::min({m, n, nrhs}) == 0) {
        // B(0:max(m, n), :) = 0; a B that has rows to clear must be there.
        if (std::max(m, n) > 0 && nrhs > 0 && B == nullptr) throwArgumentError(-7);
        laset<T>('F', std::max(m, n), nrhs, T(0), T(0), B, ldb);
        return;
    }
    if (m >= n) {
        // A = Q R
        geqrf<T>(m, n, A, lda, tau.data());
        if (notrans) {
            // B = Q^H B; B(0:n, :) = R^-1 B(0:n, :)
            ormqr<T>('L', tq, m, nrhs, n, A, lda, tau.data(), B, ldb);
            trtrs<T>('U', 'N', 'N', n, nrhs, A, lda, B, ldb);
        } else {
            // B(0:n, :) = R^-H B(0:n, :); B(n:m, :) = 0; B = Q B
            trtrs<T>('U', 'C', 'N', n, nrhs, A, lda, B, ldb);
            SetMatrix<0, T>(m - n, nrhs, qr::at(B, ldb, n, 0), ldb);
            ormqr<T>('L', 'N', m, nrhs, n, A, lda, tau.data(), B, ldb);
        }
    } else {
        // A = L Q
        gelqf<T>(m, n, A, lda, tau.data());
        if (notrans) {
            // B(0:m, :) = L^-1 B(0:m, :); B(m:n, :) = 0; B(0:n, :) = Q^H B(0:n, :)
            trtrs<T>('L', 'N', 'N', m, nrhs, A, lda, B, ldb);
            SetMatrix<0, T>(n - m, nrhs, qr::at(B, ldb, m, 0), ldb);
            ormlq<T>('L', tq, n, nrhs, m, A, lda, tau.data(), B, ldb);
        } else {
            // B(0:n, :) = Q B(0:n, :); B(0:m, :) = L^-H B(0:m, :)
            ormlq<T>('L', 'N', n, nrhs, m, A, lda, tau.data(), B, ldb);
            trtrs<T>('L', 'C', 'N', m, nrhs, A, lda, B, ldb);
        }
    }
}

#define VEXA_INSTANTIATE_GELS(T) template void gels<T>(char, int, int, int, T*, int, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_GELS)
#undef VEXA_INSTANTIATE_GELS

}  // namespace vexa
