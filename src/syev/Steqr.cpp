// Implicit QL/QR iteration on host copies of d and e, with each sweep's rotations
// uploaded once and applied to the GPU eigenvector matrix by one rotation launch.
#include "syev/Steqr.h"

#include "basic/ArgumentChecks.h"
#include "basic/LASET.h"
#include "basic/Set.h"
#include "basic/lasr.h"
#include "cudalib/BufferPool.h"
#include "cudalib/DeviceBlas.h"
#include "cudalib/DeviceBoundBuffer.h"
#include "cudalib/Transfers.h"
#include "hostlapack/HostAuxiliary.h"
#include "runtime/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace vexa {

namespace {

// Machine constants of the iteration: relative precision, its square, the safe
// minimum and the bounds outside which a block is scaled.
template <class R>
struct SteqrConstants;
template <>
struct SteqrConstants<float> {
    static constexpr float eps = 5.960464e-08f, eps2 = 3.552713e-15f, safmin = 1.175494e-38f;
    static constexpr float ssfmax = 3.074458e+18f, ssfmin = 3.0517576e-05f;
};
template <>
struct SteqrConstants<double> {
    static constexpr double eps = 0x1p-53, eps2 = 0x1p-106, safmin = 0x1p-1022;
    static inline const double ssfmax = std::sqrt(1.0 / safmin) / 3.0;
    static inline const double ssfmin = std::sqrt(safmin) / eps2;
};

// |a| with the sign of b (b = 0 counts as positive).
template <class R>
R signOf(R a, R b) {
    return b >= R(0) ? std::fabs(a) : -std::fabs(a);
}

// The iteration over the unreduced blocks of (d, e), one-based as in LAPACK; each sweep
// is applied to the n x n matrix Z on the GPU.
template <class T>
class TridiagonalQr {
public:
    using R = RealOf<T>;
    using C = SteqrConstants<R>;

    TridiagonalQr(int n, R* d, R* e, T* Z, int ldz, R* dwork)
        : n_(n), d_(d), e_(e), Z_(Z), ldz_(ldz), work_(std::size_t(std::max(1, 2 * (n - 1)))), dwork_(dwork) {}

    // Runs every block; returns (n - 1) per block that ended with the sweep budget spent.
    int run() {
        const int nmaxit = 30 * n_;
        int jtot = 0, info = 0;
        for (int l1 = 1; l1 <= n_;) {
            if (l1 > 1) E(l1 - 1) = 0;
            int m = l1;
            for (; m <= n_ - 1; ++m) {
                const R t = std::fabs(E(m));
                if (t == R(0)) break;
                if (double(t) <= std::sqrt(double(std::fabs(D(m)))) * std::sqrt(double(std::fabs(D(m + 1)))) *
                                     double(C::eps)) {
                    E(m) = 0;
                    break;
                }
            }
            const int lsv = l1, lendsv = m;
            l1 = m + 1;
            if (lendsv == lsv) continue;
            // Scale the block (lsv, lendsv) into range; the scaling state is the block's own.
            const int rows = lendsv - lsv + 1;
            const R anorm = hostLanst<R>('I', rows, &D(lsv), &E(lsv));
            if (anorm == R(0)) continue;
            R bound = 0;
            if (anorm > C::ssfmax)
                bound = C::ssfmax;
            else if (anorm < C::ssfmin)
                bound = C::ssfmin;
            if (bound != R(0)) scaleBlock(lsv, rows, anorm, bound);
            int l = lsv, lend = lendsv;
            if (std::fabs(D(lend)) < std::fabs(D(l))) std::swap(l, lend);
            if (lend > l)
                iterateQl(l, lend, jtot, nmaxit);
            else
                iterateQr(l, lend, jtot, nmaxit);
            if (bound != R(0)) scaleBlock(lsv, rows, bound, anorm);
            if (jtot == nmaxit) info += n_ - 1;
        }
        return info;
    }

    // Selection sort of d into ascending order with the matching column swaps of Z.
    void sort() {
        for (int ii = 2; ii <= n_; ++ii) {
            const int i = ii - 1;
            int k = i;
            R p = D(i);
            for (int j = ii; j <= n_; ++j)
                if (D(j) < p) {
                    k = j;
                    p = D(j);
                }
            if (k != i) {
                D(k) = D(i);
                D(i) = p;
                cublasCall::swap(n_, column(i), 1, column(k), 1);
            }
        }
    }

private:
    R& D(int i) { return d_[i - 1]; }
    R& E(int i) { return e_[i - 1]; }
    T* column(int j) const { return Z_ + std::ptrdiff_t(j - 1) * ldz_; }

    // d(first : first+rows-1) and e(first : first+rows-2) times to / from.
    void scaleBlock(int first, int rows, R from, R to) {
        hostLascl<R>('G', 0, 0, from, to, rows, 1, &D(first), n_);
        hostLascl<R>('G', 0, 0, from, to, rows - 1, 1, &E(first), n_);
    }

    // The rotation in the plane (i, i+1): cosine at work(i), sine at work(n-1+i).
    void setRotation(int i, R c, R s) {
        work_[std::size_t(i - 1)] = c;
        work_[std::size_t(n_ - 2 + i)] = s;
    }

    // Z(:, first : first+count-1) := Z(...) times the rotations first ... first+count-2.
    void applyRotations(char direct, int first, int count) {
        cudalib::setVector<R>(int(work_.size()), dwork_, work_.data());
        LASR<T>('R', 'V', direct, n_, count, dwork_ + (first - 1), dwork_ + (n_ - 2 + first), column(first), ldz_);
    }

    // QL iteration on the block l < lend, bottom up.
    void iterateQl(int l, int lend, int& jtot, int nmaxit) {
        while (l <= lend) {
            int m = l;
            for (; m <= lend - 1; ++m) {
                const R t = std::fabs(E(m));
                if (t * t <= (C::eps2 * std::fabs(D(m))) * std::fabs(D(m + 1)) + C::safmin) break;
            }
            if (m < lend) E(m) = 0;
            R p = D(l);
            if (m == l) {  // an eigenvalue found
                ++l;
                continue;
            }
            if (m == l + 1) {  // a 2 x 2 block
                R rt1, rt2, c, s;
                hostLaev2<R>(D(l), E(l), D(l + 1), &rt1, &rt2, &c, &s);
                setRotation(l, c, s);
                applyRotations('B', l, 2);
                D(l) = rt1;
                D(l + 1) = rt2;
                E(l) = 0;
                l += 2;
                continue;
            }
            if (jtot == nmaxit) return;
            ++jtot;
            // shift from the leading 2 x 2 block
            R g = (D(l + 1) - p) / (R(2) * E(l));
            R r = hostLapy2<R>(g, R(1));
            g = D(m) - p + (E(l) / (g + signOf(r, g)));
            R s = 1, c = 1;
            p = 0;
            for (int i = m - 1; i >= l; --i) {
                const R f = s * E(i), b = c * E(i);
                hostLartg<R>(g, f, &c, &s, &r);
                if (i != m - 1) E(i + 1) = r;
                g = D(i + 1) - p;
                r = (D(i) - g) * s + R(2) * c * b;
                p = s * r;
                D(i + 1) = g + p;
                g = c * r - b;
                setRotation(i, c, -s);
            }
            applyRotations('B', l, m - l + 1);
            D(l) = D(l) - p;
            E(l) = g;
        }
    }

    // QR iteration on the block lend < l, top down.
    void iterateQr(int l, int lend, int& jtot, int nmaxit) {
        while (l >= lend) {
            int m = l;
            for (; m >= lend + 1; --m) {
                const R t = std::fabs(E(m - 1));
                if (t * t <= (C::eps2 * std::fabs(D(m))) * std::fabs(D(m - 1)) + C::safmin) break;
            }
            if (m > lend) E(m - 1) = 0;
            R p = D(l);
            if (m == l) {
                --l;
                continue;
            }
            if (m == l - 1) {
                R rt1, rt2, c, s;
                hostLaev2<R>(D(l - 1), E(l - 1), D(l), &rt1, &rt2, &c, &s);
                setRotation(m, c, s);
                applyRotations('F', l - 1, 2);
                D(l - 1) = rt1;
                D(l) = rt2;
                E(l - 1) = 0;
                l -= 2;
                continue;
            }
            if (jtot == nmaxit) return;
            ++jtot;
            R g = (D(l - 1) - p) / (R(2) * E(l - 1));
            R r = hostLapy2<R>(g, R(1));
            g = D(m) - p + (E(l - 1) / (g + signOf(r, g)));
            R s = 1, c = 1;
            p = 0;
            for (int i = m; i <= l - 1; ++i) {
                const R f = s * E(i), b = c * E(i);
                hostLartg<R>(g, f, &c, &s, &r);
                if (i != m) E(i - 1) = r;
                g = D(i) - p;
                r = (D(i + 1) - g) * s + R(2) * c * b;
                p = s * r;
                D(i) = g + p;
                g = c * r - b;
                setRotation(i, c, s);
            }
            applyRotations('F', m, l - m + 1);
            D(l) = D(l) - p;
            E(l - 1) = g;
        }
    }

    int n_;
    R* d_;
    R* e_;
    T* Z_;
    int ldz_;
    std::vector<R> work_;
    R* dwork_;
};

// Host copies of d (n values) and e (n - 1 values), written back when they go.
template <class R>
struct TridiagonalOnHost {
    TridiagonalOnHost(int n, R* d, R* e)
        : d(dim3(unsigned(std::max(0, n)), 1, 1), d, std::max(1, n)),
          e(dim3(unsigned(std::max(0, n - 1)), 1, 1), e, std::max(1, n - 1)) {}
    void copyBack() {
        e.copyBack();
        d.copyBack();
    }
    cudalib::DeviceBoundBuffer<R> d, e;
};

}  // namespace

void steqrCheckArgs(char* compz, int n, const void* d, const void* e, const void* Z, int ldz) {
    checkLetter(*compz, "NVI", 1);
    checkNotNegative(n, 2);
    if (n > 0) checkNotNull(d, 3);
    if (n > 1) checkNotNull(e, 4);
    if (n <= 0) return;
    if (*compz != 'N') checkNotNull(Z, 5);
    if (Z != nullptr && *compz != 'N' && ldz < n) throwArgumentError(-6);
}

template <class T>
void steqr(char compz, int n, RealOf<T>* d, RealOf<T>* e, T* Z, int ldz) {
    using R = RealOf<T>;
    steqrCheckArgs(&compz, n, d, e, Z, ldz);
    if (compz == 'N') {
        TridiagonalOnHost<R> host(n, d, e);
        if (n > 0) hostSterf<R>(n, host.d.data(), host.e.data());
        host.copyBack();
        return;
    }
    const int workCount = std::max(1, 2 * (n - 1));
    auto dwork = cudalib::DeviceBufferPool<R>::acquire(workCount);
    TridiagonalOnHost<R> host(n, d, e);
    if (n == 0) return;
    if (n == 1) {
        if (compz == 'I') SetSingle<1, T>(Z);
        return;
    }
    if (compz == 'I') laset<T>('F', n, n, T(0), T(1), Z, ldz);
    TridiagonalQr<T> iteration(n, host.d.data(), host.e.data(), Z, ldz, dwork.data());
    const int info = iteration.run();
    iteration.sort();
    host.copyBack();
    if (info != 0) throwDataError(info);
}

#define VEXA_INSTANTIATE_STEQR(T) template void steqr<T>(char, int, RealOf<T>*, RealOf<T>*, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_STEQR)
#undef VEXA_INSTANTIATE_STEQR

}  // namespace vexa
