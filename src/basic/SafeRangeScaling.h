// Scaling of a device matrix into the safe range before a driver works on it, as
// LAPACK's drivers guard against overflow and underflow: a max-norm anrm below
// smlnum = sqrt(tiny) / eps is scaled up to smlnum, one above bignum = 1 / smlnum down
// to bignum. The values the driver finds (singular values, eigenvalues) are scaled back.
#ifndef VEXA_BASIC_SAFERANGESCALING_H
#define VEXA_BASIC_SAFERANGESCALING_H

#include "basic/LANGE.h"
#include "basic/LASCL.h"
#include "cudalib/BufferPool.h"
#include "runtime/Types.h"

#include <cmath>
#include <limits>

namespace vexa {

template <class T>
class SafeRangeScaling {
public:
    using R = RealOf<T>;

    // A := A to / anrm where anrm lies outside [smlnum, bignum] (and is not 0).
    SafeRangeScaling(int m, int n, T* A, int lda) {
        const R smlnum = std::sqrt(std::numeric_limits<R>::min()) / std::numeric_limits<R>::epsilon();
        const R bignum = R(1) / smlnum;
        int lwork = 0;
        langeWorkspaceSize('M', std::size_t(m), std::size_t(n), &lwork);
        auto work = cudalib::DeviceBufferPool<R>::acquire(lwork);
        anrm_ = lange<T>('M', std::size_t(m), std::size_t(n), A, std::size_t(lda), work.data());
        if (anrm_ > 0 && anrm_ < smlnum) to_ = smlnum;
        if (anrm_ > bignum) to_ = bignum;
        if (scaled()) lascl<T>('G', 0, 0, anrm_, to_, m, n, A, lda);
    }

    bool scaled() const { return to_ != R(0); }

    // x(0 ... k-1) := x anrm / to for a device vector of values of the scaled matrix
    // (real or complex).
    template <class U>
    void undo(int k, U* x) const {
        if (scaled() && k > 0) lascl<U>('G', 0, 0, to_, anrm_, k, 1, x, k);
    }

private:
    R anrm_ = 0, to_ = 0;
};

}  // namespace vexa

#endif
