// Band Cholesky factorisation: host path for narrow bands, blocked hybrid path otherwise.
#include "solvers/Pbtrf.h"

#include "basic/Copy.h"
#include "blas/Gemm.h"
#include "blas/Syrk.h"
#include "blas/Trsm.h"
#include "cudalib/BufferPool.h"
#include "cudalib/ManagedMemory.h"
#include "cudalib/PageLockedAllocator.h"
#include "cudalib/Transfers.h"
#include "hostlapack/HostFactor.h"
#include "runtime/Exceptions.h"
#include "runtime/Status.h"
#include "runtime/Streams.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"
#include "solvers/BandSupport.h"

#include <cuda_runtime.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vexa {

void pbtrfCheckArgs(char& uplo, int n, int kd, const void* ab, int ldab) {
    uplo = toUpper(uplo);
    if (!isOneOf(uplo, "LU")) throwArgumentError(-1);
    if (n < 0) throwArgumentError(-2);
    if (kd < 0) throwArgumentError(-3);
    if (ab == nullptr && n != 0) throwArgumentError(-4);
    if (kd >= ldab) throwArgumentError(-5);
}

namespace {

template <class T>
using HostBuffer = cudalib::ManagedMemory<T, cudalib::PageLockedAllocator>;

// Whether a failure is the data error of a host factorisation.
bool isDataError(const InfoException& e) { return e.status() == vexaDataError && e.info() > 0; }

// Narrow band: the whole band through the host PBTRF. After a data error the partial
// factor still goes back to the device.
template <class T>
void pbtrfOnHost(char uplo, int n, int kd, T* ab, int ldab) {
    std::vector<T> band(static_cast<std::size_t>(bufferCount(kd + 1, n)), T(0));
    cudalib::getMatrix<T>(kd + 1, n, band.data(), kd + 1, ab, ldab);
    try {
        hostPbtrf<T>(uplo, n, kd, band.data(), kd + 1);
    } catch (const InfoException& e) {
        if (isDataError(e)) cudalib::setMatrix<T>(kd + 1, n, ab, ldab, band.data(), kd + 1);
        throw;
    }
    cudalib::setMatrix<T>(kd + 1, n, ab, ldab, band.data(), kd + 1);
}

// One call of the blocked path. V(a, b) is the zero-based element A(a, b) of the matrix
// in the band; with the leading dimension ldab - 1 every block of A inside the band is an
// ordinary column-major matrix from there. W(s, t) is an element of the work array.
template <class T>
class BlockedPbtrf {
public:
    BlockedPbtrf(char uplo, int n, int kd, T* ab, int ldab, int nb, T* work, T* block, CudaStream& stream)
        : upper_(uplo == 'U'), n_(n), kd_(kd), ab_(ab), ldab_(ldab), ld_(ldab - 1), nb_(nb), w_(work),
          h_(block), stream_(stream) {}

    void run();

private:
    T* V(int a, int b) const {
        const std::ptrdiff_t row = upper_ ? kd_ + a - b : a - b;
        return ab_ + row + static_cast<std::ptrdiff_t>(b) * ldab_;
    }
    T* AB(int r, int c) const { return ab_ + r + static_cast<std::ptrdiff_t>(c) * ldab_; }
    T* W(int s, int t) const { return w_ + s + static_cast<std::ptrdiff_t>(t) * nb_; }

    void fetchAhead(int first, int order) {
        cudalib::getMatrixAsync<T>(order, order, h_, nb_, V(first, first), ld_, stream_.handle());
    }
    void updateUpper(int j, int ib, int nextib, int i2, int i3);
    void updateLower(int j, int ib, int nextib, int i2, int i3);

    const bool upper_;
    const int n_, kd_;
    T* const ab_;
    const int ldab_, ld_, nb_;
    T* const w_;
    T* const h_;
    CudaStream& stream_;
};

template <class T>
void BlockedPbtrf<T>::run() {
    const char uplo = upper_ ? 'U' : 'L';
    // W := 0 (the triangle outside the band stays zero throughout)
    (void)cudaMemset(w_, 0, sizeof(T) * static_cast<std::size_t>(nb_) * nb_);
    fetchAhead(0, std::min(nb_, n_));
    for (int j = 0; j < n_; j += nb_) {
        const int ib = std::min(nb_, n_ - j);
        const int nextib = std::min(nb_, n_ - j - ib);
        stream_.synchronize();
        // A11 = U11^H U11 (L11 L11^H) on the host; a failing block goes back as it was left
        try {
            hostPotrf<T>(uplo, ib, h_, nb_);
        } catch (const InfoException& e) {
            if (!isDataError(e)) throw;
            cudalib::setMatrix<T>(ib, ib, V(j, j), ld_, h_, nb_);
            throwDataError(j + e.info());
        }
        cudalib::setMatrix<T>(ib, ib, V(j, j), ld_, h_, nb_);
        if (j + ib == n_) break;

        const int i2 = std::min(kd_ - ib, n_ - j - ib);  // order of A22 inside the band
        const int i3 = std::min(ib, n_ - j - kd_);       // columns of A13, rows of A31
        if (upper_)
            updateUpper(j, ib, nextib, i2, i3);
        else
            updateLower(j, ib, nextib, i2, i3);
        // the next block was not sent ahead: fetch it now that it is final
        if (i2 < ib && nextib > 0) cudalib::getMatrix<T>(nextib, nextib, h_, nb_, V(j + ib, j + ib), ld_);
    }
}

template <class T>
void BlockedPbtrf<T>::updateUpper(int j, int ib, int nextib, int i2, int i3) {
    using R = RealOf<T>;
    const int w = std::min(i2, ib), r = i2 - ib;
    if (i2 > 0) {
        // A12(:, 1 : w) := U11^-H A12(:, 1 : w)
        trsm<T>('L', 'U', 'C', 'N', ib, w, T(1), V(j, j), ld_, V(j, j + ib), ld_);
        // A22(1 : w, 1 : w) -= A12(:, 1 : w)^H A12(:, 1 : w)
        herk<T>('U', 'C', w, ib, R(-1), V(j, j + ib), ld_, R(1), V(j + ib, j + ib), ld_);
    }
    if (nextib > 0 && i2 >= ib) fetchAhead(j + ib, nextib);
    if (r > 0) {
        // A12(:, w + 1 : i2) := U11^-H A12(:, w + 1 : i2)
        trsm<T>('L', 'U', 'C', 'N', ib, r, T(1), V(j, j), ld_, V(j, j + 2 * ib), ld_);
        // A22(1 : w, w + 1 : i2) -= A12(:, 1 : w)^H A12(:, w + 1 : i2)
        gemm<T>('C', 'N', ib, r, ib, T(-1), V(j, j + ib), ld_, V(j, j + 2 * ib), ld_, T(1), V(j + ib, j + 2 * ib),
                ld_);
        // A22(w + 1 : i2, w + 1 : i2) -= A12(:, w + 1 : i2)^H A12(:, w + 1 : i2)
        herk<T>('U', 'C', r, ib, R(-1), V(j, j + 2 * ib), ld_, R(1), V(j + 2 * ib, j + 2 * ib), ld_);
    }
    if (i3 > 0) {
        // W := lower triangle of A13 (the part inside the band)
        for (int q = 0; q < i3; ++q) copyVector<T>(ib - q, W(q, q), 1, AB(0, j + kd_ + q), 1);
        // A13 := U11^-H A13
        trsm<T>('L', 'U', 'C', 'N', ib, i3, T(1), V(j, j), ld_, w_, nb_);
        // A23 -= A12^H A13
        if (i2 > 0) gemm<T>('C', 'N', i2, i3, ib, T(-1), V(j, j + ib), ld_, w_, nb_, T(1), V(j + ib, j + kd_), ld_);
        // A33 -= A13^H A13
        herk<T>('U', 'C', i3, ib, R(-1), w_, nb_, R(1), V(j + kd_, j + kd_), ld_);
        // lower triangle of A13 := W
        for (int q = 0; q < i3; ++q) copyVector<T>(ib - q, AB(0, j + kd_ + q), 1, W(q, q), 1);
    }
}

template <class T>
void BlockedPbtrf<T>::updateLower(int j, int ib, int nextib, int i2, int i3) {
    using R = RealOf<T>;
    const int w = std::min(i2, ib), r = i2 - ib;
    if (i2 > 0) {
        // A21(1 : w, :) := A21(1 : w, :) L11^-H
        trsm<T>('R', 'L', 'C', 'N', w, ib, T(1), V(j, j), ld_, V(j + ib, j), ld_);
        // A22(1 : w, 1 : w) -= A21(1 : w, :) A21(1 : w, :)^H
        herk<T>('L', 'N', w, ib, R(-1), V(j + ib, j), ld_, R(1), V(j + ib, j + ib), ld_);
    }
    if (nextib > 0 && i2 >= ib) fetchAhead(j + ib, nextib);
    if (r > 0) {
        // A21(w + 1 : i2, :) := A21(w + 1 : i2, :) L11^-H
        trsm<T>('R', 'L', 'C', 'N', r, ib, T(1), V(j, j), ld_, V(j + 2 * ib, j), ld_);
        // A22(w + 1 : i2, 1 : w) -= A21(w + 1 : i2, :) A21(1 : w, :)^H
        gemm<T>('N', 'C', r, ib, ib, T(-1), V(j + 2 * ib, j), ld_, V(j + ib, j), ld_, T(1), V(j + 2 * ib, j + ib),
                ld_);
        // A22(w + 1 : i2, w + 1 : i2) -= A21(w + 1 : i2, :) A21(w + 1 : i2, :)^H
        herk<T>('L', 'N', r, ib, R(-1), V(j + 2 * ib, j), ld_, R(1), V(j + 2 * ib, j + 2 * ib), ld_);
    }
    if (i3 > 0) {
        // W := upper triangle of A31 (the part inside the band)
        for (int q = 0; q < ib; ++q) copyVector<T>(std::min(q + 1, i3), W(0, q), 1, AB(kd_ - q, j + q), 1);
        // A31 := A31 L11^-H
        trsm<T>('R', 'L', 'C', 'N', i3, ib, T(1), V(j, j), ld_, w_, nb_);
        // A32 -= A31 A21^H
        if (i2 > 0) gemm<T>('N', 'C', i3, i2, ib, T(-1), w_, nb_, V(j + ib, j), ld_, T(1), V(j + kd_, j + ib), ld_);
        // A33 -= A31 A31^H
        herk<T>('L', 'N', i3, ib, R(-1), w_, nb_, R(1), V(j + kd_, j + kd_), ld_);
        // upper triangle of A31 := W
        for (int q = 0; q < ib; ++q) copyVector<T>(std::min(q + 1, i3), AB(kd_ - q, j + q), 1, W(0, q), 1);
    }
}

}  // namespace

template <class T>
void pbtrf(char uplo, int n, int kd, T* ab, int ldab) {
    pbtrfCheckArgs(uplo, n, kd, ab, ldab);
    cudalib::CudaErrorCheck pending;  // a CUDA error left by earlier work is raised here
    if (n == 0) return;
    const int nb = pbtrfBlockSize<T>();
    if (kd < nb) {
        pbtrfOnHost<T>(uplo, n, kd, ab, ldab);
        return;
    }
    // released in the reverse order: stream, block buffer, work array
    const auto work = cudalib::DeviceBufferPool<T>::acquire(nb * nb);
    const HostBuffer<T> block(nb * nb);
    CudaStream stream;
    BlockedPbtrf<T>(uplo, n, kd, ab, ldab, nb, work.data(), block.data(), stream).run();
}

#define VEXA_INSTANTIATE_PBTRF(T) template void pbtrf<T>(char, int, int, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_PBTRF)
#undef VEXA_INSTANTIATE_PBTRF

}  // namespace vexa
