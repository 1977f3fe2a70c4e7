// Shared pieces of the host bridge tests: the four element types, small random
// fixtures, comparisons, the status an exception maps to, and the routines each
// wrapper is expected to bind (stated here independently of the bridge).
#ifndef VEXA_TESTS_HOSTLAPACK_HOSTTESTSUPPORT_H
#define VEXA_TESTS_HOSTLAPACK_HOSTTESTSUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "hostlapack/FortranPrototypes.h"
#include "runtime/Status.h"
#include "runtime/Types.h"

namespace hostlapack_test {

using vexa::Complex;
using vexa::RealOf;

using ElementTypes = ::testing::Types<float, double, Complex<float>, Complex<double>>;
using RealTypes = ::testing::Types<float, double>;

constexpr std::size_t kLetter = 1;
constexpr int kWork = 4096;  // ample workspace for the direct host calls

// The letter the host routine must receive where the bridge rewrites (blasTrans):
// 'T' means the conjugate transpose for complex types, 'C' the transpose for real ones.
template <class T>
char rewritten(char letter) {
    if constexpr (vexa::isComplex<T>) return letter == 'T' ? 'C' : letter;
    return letter == 'C' ? 'T' : letter;
}

// Deterministic values in (-1, 1); complex values get both parts.
template <class T>
T randomValue(std::mt19937& gen) {
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    if constexpr (vexa::isComplex<T>) {
        using R = RealOf<T>;
        const R re = R(dist(gen));
        return T(re, R(dist(gen)));
    } else {
        return T(dist(gen));
    }
}

template <class T>
std::vector<T> randomVector(std::size_t count, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<T> v(count);
    for (T& e : v) e = randomValue<T>(gen);
    return v;
}

// A random n x n matrix (leading dimension ld) with `shift` added to its diagonal.
template <class T>
std::vector<T> diagonallyShifted(int n, int ld, RealOf<T> shift, unsigned seed) {
    std::vector<T> a = randomVector<T>(static_cast<std::size_t>(ld) * n, seed);
    for (int i = 0; i < n; ++i) a[i + static_cast<std::size_t>(i) * ld] += T(shift);
    return a;
}

// A Hermitian (symmetric) positive definite n x n matrix: B^H B + n I.
template <class T>
std::vector<T> positiveDefinite(int n, unsigned seed) {
    const std::vector<T> b = randomVector<T>(static_cast<std::size_t>(n) * n, seed);
    std::vector<T> a(static_cast<std::size_t>(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            T sum{};
            for (int l = 0; l < n; ++l) sum += vexa::conj(b[l + i * n]) * b[l + j * n];
            a[i + j * n] = sum + (i == j ? T(RealOf<T>(n)) : T{});
        }
    return a;
}

// The status and error info an exception of `work` maps to at an entry point.
struct Outcome {
    int status;
    int info;
};
template <class Work>
Outcome outcomeOf(Work&& work) {
    vexa::setErrorInfo(0);
    const int status = vexa::runMapped(std::forward<Work>(work));
    return {status, vexa::errorInfo()};
}
inline bool operator==(const Outcome& a, const Outcome& b) { return a.status == b.status && a.info == b.info; }
inline std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << "{status " << o.status << ", info " << o.info << "}";
}

// The arrays and scalars a wrapper may touch. A case runs the wrapper on one copy and
// the expected host routine on another; afterwards the copies must agree.
template <class T>
struct Operands {
    using R = RealOf<T>;
    std::vector<T> a, b, c, x, y, tau, work;
    std::vector<R> d, e, s, rs;
    std::vector<int> ipiv;
    int integer = 0;
    R real = 0;
    T scalar{};
};

template <class T>
struct Case {
    std::string name;
    std::function<void(Operands<T>&)> wrapper;
    std::function<void(Operands<T>&)> host;
};

// Elements agree to a few units of rounding of the largest expected magnitude: the
// wrapper and the host routine run the same code on buffers at other addresses.
template <class E>
void expectClose(const std::vector<E>& got, const std::vector<E>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    using R = RealOf<E>;
    R scale = 1;
    for (const E& w : want) scale = std::max(scale, R(vexa::absValue(w)));
    const R tolerance = 16 * std::numeric_limits<R>::epsilon() * scale;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (!(vexa::absValue(got[i] - want[i]) <= tolerance)) {
            ADD_FAILURE() << what << ": element " << i << " differs by " << vexa::absValue(got[i] - want[i]);
            return;
        }
    }
}

template <class T>
void expectSameOperands(const Operands<T>& got, const Operands<T>& want, const std::string& name) {
    expectClose(got.a, want.a, name + " a");
    expectClose(got.b, want.b, name + " b");
    expectClose(got.c, want.c, name + " c");
    expectClose(got.x, want.x, name + " x");
    expectClose(got.y, want.y, name + " y");
    expectClose(got.tau, want.tau, name + " tau");
    expectClose(got.d, want.d, name + " d");
    expectClose(got.e, want.e, name + " e");
    expectClose(got.s, want.s, name + " s");
    expectClose(got.rs, want.rs, name + " rs");
    EXPECT_EQ(got.ipiv, want.ipiv) << name << " ipiv";
    EXPECT_EQ(got.integer, want.integer) << name << " integer";
    expectClose(std::vector<RealOf<T>>{got.real}, std::vector<RealOf<T>>{want.real}, name + " real");
    expectClose(std::vector<T>{got.scalar}, std::vector<T>{want.scalar}, name + " scalar");
}

// Runs every case on fresh copies of `start` and compares wrapper and host results.
template <class T>
void runCases(const Operands<T>& start, const std::vector<Case<T>>& cases) {
    for (const Case<T>& c : cases) {
        Operands<T> viaWrapper = start;
        Operands<T> viaHost = start;
        c.wrapper(viaWrapper);
        c.host(viaHost);
        expectSameOperands(viaWrapper, viaHost, c.name);
    }
}

// A table row for the status an exception maps to.
struct OutcomeCase {
    std::string name;
    std::function<void()> call;
    Outcome expected;
};

inline void runOutcomeCases(const std::vector<OutcomeCase>& cases) {
    for (const OutcomeCase& c : cases) EXPECT_EQ(outcomeOf(c.call), c.expected) << c.name;
}

// Tag for the expected routine of an element type.
template <class T>
struct Tag {};

// The routine each wrapper is expected to call, per element type.
#define VEXA_EXPECT_REAL_ROUTINE(name, s, d)                                                               \
    template <class... A>                                                                                 \
    inline decltype(auto) name(Tag<float>, A... a) { return vexa::fortran::s(a...); }                     \
    template <class... A>                                                                                 \
    inline decltype(auto) name(Tag<double>, A... a) { return vexa::fortran::d(a...); }
#define VEXA_EXPECT_ROUTINE(name, s, d, c, z)                                                              \
    VEXA_EXPECT_REAL_ROUTINE(name, s, d)                                                                  \
    template <class... A>                                                                                 \
    inline decltype(auto) name(Tag<Complex<float>>, A... a) { return vexa::fortran::c(a...); }           \
    template <class... A>                                                                                 \
    inline decltype(auto) name(Tag<Complex<double>>, A... a) { return vexa::fortran::z(a...); }

}  // namespace hostlapack_test

#endif
