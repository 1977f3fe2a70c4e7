#include "syev/SytrdBand.h"

#include "basic/ArgumentChecks.h"
#include "basic/Conjugate.h"
#include "basic/Copy.h"
#include "basic/Set.h"
#include "basic/Transpose.h"
#include "cudalib/BlasAllocator.h"
#include "cudalib/BufferPool.h"
#include "cudalib/ManagedMemory.h"
#include "cudalib/Transfers.h"
#include "hostlapack/HostLapack.h"
#include "qr/QrSupport.h"
#include "runtime/Tuning.h"
#include "syev/BandUpdates.h"
#include "syev/OrgtrBand.h"

#include <algorithm>
#include <vector>

namespace vexa {

namespace {

// A device matrix of rows x cols with the padded pitch, and its leading dimension.
template <class T>
struct PaddedMatrix {
    PaddedMatrix(int rows, int cols) : memory(dim3(unsigned(rows), unsigned(cols), 1)) {}
    T* data() const { return memory.data(); }
    int ld() const { return std::max(1, int(memory.leadingDimension())); }
    cudalib::ManagedMemory<T, BlasAllocator> memory;
};

}  // namespace

void sytrdBandCheckArgs(char* vect, char* uplo, int n, int kd, const void* A, int lda, const void* d, const void* e,
                        const void* tau, const void* Q, int ldq) {
    checkLetter(*vect, "NVU", 1);
    checkLetter(*uplo, "UL", 2);
    checkNotNegative(n, 3);
    if (n > 0 && (kd < 1 || kd > n)) throwArgumentError(-4);
    if (n != 0) checkNotNull(A, 5);
    checkLeadingDimension(lda, n, 6);
    if (n != 0) checkNotNull(d, 7);
    if (n != 1) checkNotNull(e, 8);
    if (n != 1) checkNotNull(tau, 9);
    if (n != 0 && *vect == 'U') checkNotNull(Q, 10);
    if (*vect == 'U') checkLeadingDimension(ldq, n, 11);
}

template <class T>
void sytrdBand(char vect, char uplo, int n, int kd, T* A, int lda, RealOf<T>* d, RealOf<T>* e, T* tau, T* Q, int ldq) {
    using R = RealOf<T>;
    sytrdBandCheckArgs(&vect, &uplo, n, kd, A, lda, d, e, tau, Q, ldq);
    if (n == 0) return;
    if (n == 1) {
        copyComplexToReal(d, A);
        if (vect == 'V') SetSingle<1, T>(A);
        return;
    }

    const int nb = std::min(kd, sytrdBandBlockSize<T>());
    const int rows = n - kd;  // rows of the first panel, and leading dimension of the host panel
    const int ldab = kd + 1, hostLdab = 2 * (kd + 1);
    auto bandCopy = cudalib::DeviceBufferPool<T>::acquire(qr::workCount(ldab, n));
    const PaddedMatrix<T> W(n, nb), Y(n, nb), Z(n, nb), Tm(nb, nb);
    std::vector<T> band(qr::hostCount(hostLdab, n));
    std::vector<R> hd(static_cast<std::size_t>(n)), he(static_cast<std::size_t>(n - 1));
    std::vector<T> P(qr::hostCount(rows, nb)), htau(std::size_t(std::max(rows, 1)));
    std::vector<T> hW(qr::hostCount(rows, nb)), hY(qr::hostCount(rows, nb));
    std::vector<T> hQ(vect == 'N' ? 1 : qr::hostCount(n, n));

    if (uplo == 'U') {
        // the matrix into the lower triangle: A := A^T, the lower part conjugated
        TransposeInplace<T, false>(A, std::uint64_t(lda), std::uint64_t(n));
        conjugateMatrixLower(n, n, A, lda);
    }
    auto a = [A, lda](int r, int c) { return qr::at(A, lda, r, c); };

    // First stage: annihilate each panel below the band
    for (int j0 = 0; j0 < n - kd - 1; j0 += nb) {
        const int m = n - kd - j0, ib = std::min(nb, m - 1);
        // P = Q_p R_p, the panel A(kd+j0 : n, j0 : j0+ib) factored on the host
        cudalib::getMatrix<T>(m, ib, P.data(), rows, a(kd + j0, j0), lda);
        hostGeqrf<T>(m, ib, P.data(), rows, htau.data() + j0);
        const int kept = buildPanelWY<T>('L', m, ib, P.data(), rows, htau.data() + j0, hW.data(), rows, hY.data(), rows);
        cudalib::setMatrix<T>(m, ib, a(kd + j0, j0), lda, P.data(), rows);
        cudalib::setMatrix<T>(m, ib, W.data(), W.ld(), hW.data(), rows);
        cudalib::setMatrix<T>(m, ib, Y.data(), Y.ld(), hY.data(), rows);
        // the band columns beside the panel: A(kd+j0 : n, j0+ib : j0+kd) := Q_p^H A(...)
        bandSideUpdate<T>('L', m, kd - ib, kept, a(kd + j0, j0 + ib), lda, W.data(), W.ld(), Y.data(), Y.ld());
        // the trailing block: A(kd+j0 : n, kd+j0 : n) := Q_p^H A(...) Q_p
        symTwoSidedUpdate<T>('L', m, kept, a(kd + j0, kd + j0), lda, W.data(), W.ld(), Y.data(), Y.ld(), Z.data(),
                             Z.ld(), Tm.data(), Tm.ld());
    }
    if (rows > 0) {
        htau[std::size_t(rows - 1)] = T(0);
        cudalib::setVector<T>(rows, tau, htau.data());
    }

    // The band to the host, in lower band storage
    copyLowerBand<T>('L', n, kd, A, lda, bandCopy.data(), ldab);
    cudalib::getMatrix<T>(ldab, n, band.data(), hostLdab, bandCopy.data(), ldab);

    // Second stage on the host, with the factor formed or applied
    if (vect == 'N') {
        hostSbtrd<T>('N', 'L', n, kd, band.data(), hostLdab, hd.data(), he.data(), hQ.data(), n);
    } else {
        T* const target = vect == 'V' ? A : Q;
        const int ldt = vect == 'V' ? lda : ldq;
        if (vect == 'V')
            orgtrBand<T>('L', n, kd, A, lda, tau);  // A := Q1
        else
            ormtrBand<T>('R', 'L', 'N', n, kd, A, lda, tau, Q, ldq);  // Q := Q Q1
        cudalib::getMatrix<T>(n, n, hQ.data(), n, target, ldt);
        hostSbtrd<T>('U', 'L', n, kd, band.data(), hostLdab, hd.data(), he.data(), hQ.data(), n);
        cudalib::setMatrix<T>(n, n, target, ldt, hQ.data(), n);
    }
    cudalib::setVector<R>(n, d, hd.data());
    cudalib::setVector<R>(n - 1, e, he.data());
}

#define VEXA_INSTANTIATE_SYTRD_BAND(T) \
    template void sytrdBand<T>(char, char, int, int, T*, int, RealOf<T>*, RealOf<T>*, T*, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_SYTRD_BAND)
#undef VEXA_INSTANTIATE_SYTRD_BAND

}  // namespace vexa
