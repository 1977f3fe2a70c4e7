// Products computed here in double precision, and the check that a result of the device
// BLAS is one of them up to the rounding its element type allows.
#ifndef TESTS_INTERPOSED_REFERENCE_H
#define TESTS_INTERPOSED_REFERENCE_H

#include "platform/cublas_test_support.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <vector>

namespace reference {

using cublastest::isComplex;
using cublastest::Real;

template <class T>
struct WideOf {
    using type = double;
};
template <class R>
struct WideOf<std::complex<R>> {
    using type = std::complex<double>;
};
template <class T>
using Wide = typename WideOf<T>::type;

template <class T>
Wide<T> wide(T x) {
    return static_cast<Wide<T>>(x);
}

template <class T>
T conjugate(T x) {
    if constexpr (isComplex<T>)
        return std::conj(x);
    else
        return x;
}

// Random values in [-1, 1] (both parts for complex types), reproducible per seed.
template <class T>
std::vector<T> random(std::size_t n, unsigned seed) {
    return cublastest::randomVector<T>(n, seed);
}

// op(X)(i, p) of a matrix stored with leading dimension ld, op given by 'N', 'T' or 'C'.
template <class T>
Wide<T> opAt(char op, const std::vector<T>& x, int ld, int i, int p) {
    if (op == 'N') return wide(x[i + static_cast<std::size_t>(p) * ld]);
    const Wide<T> v = wide(x[p + static_cast<std::size_t>(i) * ld]);
    return op == 'C' ? conjugate(v) : v;
}

// Accumulates, for a result entry, the exact value in double precision and the sum of
// the magnitudes of its terms (the scale its rounding errors are measured against).
template <class T>
struct Entry {
    Wide<T> value{};
    double magnitude = 0;
    void add(Wide<T> term) {
        value += term;
        magnitude += std::abs(term);
    }
};

// Worst error of the results against their entries, in units of terms * eps of T: a few
// units at most when every result is its entry computed in T with `terms` terms.
template <class T>
class Errors {
public:
    explicit Errors(int terms) : terms_(std::max(1, terms)) {}
    void check(T result, const Entry<T>& entry) {
        const double error = std::abs(wide(result) - entry.value);
        const double scale = terms_ * std::numeric_limits<Real<T>>::epsilon() * entry.magnitude;
        worst_ = std::isnan(error) ? std::numeric_limits<double>::infinity()
                                   : std::max(worst_, error == 0 ? 0 : error / std::max(scale, tiny()));
    }
    double units() const { return worst_; }

private:
    static double tiny() { return std::numeric_limits<double>::min(); }
    int terms_;
    double worst_ = 0;
};

// Units of error of c against alpha op(A) op(B) + beta c0 (c, c0 m x n, leading dimension m).
template <class T>
double productErrors(char ta, char tb, int m, int n, int k, T alpha, const std::vector<T>& a, int lda,
                     const std::vector<T>& b, int ldb, T beta, const std::vector<T>& c0, const std::vector<T>& c) {
    Errors<T> errors(k + 2);
    std::vector<Entry<T>> column(m);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < m; ++i) {
            column[i] = Entry<T>();
            column[i].add(wide(beta) * wide(c0[i + static_cast<std::size_t>(j) * m]));
        }
        for (int p = 0; p < k; ++p) {
            const Wide<T> bpj = wide(alpha) * opAt(tb, b, ldb, p, j);
            for (int i = 0; i < m; ++i) column[i].add(opAt(ta, a, lda, i, p) * bpj);
        }
        for (int i = 0; i < m; ++i) errors.check(c[i + static_cast<std::size_t>(j) * m], column[i]);
    }
    return errors.units();
}

}  // namespace reference

#endif
