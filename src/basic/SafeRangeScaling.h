// Scaling of a device matrix into the safe range before a driver works on it, as
// LAPACK's drivers guard against overflow and underflow: a norm below the range's lower
// bound is scaled up to it, one above its upper bound down to it. The values the driver
// finds (singular values, eigenvalues) are scaled back.
#ifndef VEXA_BASIC_SAFERANGESCALING_H
#define VEXA_BASIC_SAFERANGESCALING_H

#include "basic/LANGE.h"
#include "basic/LANHE.h"
#include "basic/LASCL.h"
#include "cudalib/BufferPool.h"
#include "runtime/Types.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vexa {

template <class T>
class SafeRangeScaling {
public:
    using R = RealOf<T>;

    // General m x n matrix: A := A to / anrm where its max-norm anrm lies outside
    // [smlnum, bignum], smlnum = sqrt(tiny) / eps, bignum = 1 / smlnum (and is not 0).
    SafeRangeScaling(int m, int n, T* A, int lda) {
        const R smlnum = std::sqrt(std::numeric_limits<R>::min()) / std::numeric_limits<R>::epsilon();
        int lwork = 0;
        langeWorkspaceSize('M', std::size_t(m), std::size_t(n), &lwork);
        auto work = cudalib::DeviceBufferPool<R>::acquire(lwork);
        from_ = lange<T>('M', std::size_t(m), std::size_t(n), A, std::size_t(lda), work.data());
        norm_ = from_;
        if (from_ > 0 && from_ < smlnum) to_ = smlnum;
        if (from_ > R(1) / smlnum) to_ = R(1) / smlnum;
        if (scaled()) lascl<T>('G', 0, 0, from_, to_, m, n, A, lda);
    }

    // Symmetric (Hermitian) n x n matrix held in its uplo triangle ('U' or 'L'), the
    // bounds of the symmetric eigensolver drivers: where its max-norm anrm lies outside
    // [rmin, rmax], rmin = sqrt(safmin / eps), rmax = min(sqrt(eps / safmin),
    // 1 / sqrt(sqrt(safmin))), the triangle is multiplied by the power of two that brings
    // anrm nearest the bound inside the range. The squares of the tridiagonal form's
    // entries in a bisection then neither overflow nor drown in the underflow threshold;
    // a power of two keeps the scaling and its undoing exact (short of underflow).
    // A norm that is 0 or not finite leaves the matrix as it is, and so does n < 2 (a
    // 1 x 1 matrix is its own eigenvalue, exactly).
    static SafeRangeScaling hermitian(char uplo, int n, T* A, int lda) {
        const R safmin = std::numeric_limits<R>::min(), eps = std::numeric_limits<R>::epsilon();
        const R rmin = std::sqrt(safmin / eps);
        const R rmax = std::min(std::sqrt(eps / safmin), R(1) / std::sqrt(std::sqrt(safmin)));
        int lwork = 0;
        lanheWorkspaceSize('M', uplo, std::size_t(n), &lwork);
        auto work = cudalib::DeviceBufferPool<R>::acquire(lwork);
        const R anrm = lanhe<T>('M', uplo, std::size_t(n), A, std::size_t(lda), work.data());
        SafeRangeScaling scaling;
        scaling.norm_ = anrm;
        if (n < 2 || !(anrm > 0) || !std::isfinite(anrm) || (anrm >= rmin && anrm <= rmax)) return scaling;
        // the least k with anrm 2^k >= rmin, or the largest with anrm 2^k <= rmax
        const R bound = anrm < rmin ? rmin : rmax;
        int k = std::ilogb(bound) - std::ilogb(anrm);
        if (anrm < rmin) {
            while (std::ldexp(anrm, k) < rmin) ++k;
            while (std::ldexp(anrm, k - 1) >= rmin) --k;
        } else {
            while (std::ldexp(anrm, k) > rmax) --k;
            while (std::ldexp(anrm, k + 1) <= rmax) ++k;
        }
        scaling.from_ = R(1);
        scaling.to_ = std::ldexp(R(1), k);
        lascl<T>(uplo, 0, 0, scaling.from_, scaling.to_, n, n, A, lda);
        return scaling;
    }

    bool scaled() const { return to_ != R(0); }

    // The max-norm of the matrix as given: NaN or infinite when an entry it was taken over
    // is (the triangle's, for the symmetric form).
    R norm() const { return norm_; }

    // to / from, the factor the matrix was scaled by (1 when it was not): host values
    // that go with the matrix (bounds, tolerances) are multiplied by it.
    R factor() const { return scaled() ? to_ / from_ : R(1); }

    // x(0 ... k-1) := x from / to for a device vector of values of the scaled matrix
    // (real or complex).
    template <class U>
    void undo(int k, U* x) const {
        if (scaled() && k > 0) lascl<U>('G', 0, 0, to_, from_, k, 1, x, k);
    }

private:
    SafeRangeScaling() = default;

    // the matrix was multiplied by to / from (to = 0: not scaled)
    R from_ = 0, to_ = 0;
    R norm_ = 0;
};

}  // namespace vexa

#endif
