// The convergence test of the mixed-precision solvers.
#include "solvers/MixedRefinement.h"

#include "cudalib/Transfers.h"

#include <algorithm>
#include <vector>

namespace vexa {

template <class T>
bool refinementConverged(int n, int nrhs, const T* X, int ldx, const T* R, int ldr, double cte) {
    const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(nrhs);
    std::vector<T> x(count), r(count);
    cudalib::getMatrix<T>(n, nrhs, x.data(), n, X, ldx);
    cudalib::getMatrix<T>(n, nrhs, r.data(), n, R, ldr);
    // Each column against its own solution: its largest residual element against its
    // largest solution element, wherever in the column they stand, so a large solution
    // in one column cannot accept another column's residual, and small leading elements
    // of a column do not reject it. Magnitudes rather than their squares: a large finite
    // solution must not overflow.
    const std::size_t rows = static_cast<std::size_t>(n);
    for (std::size_t col = 0; col < static_cast<std::size_t>(nrhs); ++col) {
        double xmax = 0, rmax = 0;
        for (std::size_t k = col * rows; k < (col + 1) * rows; ++k) {
            const double xk = absValue(x[k]), rk = absValue(r[k]);
            if (!std::isfinite(xk) || !std::isfinite(rk)) return false;
            xmax = std::max(xmax, xk);
            rmax = std::max(rmax, rk);
        }
        if (rmax > xmax * cte) return false;
    }
    return true;
}

template bool refinementConverged<double>(int, int, const double*, int, const double*, int, double);
template bool refinementConverged<Complex<double>>(int, int, const Complex<double>*, int, const Complex<double>*, int,
                                                   double);

}  // namespace vexa
