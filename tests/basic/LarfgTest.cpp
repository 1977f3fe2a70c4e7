// Reflector generation on the device (larfg) against the host LAPACK, its edge cases,
// and the argument check as a table.
#include "BasicTestSupport.h"

#include "basic/larfg.h"

#include <cmath>
#include <gtest/gtest.h>

extern "C" {
void slarfg_(const int*, float*, float*, const int*, float*);
void dlarfg_(const int*, double*, double*, const int*, double*);
void clarfg_(const int*, void*, void*, const int*, void*);
void zlarfg_(const int*, void*, void*, const int*, void*);
}

namespace basictest {
namespace {

void hostLarfg(int n, float* alpha, float* x, int incx, float* tau) { slarfg_(&n, alpha, x, &incx, tau); }
void hostLarfg(int n, double* alpha, double* x, int incx, double* tau) { dlarfg_(&n, alpha, x, &incx, tau); }
void hostLarfg(int n, Complex<float>* alpha, Complex<float>* x, int incx, Complex<float>* tau) { clarfg_(&n, alpha, x, &incx, tau); }
void hostLarfg(int n, Complex<double>* alpha, Complex<double>* x, int incx, Complex<double>* tau) { zlarfg_(&n, alpha, x, &incx, tau); }

using LarfgCheckTest = PlatformTest;

TEST_F(LarfgCheckTest, ReportsTheFirstBadArgument) {
    struct Case {
        int n;
        const void *alpha, *x;
        int incx;
        const void* tau;
        int info;
    };
    const void* ok = kValid;
    const Case cases[] = {
        {3, ok, ok, 1, ok, 0},
        {0, nullptr, nullptr, -1, ok, 0},        // n = 0 tests nothing after tau
        {0, ok, ok, 1, nullptr, -5},
        {-1, ok, ok, 1, nullptr, -1},
        {1, nullptr, nullptr, 1, ok, -2},
        {2, ok, nullptr, 1, ok, -3},
        {2, ok, ok, -1, ok, -4},
        {2, ok, ok, 0, ok, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n=" << c.n << " incx=" << c.incx << " info=" << c.info);
        expectArgumentCheck(statusOf([&] { larfgCheckArgs(c.n, c.alpha, c.x, c.incx, c.tau); }), c.info);
    }
}

template <class T>
using LarfgTest = TypedPlatformTest<T>;
TYPED_TEST_SUITE(LarfgTest, ElementTypes);

// alpha, x and tau after LARFG on the device, and after the host's larfg.
template <class T>
struct Reflector {
    T alpha, tau;
    std::vector<T> x;
};

template <class T>
Reflector<T> onDevice(int n, T alpha, const std::vector<T>& x, int incx) {
    DeviceArray<T> dalpha(std::vector<T>{alpha}), dtau(std::vector<T>{makeElement<T>(7, 7)});
    DeviceArray<T> dx(x.empty() ? std::vector<T>{makeElement<T>(0)} : x);
    LARFG<T>(n, dalpha.get(), dx.get(), incx, dtau.get());
    EXPECT_EQ(closingCheck().status, vexaNoError);
    return {dalpha.download()[0], dtau.download()[0], x.empty() ? x : dx.download()};
}

template <class T>
Reflector<T> onHost(int n, T alpha, std::vector<T> x, int incx) {
    T tau = makeElement<T>(7, 7);
    hostLarfg(n, &alpha, x.data(), incx, &tau);
    return {alpha, tau, x};
}

template <class T>
void expectSameReflector(const Reflector<T>& got, const Reflector<T>& want, Real<T> tol) {
    expectClose(std::vector<T>{got.alpha, got.tau}, std::vector<T>{want.alpha, want.tau}, tol);
    expectClose(got.x, want.x, tol);
}

TYPED_TEST(LarfgTest, MatchesTheHost) {
    using T = TypeParam;
    struct Case {
        int n, incx;
        double scale;  // of alpha and x
    };
    // n = 1 (complex alpha alone), short and long vectors, a matrix row (incx = ld, the
    // elements between stay), entries whose squares overflow or underflow
    const double big = std::pow(double(std::numeric_limits<Real<T>>::max()), 0.75);
    const double small = std::pow(double(std::numeric_limits<Real<T>>::min()), 0.75);
    const Case cases[] = {{1, 1, 1}, {2, 1, 1}, {5, 1, 3}, {33, 1, 1}, {100, 1, 0.5},
                          {40, 3, 1}, {7, 11, 2}, {50, 1, big}, {50, 2, small}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n=" << c.n << " incx=" << c.incx << " scale=" << c.scale);
        std::vector<T> x = randomVector<T>(std::size_t(std::max(c.n - 1, 0)) * c.incx, c.n);
        for (T& v : x) v = v * Real<T>(c.scale);
        const T alpha = makeElement<T>(0.3 * c.scale, -0.6 * c.scale);
        const Real<T> tol = Real<T>(4 * c.n) * eps<T>();
        expectSameReflector(onDevice(c.n, alpha, x, c.incx), onHost(c.n, alpha, x, c.incx), tol);
    }
}

TYPED_TEST(LarfgTest, IdentityCasesSetTauToZeroAndKeepAlphaAndX) {
    using T = TypeParam;
    // n = 0: alpha and x may be null; the kernel still runs and writes tau
    DeviceArray<T> tau(std::vector<T>{makeElement<T>(7, 7)});
    LARFG<T>(0, nullptr, nullptr, 1, tau.get());
    ASSERT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(allLaunches(), 1);
    EXPECT_EQ(tau.download()[0], T(0));
    // x zero and alpha real
    const std::vector<T> zeros(4, T(0));
    Reflector<T> r = onDevice(5, makeElement<T>(-2), zeros, 1);
    EXPECT_EQ(r.tau, T(0));
    EXPECT_EQ(r.alpha, makeElement<T>(-2));
    EXPECT_EQ(r.x, zeros);
    // a real type with n = 1 leaves even a nonzero alpha alone
    if constexpr (!vexa::isComplex<T>) {
        r = onDevice(1, makeElement<T>(3), std::vector<T>{makeElement<T>(5)}, 1);
        EXPECT_EQ(r.tau, T(0));
        EXPECT_EQ(r.alpha, makeElement<T>(3));
        EXPECT_EQ(r.x[0], makeElement<T>(5));
    }
}

// A beta below the safe minimum is rescaled as the host does.
TYPED_TEST(LarfgTest, TinyBetaMatchesTheHost) {
    using T = TypeParam;
    const double tiny = double(std::numeric_limits<Real<T>>::min()) * 4;
    const std::vector<T> x = {makeElement<T>(tiny, tiny / 2), makeElement<T>(-tiny / 4, 0)};
    const T alpha = makeElement<T>(tiny / 8, -tiny);
    expectSameReflector(onDevice(3, alpha, x, 1), onHost(3, alpha, x, 1), 16 * eps<T>());
}

// With incx = 0 every element of x is one stored element. The result must still be a
// reflector: H^H (alpha, x0, ..., x0) = (beta, 0, ..., 0) with u = (1, v, ..., v).
TYPED_TEST(LarfgTest, ZeroIncrementStillGivesAReflector) {
    using T = TypeParam;
    using R = Real<T>;
    const int n = 6;
    const T alpha = makeElement<T>(0.5, 0.25), x0 = makeElement<T>(-0.75, 0.5);
    const Reflector<T> r = onDevice(n, alpha, std::vector<T>{x0}, 0);
    std::vector<T> w(n, x0), u(n, r.x[0]);
    w[0] = alpha;
    u[0] = T(1);
    T uw = T(0);  // u^H w
    for (int i = 0; i < n; ++i) uw = uw + vexa::conj(u[i]) * w[i];
    std::vector<T> hw(n);
    for (int i = 0; i < n; ++i) hw[i] = w[i] - vexa::conj(r.tau) * uw * u[i];
    EXPECT_NEAR(double(vexa::absValue(hw[0] - r.alpha)), 0.0, 8 * n * eps<T>());
    EXPECT_EQ(vexa::imagPart(r.alpha), R(0));
    for (int i = 1; i < n; ++i) EXPECT_NEAR(double(vexa::absValue(hw[i])), 0.0, 8 * n * eps<T>()) << i;
}

}  // namespace
}  // namespace basictest
