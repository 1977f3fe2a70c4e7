#include "ev/Geev.h"

#include "basic/Copy.h"
#include "basic/LACPY.h"
#include "basic/SafeRangeScaling.h"
#include "basic/Set.h"
#include "cudalib/BufferPool.h"
#include "cudalib/Transfers.h"
#include "ev/Gebal.h"
#include "ev/GeevNormalize.h"
#include "ev/Gehrd.h"
#include "ev/Orghr.h"
#include "hostlapack/HostLapack.h"
#include "qr/QrSupport.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"

#include <algorithm>
#include <vector>

namespace vexa {

namespace {

// The check of both forms; the real form has one more argument (wi) before vl, which
// moves the positions of vl, ldvl, vr and ldvr by one.
void geevCheck(bool real, char& jobvl, char& jobvr, int n, const void* A, int lda, const void* w1, const void* w2,
               const void* vl, int ldvl, const void* vr, int ldvr) {
    const int shift = real ? 1 : 0;
    jobvl = toUpper(jobvl);
    jobvr = toUpper(jobvr);
    if (!isOneOf(jobvl, "VN")) throwArgumentError(-1);
    if (!isOneOf(jobvr, "VN")) throwArgumentError(-2);
    if (n < 0) throwArgumentError(-3);
    if (lda < std::max(1, n)) throwArgumentError(-5);
    if (ldvl < 1 || (jobvl == 'V' && ldvl < n)) throwArgumentError(-(8 + shift));
    if (ldvr < 1 || (jobvr == 'V' && ldvr < n)) throwArgumentError(-(10 + shift));
    if (n == 0) return;
    if (A == nullptr) throwArgumentError(-4);
    if (w1 == nullptr) throwArgumentError(-6);
    if (real && w2 == nullptr) throwArgumentError(-7);
    if (jobvl == 'V' && vl == nullptr) throwArgumentError(-(7 + shift));
    if (jobvr == 'V' && vr == nullptr) throwArgumentError(-(9 + shift));
}

// The eigenvalues of the host copy H by xHSEQR: wr and wi (w2) for the real types, w
// (w1) for the complex ones.
template <class T>
void hessenbergQr(char job, char compz, int n, int ilo, int ihi, T* H, T* w1, T* w2, T* Z, int ldz) {
    if constexpr (isComplex<T>)
        hostHseqr<T>(job, compz, n, ilo, ihi, H, n, w1, Z, ldz);
    else
        hostHseqr<T>(job, compz, n, ilo, ihi, H, n, w1, w2, Z, ldz);
}

template <class T>
void normalize(int n, const T* wi, T* V) {
    if constexpr (isComplex<T>)
        geevNormalizeVectors<T>(n, V, n);
    else
        geevNormalizeVectors<T>(n, wi, V, n);
}

// The driver for both forms, after the check: w2 is wi for the real types and null for
// the complex ones.
template <class T>
void geevChecked(char jobvl, char jobvr, int n, T* A, int lda, T* w1, T* w2, T* vl, int ldvl, T* vr, int ldvr) {
    using R = RealOf<T>;
    if (n == 0) return;
    const bool wantvl = jobvl == 'V', wantvr = jobvr == 'V';
    if (n == 1) {
        copySingle<T>(w1, A);
        if (w2 != nullptr) SetSingle<0, T>(w2);
        if (wantvl) SetSingle<1, T>(vl);
        if (wantvr) SetSingle<1, T>(vr);
        return;
    }

    const auto scale = cudalib::DeviceBufferPool<R>::acquire(n);
    const auto tau = cudalib::DeviceBufferPool<T>::acquire(n);
    // The host copies are made before A is first written, so a size that cannot be
    // served is refused with A unchanged.
    const std::size_t nn = qr::hostCount(n, n);
    std::vector<T> e1(n), e2(w2 != nullptr ? n : 0), H(nn), VL(wantvl ? nn : 0), VR(wantvr ? nn : 0);
    std::vector<R> scaleHost(n);

    // A scaled into the safe range, then A := D^-1 P^T A P D and Q^H A Q = H on rows and
    // columns ilo..ihi
    const SafeRangeScaling<T> scaling(n, n, A, lda);
    int ilo = 1, ihi = n;
    gebal<T>('B', n, A, lda, &ilo, &ihi, scale.data());
    gehrd<T>(n, ilo, ihi, A, lda, tau.data());
    // Q into vl (or vr when only right vectors are wanted)
    T* const q = wantvl ? vl : wantvr ? vr : nullptr;
    const int ldq = wantvl ? ldvl : ldvr;
    if (q != nullptr) {
        lacpy<T>('L', n, n, A, lda, q, ldq);
        orghr<T>(n, ilo, ihi, q, ldq, tau.data());
    }

    cudalib::getVector<R>(n, scaleHost.data(), scale.data());
    cudalib::getMatrix<T>(n, n, H.data(), n, A, lda);
    if (q == nullptr) {
        // eigenvalues only
        hessenbergQr<T>('E', 'N', n, ilo, ihi, H.data(), e1.data(), e2.data(), nullptr, isComplex<T> ? 1 : n);
    } else {
        std::vector<T>& Q = wantvl ? VL : VR;
        cudalib::getMatrix<T>(n, n, Q.data(), n, q, ldq);
        // H = Z T Z^H with the Schur vectors Z := Q Z
        hessenbergQr<T>('S', 'V', n, ilo, ihi, H.data(), e1.data(), e2.data(), Q.data(), n);
        char side = wantvl ? 'L' : 'R';
        if (wantvl && wantvr) {
            hostLacpy<T>('F', n, n, VL.data(), n, VR.data(), n);
            side = 'B';
        }
        // eigenvectors of T, multiplied by the Schur vectors
        T placeholder{};
        int m = 0;
        hostTrevc<T>(side, 'B', nullptr, n, H.data(), n, wantvl ? VL.data() : &placeholder, n,
                     wantvr ? VR.data() : &placeholder, n, n, &m);
        // undo the balancing, then normalise
        auto finish = [&](char letter, std::vector<T>& V) {
            hostGebak<T>('B', letter, n, ilo, ihi, scaleHost.data(), n, V.data(), n);
            normalize<T>(n, e2.data(), V.data());
        };
        if (wantvl) finish('L', VL);
        if (wantvr) finish('R', VR);
    }

    // the eigenvalues of A from those of the scaled matrix
    cudalib::setVector<T>(n, w1, e1.data());
    if (w2 != nullptr) cudalib::setVector<T>(n, w2, e2.data());
    scaling.undo(n, w1);
    if (w2 != nullptr) scaling.undo(n, w2);
    cudalib::setMatrix<T>(n, n, A, lda, H.data(), n);
    if (wantvl) cudalib::setMatrix<T>(n, n, vl, ldvl, VL.data(), n);
    if (wantvr) cudalib::setMatrix<T>(n, n, vr, ldvr, VR.data(), n);
}

}  // namespace

void geevCheckArgsReal(char& jobvl, char& jobvr, int n, const void* A, int lda, const void* wr, const void* wi,
                       const void* vl, int ldvl, const void* vr, int ldvr) {
    geevCheck(true, jobvl, jobvr, n, A, lda, wr, wi, vl, ldvl, vr, ldvr);
}

void geevCheckArgsComplex(char& jobvl, char& jobvr, int n, const void* A, int lda, const void* w, const void* vl,
                          int ldvl, const void* vr, int ldvr) {
    geevCheck(false, jobvl, jobvr, n, A, lda, w, nullptr, vl, ldvl, vr, ldvr);
}

template <class T>
std::enable_if_t<!isComplex<T>> geev(char jobvl, char jobvr, int n, T* A, int lda, T* wr, T* wi, T* vl, int ldvl,
                                     T* vr, int ldvr) {
    geevCheckArgsReal(jobvl, jobvr, n, A, lda, wr, wi, vl, ldvl, vr, ldvr);
    geevChecked<T>(jobvl, jobvr, n, A, lda, wr, wi, vl, ldvl, vr, ldvr);
}

template <class T>
std::enable_if_t<isComplex<T>> geev(char jobvl, char jobvr, int n, T* A, int lda, T* w, T* vl, int ldvl, T* vr,
                                    int ldvr) {
    geevCheckArgsComplex(jobvl, jobvr, n, A, lda, w, vl, ldvl, vr, ldvr);
    geevChecked<T>(jobvl, jobvr, n, A, lda, w, nullptr, vl, ldvl, vr, ldvr);
}

template void geev<float>(char, char, int, float*, int, float*, float*, float*, int, float*, int);
template void geev<double>(char, char, int, double*, int, double*, double*, double*, int, double*, int);
template void geev<Complex<float>>(char, char, int, Complex<float>*, int, Complex<float>*, Complex<float>*, int,
                                   Complex<float>*, int);
template void geev<Complex<double>>(char, char, int, Complex<double>*, int, Complex<double>*, Complex<double>*, int,
                                    Complex<double>*, int);

}  // namespace vexa
