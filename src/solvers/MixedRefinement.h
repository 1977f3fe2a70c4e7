// Iterative refinement shared by the mixed-precision solvers (dsgesv/zcgesv and
// dsposv/zcposv): factor and solve in single precision, refine with residuals in
// double precision, and solve in double precision when refinement cannot be used or
// does not converge.
#ifndef VEXA_SOLVERS_MIXEDREFINEMENT_H
#define VEXA_SOLVERS_MIXEDREFINEMENT_H

#include "basic/LACPY.h"
#include "basic/LANGE.h"
#include "basic/MADD.h"
#include "basic/Precision.h"
#include "cudalib/BufferPool.h"
#include "runtime/Exceptions.h"
#include "runtime/Status.h"
#include "runtime/Types.h"
#include "solvers/BandSupport.h"

#include <cmath>
#include <limits>

namespace vexa {

// The single-precision type whose factors refine a double-precision solve.
template <class T>
using SinglePrecisionOf = typename OtherPrecision<T>::type;

// iter values besides the step counts 0 to kMaxRefinementSteps.
constexpr int kMaxRefinementSteps = 30;
constexpr int kIterOutOfSingleRange = -2;      // A or B has entries beyond the float range
constexpr int kIterSingleFactorFailed = -3;    // the single-precision factorisation failed
constexpr int kIterNotConverged = -(kMaxRefinementSteps + 1);

// The accuracy the refinement must reach: the unit roundoff of double precision, as
// the host LAPACK's mixed-precision drivers use.
constexpr double kRefinementEpsilon = std::numeric_limits<double>::epsilon() / 2;

// True when the solution X (n x nrhs, ldx) with residual R (ldr) is accepted, both read
// to the host: in every column the largest |r| is at most cte times the largest |x| of
// that column, and every element of both is finite.
template <class T>
bool refinementConverged(int n, int nrhs, const T* X, int ldx, const T* R, int ldr, double cte);

namespace mixed {

// Whether a largest magnitude (NaN included) stays within the float range.
inline bool fitsSinglePrecision(double largest) { return largest <= std::numeric_limits<float>::max(); }

// Real workspace of lwork elements for a norm: R's buffer when it is large enough,
// else a buffer of its own from the pool.
template <class T>
class NormWorkspace {
public:
    NormWorkspace(T* r, int rCount, int lwork) : data_(reinterpret_cast<RealOf<T>*>(r)) {
        const std::int64_t reals = static_cast<std::int64_t>(rCount) * (sizeof(T) / sizeof(RealOf<T>));
        if (reals < lwork) {
            own_ = cudalib::DeviceBufferPool<RealOf<T>>::acquire(lwork);
            data_ = own_.data();
        }
    }
    RealOf<T>* data() const { return data_; }

private:
    RealOf<T>* data_;
    typename cudalib::DeviceBufferPool<RealOf<T>>::Buffer own_;
};

// The system A X = B of a mixed-precision solve: B and X n x nrhs, on the device.
template <class T>
struct System {
    int n, nrhs;
    const T* b;
    int ldb;
    T* x;
    int ldx;
};

// Solves the system by refinement. Solver is a System<T> that adds, over device
// matrices with T the double and S the single-precision type:
//   normWorkspaceSize()             reals that lange 'M' of B and the two norms need
//   infinityNorm(work), largestMagnitude(work)    of A
//   convert(SA)                     SA (n x n, ld n) := A in single precision
//   factorSingle(SA), solveSingle(SA, SX)         in place, ld n
//   subtractProduct(R)              R (ld n) -= A X
//   solveInDouble()                 X := A^-1 B by a double-precision factorisation
// iter (host) receives the step count or the negative code of the double-precision
// path. A data error of the single-precision factorisation sends the solve to double
// precision (code -3); any other failure leaves with iter at its last value.
template <class T, class Solver>
void solveByRefinement(const Solver& solver, int* iter) {
    using S = SinglePrecisionOf<T>;
    const System<T>& sys = solver;
    const int n = sys.n, nrhs = sys.nrhs;
    *iter = [&]() -> int {
        // every count checked before anything is allocated or copied
        const int rCount = bufferCount(n, nrhs);
        const int aCount = bufferCount(n, n);
        auto rBuffer = cudalib::DeviceBufferPool<T>::acquire(rCount);
        auto saBuffer = cudalib::DeviceBufferPool<S>::acquire(aCount);
        auto sxBuffer = cudalib::DeviceBufferPool<S>::acquire(rCount);
        T* const R = rBuffer.data();
        S* const SA = saBuffer.data();
        S* const SX = sxBuffer.data();

        double anrm = 0;
        {
            const NormWorkspace<T> work(R, rCount, solver.normWorkspaceSize());
            // entries beyond the float range would not survive the conversion
            if (!fitsSinglePrecision(lange<T>('M', n, nrhs, sys.b, sys.ldb, work.data())) ||
                !fitsSinglePrecision(solver.largestMagnitude(work.data())))
                return kIterOutOfSingleRange;
            anrm = solver.infinityNorm(work.data());
        }
        const double cte = anrm * kRefinementEpsilon * std::sqrt(static_cast<double>(n));

        // SX := B, SA := A in single precision; SA := its factors
        PrecisionConvert<T, S>(n, nrhs, sys.b, sys.ldb, SX, n);
        solver.convert(SA);
        try {
            solver.factorSingle(SA);
        } catch (const InfoException& e) {
            if (e.status() != vexaDataError) throw;
            return kIterSingleFactorFailed;
        }
        // X := A^-1 B in single precision
        solver.solveSingle(SA, SX);
        PrecisionConvert<S, T>(n, nrhs, SX, n, sys.x, sys.ldx);
        const auto residualConverged = [&] {
            // R := B - A X
            lacpy<T>('A', n, nrhs, sys.b, sys.ldb, R, n);
            solver.subtractProduct(R);
            return refinementConverged<T>(n, nrhs, sys.x, sys.ldx, R, n, cte);
        };
        if (residualConverged()) return 0;
        for (int k = 1; k <= kMaxRefinementSteps; ++k) {
            // R := A^-1 R in single precision: the correction
            PrecisionConvert<T, S>(n, nrhs, R, n, SX, n);
            solver.solveSingle(SA, SX);
            PrecisionConvert<S, T>(n, nrhs, SX, n, R, n);
            // X := R + X
            MADD<T>('N', 'N', n, nrhs, 1, R, n, 1, sys.x, sys.ldx, sys.x, sys.ldx);
            if (residualConverged()) return k;
        }
        return kIterNotConverged;
    }();
    if (*iter < 0) solver.solveInDouble();
}

}  // namespace mixed
}  // namespace vexa

#endif
