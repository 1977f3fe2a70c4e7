// The bidiagonal QR iteration: zero-shift and shifted implicit QR sweeps chased in
// either direction, with relative-accuracy convergence tests, on host copies of d and
// e. Each sweep's rotations are collected in four sections of one host array, copied
// to the device in one transfer and applied by lasr from the right to U and to VT^T
// (whose rows are then contiguous columns); a 2 x 2 block costs two device rotations.
#include "svd/Bdsqr.h"

#include "basic/Transpose.h"
#include "basic/lasr.h"
#include "cudalib/BufferPool.h"
#include "cudalib/DeviceBlas.h"
#include "cudalib/Transfers.h"
#include "hostlapack/HostLapack.h"
#include "qr/QrSupport.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "vexa.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace vexa {

void bdsqrCheckArgs(char* uplo, int n, int ncvt, int nru, int ncc, const void* d, const void* e, const void* vt,
                    int ldvt, const void* u, int ldu, const void* /*c*/, int ldc) {
    *uplo = toUpper(*uplo);
    if (!isOneOf(*uplo, "UL")) throwArgumentError(-1);
    if (n < 0) throwArgumentError(-2);
    if (ncvt < 0) throwArgumentError(-3);
    if (nru < 0) throwArgumentError(-4);
    if (ncc < 0) throwArgumentError(-5);
    if (ldvt < 1 || (ncvt > 0 && ldvt < std::max(1, n))) throwArgumentError(-9);
    if (ldu < std::max(1, nru)) throwArgumentError(-11);
    if (ldc < 1 || (ncc > 0 && ldc < std::max(1, n))) throwArgumentError(-13);
    if (ncc > 0) throwFeatureNotImplemented();
    if (n == 0) return;
    if (d == nullptr) throwArgumentError(-6);
    if (n != 1 && e == nullptr) throwArgumentError(-7);
    if (ncvt > 0 && vt == nullptr) throwArgumentError(-8);
    if (nru > 0 && u == nullptr) throwArgumentError(-10);
}

namespace {

template <class R>
R sign1(R x) {
    return x < 0 ? R(-1) : R(1);
}

// The device side of the iteration: the rotations' device copy, VT^T (ncvt x n) and U
// (nru x n). Columns are 1-based.
template <class T>
struct DeviceVectors {
    using R = RealOf<T>;
    int n, ncvt, nru;
    T* vtt;
    int ldt;
    T* u;
    int ldu;
    R* wd;

    bool any() const { return ncvt > 0 || nru > 0; }
    T* vttColumn(int j) const { return qr::at(vtt, ldt, 0, j - 1); }
    T* uColumn(int j) const { return qr::at(u, ldu, 0, j - 1); }

    // The sweep's rotations (all four sections of wh) applied to columns ll..m; down:
    // the sweep ran from top to bottom.
    void applySweep(const std::vector<R>& wh, bool down, int ll, int m) const {
        if (!any()) return;
        cudalib::setVector<R>(static_cast<int>(wh.size()), wd, wh.data());
        const int nm1 = n - 1, cols = m - ll + 1;
        const R* section[4] = {wd, wd + nm1, wd + 2 * nm1, wd + 3 * nm1};
        const int vtFirst = down ? 0 : 2, uFirst = down ? 2 : 0;
        const char direct = down ? 'F' : 'B';
        if (ncvt > 0)
            LASR<T>('R', 'V', direct, ncvt, cols, section[vtFirst], section[vtFirst + 1], vttColumn(ll), ldt);
        if (nru > 0) LASR<T>('R', 'V', direct, nru, cols, section[uFirst], section[uFirst + 1], uColumn(ll), ldu);
    }
};

// The host state of one iteration: d and e (1-based accessors), the sweep's rotations.
template <class R>
struct Bidiagonal {
    std::vector<R> d, e, w;
    R& D(int i) { return d[i - 1]; }
    R& E(int i) { return e[i - 1]; }
    // entry k of section s
    R& W(int s, int k) { return w[static_cast<std::size_t>(s) * (d.size() - 1) + k]; }
};

template <class R>
struct Constants {
    static constexpr R eps = std::numeric_limits<R>::epsilon() / 2;
    static constexpr R unfl = std::numeric_limits<R>::min();
    static constexpr R tol = 10 * eps;
};

// Runs the iteration to convergence (true) or until the work limit is passed (false).
// The work counter and its limit 6 n^2 are 64-bit: 6 n^2 overflows 32 bits from
// n = 18919 on.
template <class T>
bool iterate(Bidiagonal<RealOf<T>>& b, const DeviceVectors<T>& dev) {
    using R = RealOf<T>;
    using C = Constants<R>;
    const int n = static_cast<int>(b.d.size());
    const std::int64_t maxit = 6 * static_cast<std::int64_t>(n) * n;

    // Threshold: relative accuracy from a lower bound of the smallest singular value.
    R sminoa = std::fabs(b.D(1));
    if (sminoa != R(0)) {
        R mu = sminoa;
        for (int i = 2; i <= n; ++i) {
            mu = std::fabs(b.D(i)) * (mu / (mu + std::fabs(b.E(i - 1))));
            sminoa = std::min(sminoa, mu);
            if (sminoa == R(0)) break;
        }
    }
    sminoa = static_cast<R>(static_cast<double>(sminoa) / std::sqrt(static_cast<double>(n)));
    const R thresh = std::max(C::tol * sminoa, static_cast<R>(maxit) * C::unfl);

    std::int64_t iter = 0;
    int oldll = -1, oldm = -1, idir = 0, m = n;
    while (m > 1) {
        if (iter > maxit) return false;
        // Find the bottom block: split where an off-diagonal element is negligible.
        R smax = std::fabs(b.D(m));
        int ll = 0;
        bool bottomConverged = false;
        for (int j = m - 1; j >= 1; --j) {
            const R abss = std::fabs(b.D(j)), abse = std::fabs(b.E(j));
            if (abse <= thresh) {
                b.E(j) = 0;
                if (j == m - 1) bottomConverged = true;
                ll = j;
                break;
            }
            smax = std::max({smax, abss, abse});
        }
        if (bottomConverged) {
            --m;
            continue;
        }
        ++ll;  // the block is rows ll..m

        if (ll == m - 1) {
            // 2 x 2 block: finished directly
            R sigmn, sigmx, sinr, cosr, sinl, cosl;
            hostLasv2<R>(b.D(m - 1), b.E(m - 1), b.D(m), &sigmn, &sigmx, &sinr, &cosr, &sinl, &cosl);
            b.D(m - 1) = sigmx;
            b.E(m - 1) = 0;
            b.D(m) = sigmn;
            if (dev.ncvt > 0) cublasCall::rot(dev.ncvt, dev.vttColumn(m - 1), 1, dev.vttColumn(m), 1, cosr, sinr);
            if (dev.nru > 0) cublasCall::rot(dev.nru, dev.uColumn(m - 1), 1, dev.uColumn(m), 1, cosl, sinl);
            m -= 2;
            continue;
        }

        // A new block chooses the chase direction: from the larger end.
        if (ll > oldm || m < oldll) idir = std::fabs(b.D(ll)) >= std::fabs(b.D(m)) ? 1 : 2;

        // Convergence tests
        R sminl = 0;
        bool split = false;
        if (idir == 1) {
            if (std::fabs(b.E(m - 1)) <= C::tol * std::fabs(b.D(m))) {
                b.E(m - 1) = 0;
                continue;
            }
            R mu = std::fabs(b.D(ll));
            sminl = mu;
            for (int lll = ll; lll <= m - 1; ++lll) {
                if (std::fabs(b.E(lll)) <= C::tol * mu) {
                    b.E(lll) = 0;
                    split = true;
                    break;
                }
                mu = std::fabs(b.D(lll + 1)) * (mu / (mu + std::fabs(b.E(lll))));
                sminl = std::min(sminl, mu);
            }
        } else {
            if (std::fabs(b.E(ll)) <= C::tol * std::fabs(b.D(ll))) {
                b.E(ll) = 0;
                continue;
            }
            R mu = std::fabs(b.D(m));
            sminl = mu;
            for (int lll = m - 1; lll >= ll; --lll) {
                if (std::fabs(b.E(lll)) <= C::tol * mu) {
                    b.E(lll) = 0;
                    split = true;
                    break;
                }
                mu = std::fabs(b.D(lll)) * (mu / (mu + std::fabs(b.E(lll))));
                sminl = std::min(sminl, mu);
            }
        }
        if (split) continue;
        oldll = ll;
        oldm = m;

        // Shift: zero when it would spoil the relative accuracy of the smallest value.
        R shift = 0;
        if (!(n * C::tol * (sminl / smax) <= C::eps)) {
            R sll, unused;
            if (idir == 1) {
                sll = std::fabs(b.D(ll));
                hostLas2<R>(b.D(m - 1), b.E(m - 1), b.D(m), &shift, &unused);
            } else {
                sll = std::fabs(b.D(m));
                hostLas2<R>(b.D(ll), b.E(ll), b.D(ll + 1), &shift, &unused);
            }
            if (sll > 0 && (shift / sll) * (shift / sll) < C::eps) shift = 0;
        }
        iter += m - ll;

        R cs, sn, r, oldcs, oldsn;
        if (shift == R(0) && idir == 1) {
            // Zero shift, top to bottom
            cs = 1;
            oldcs = 1;
            oldsn = 0;
            for (int i = ll; i <= m - 1; ++i) {
                hostLartg<R>(b.D(i) * cs, b.E(i), &cs, &sn, &r);
                if (i > ll) b.E(i - 1) = oldsn * r;
                hostLartg<R>(oldcs * r, b.D(i + 1) * sn, &oldcs, &oldsn, &b.D(i));
                b.W(0, i - ll) = cs;
                b.W(1, i - ll) = sn;
                b.W(2, i - ll) = oldcs;
                b.W(3, i - ll) = oldsn;
            }
            const R h = b.D(m) * cs;
            b.D(m) = h * oldcs;
            b.E(m - 1) = h * oldsn;
            dev.applySweep(b.w, true, ll, m);
            if (std::fabs(b.E(m - 1)) <= thresh) b.E(m - 1) = 0;
        } else if (shift == R(0)) {
            // Zero shift, bottom to top
            cs = 1;
            oldcs = 1;
            oldsn = 0;
            for (int i = m; i >= ll + 1; --i) {
                hostLartg<R>(b.D(i) * cs, b.E(i - 1), &cs, &sn, &r);
                if (i < m) b.E(i) = oldsn * r;
                hostLartg<R>(oldcs * r, b.D(i - 1) * sn, &oldcs, &oldsn, &b.D(i));
                b.W(0, i - ll - 1) = cs;
                b.W(1, i - ll - 1) = -sn;
                b.W(2, i - ll - 1) = oldcs;
                b.W(3, i - ll - 1) = -oldsn;
            }
            const R h = b.D(ll) * cs;
            b.D(ll) = h * oldcs;
            b.E(ll) = h * oldsn;
            dev.applySweep(b.w, false, ll, m);
            if (std::fabs(b.E(ll)) <= thresh) b.E(ll) = 0;
        } else if (idir == 1) {
            // Shifted, top to bottom
            R f = (std::fabs(b.D(ll)) - shift) * (sign1(b.D(ll)) + shift / b.D(ll));
            R g = b.E(ll);
            R cosr, sinr, cosl, sinl;
            for (int i = ll; i <= m - 1; ++i) {
                hostLartg<R>(f, g, &cosr, &sinr, &r);
                if (i > ll) b.E(i - 1) = r;
                f = cosr * b.D(i) + sinr * b.E(i);
                b.E(i) = cosr * b.E(i) - sinr * b.D(i);
                g = sinr * b.D(i + 1);
                b.D(i + 1) = cosr * b.D(i + 1);
                hostLartg<R>(f, g, &cosl, &sinl, &r);
                b.D(i) = r;
                f = cosl * b.E(i) + sinl * b.D(i + 1);
                b.D(i + 1) = cosl * b.D(i + 1) - sinl * b.E(i);
                if (i < m - 1) {
                    g = sinl * b.E(i + 1);
                    b.E(i + 1) = cosl * b.E(i + 1);
                }
                b.W(0, i - ll) = cosr;
                b.W(1, i - ll) = sinr;
                b.W(2, i - ll) = cosl;
                b.W(3, i - ll) = sinl;
            }
            b.E(m - 1) = f;
            dev.applySweep(b.w, true, ll, m);
            if (std::fabs(b.E(m - 1)) <= thresh) b.E(m - 1) = 0;
        } else {
            // Shifted, bottom to top
            R f = (std::fabs(b.D(m)) - shift) * (sign1(b.D(m)) + shift / b.D(m));
            R g = b.E(m - 1);
            R cosr, sinr, cosl, sinl;
            for (int i = m; i >= ll + 1; --i) {
                hostLartg<R>(f, g, &cosr, &sinr, &r);
                if (i < m) b.E(i) = r;
                f = cosr * b.D(i) + sinr * b.E(i - 1);
                b.E(i - 1) = cosr * b.E(i - 1) - sinr * b.D(i);
                g = sinr * b.D(i - 1);
                b.D(i - 1) = cosr * b.D(i - 1);
                hostLartg<R>(f, g, &cosl, &sinl, &r);
                b.D(i) = r;
                f = cosl * b.E(i - 1) + sinl * b.D(i - 1);
                b.D(i - 1) = cosl * b.D(i - 1) - sinl * b.E(i - 1);
                if (i > ll + 1) {
                    g = sinl * b.E(i - 2);
                    b.E(i - 2) = cosl * b.E(i - 2);
                }
                b.W(0, i - ll - 1) = cosr;
                b.W(1, i - ll - 1) = -sinr;
                b.W(2, i - ll - 1) = cosl;
                b.W(3, i - ll - 1) = -sinl;
            }
            b.E(ll) = std::fabs(f) <= thresh ? R(0) : f;
            dev.applySweep(b.w, false, ll, m);
        }
    }
    return true;
}

// Decreasing order by selection from the bottom (the last of equal minima moves),
// with the vectors swapped alike.
template <class T>
void sortDecreasing(Bidiagonal<RealOf<T>>& b, const DeviceVectors<T>& dev) {
    using R = RealOf<T>;
    const int n = static_cast<int>(b.d.size());
    for (int i = 1; i <= n - 1; ++i) {
        const int last = n + 1 - i;
        int isub = 1;
        R smin = b.D(1);
        for (int j = 2; j <= last; ++j)
            if (b.D(j) <= smin) {
                isub = j;
                smin = b.D(j);
            }
        if (isub == last) continue;
        b.D(isub) = b.D(last);
        b.D(last) = smin;
        if (dev.ncvt > 0) cublasCall::swap(dev.ncvt, dev.vttColumn(isub), 1, dev.vttColumn(last), 1);
        if (dev.nru > 0) cublasCall::swap(dev.nru, dev.uColumn(isub), 1, dev.uColumn(last), 1);
    }
}

}  // namespace

template <class T>
void bdsqr(char uplo, int n, int ncvt, int nru, int ncc, RealOf<T>* d, RealOf<T>* e, T* vt, int ldvt, T* u, int ldu,
           T* c, int ldc) {
    using R = RealOf<T>;
    bdsqrCheckArgs(&uplo, n, ncvt, nru, ncc, d, e, vt, ldvt, u, ldu, c, ldc);
    if (n == 0) return;

    // Counts of the device work arrays, refused (status 5) before anything is copied.
    const int rotationCount = qr::workCount(4, n);
    const int vttCount = ncvt > 0 && ncvt != n ? qr::workCount(ncvt, n) : 0;
    auto wd = cudalib::DeviceBufferPool<R>::acquire(rotationCount);
    Bidiagonal<R> b;
    b.d.assign(n, R(0));
    b.e.assign(n, R(0));
    b.w.assign(rotationCount, R(0));
    cudalib::getVector<R>(n, b.d.data(), d);
    cudalib::getVector<R>(n - 1, b.e.data(), e);

    if (ncvt == 0 && nru == 0) {
        // Values only: dqds on the host. Where it stops unfinished (info 2), the QR
        // iteration takes over from the saved input.
        const std::vector<R> d0 = b.d, e0 = b.e;
        bool finished = true;
        try {
            hostLasq1<T>(n, b.d.data(), b.e.data());
        } catch (const InfoException& failure) {
            if (failure.status() != vexaDataError || failure.info() != 2) throw;
            finished = false;
            b.d = d0;
            b.e = e0;
        }
        if (finished) {
            cudalib::setVector<R>(n, d, b.d.data());
            cudalib::setVector<R>(n - 1, e, b.e.data());
            return;
        }
    }

    // VT is worked on as VT^T (ncvt x n): in place when square, else in a pooled buffer.
    typename cudalib::DeviceBufferPool<T>::Buffer vttBuffer;
    DeviceVectors<T> dev{n, ncvt, nru, nullptr, 1, u, ldu, wd.data()};
    if (ncvt == n) {
        TransposeInplace<T, false>(vt, ldvt, n);
        dev.vtt = vt;
        dev.ldt = ldvt;
    } else if (ncvt > 0) {
        vttBuffer = cudalib::DeviceBufferPool<T>::acquire(vttCount);
        dev.vtt = vttBuffer.data();
        dev.ldt = ncvt;
        Transpose<T, false>(dev.vtt, ncvt, vt, ldvt, n, ncvt);
    }

    if (uplo == 'L') {
        // Lower to upper bidiagonal by rotations from the left, applied to U.
        for (int i = 1; i <= n - 1; ++i) {
            R cs, sn, r;
            hostLartg<R>(b.D(i), b.E(i), &cs, &sn, &r);
            b.D(i) = r;
            b.E(i) = sn * b.D(i + 1);
            b.D(i + 1) = cs * b.D(i + 1);
            b.W(0, i - 1) = cs;
            b.W(1, i - 1) = sn;
        }
        if (nru > 0) {
            cudalib::setVector<R>(static_cast<int>(b.w.size()), wd.data(), b.w.data());
            LASR<T>('R', 'V', 'F', nru, n, wd.data(), wd.data() + (n - 1), u, ldu);
        }
    }

    const bool converged = iterate<T>(b, dev);
    if (converged) {
        // Non-negative values, the right vectors negated alike
        for (int i = 1; i <= n; ++i)
            if (b.D(i) < 0) {
                b.D(i) = -b.D(i);
                if (ncvt > 0) cublasCall::scal(ncvt, R(-1), dev.vttColumn(i), 1);
            }
    }
    sortDecreasing<T>(b, dev);
    if (ncvt == n)
        TransposeInplace<T, false>(vt, ldvt, n);
    else if (ncvt > 0)
        Transpose<T, false>(vt, ldvt, dev.vtt, ncvt, ncvt, n);
    cudalib::setVector<R>(n, d, b.d.data());
    cudalib::setVector<R>(n - 1, e, b.e.data());
    if (!converged) {
        const auto nonzero = std::count_if(b.e.begin(), b.e.begin() + (n - 1), [](R x) { return x != R(0); });
        throwDataError(static_cast<int>(nonzero));
    }
}

#define VEXA_INSTANTIATE_BDSQR(T) \
    template void bdsqr<T>(char, int, int, int, int, RealOf<T>*, RealOf<T>*, T*, int, T*, int, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_BDSQR)
#undef VEXA_INSTANTIATE_BDSQR

}  // namespace vexa
