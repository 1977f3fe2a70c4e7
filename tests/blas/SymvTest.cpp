// symv (symmetric for real types, Hermitian for complex ones) on device arrays against
// the host BLAS: the choice between the own kernel pair and the device BLAS by order and
// compute capability, the stored triangle alone being read, and the own path's check.
#include "GemvSymvTestSupport.h"

#include "blas/Symv.h"
#include "cudalib/KernelLaunch.h"
#include "runtime/Exceptions.h"

#include <cmath>
#include <limits>
#include <tuple>

namespace blastest {
namespace {

using ElementTypes = basictest::ElementTypes;

template <class T>
std::string symvKernelName(bool lower, bool full) {
    return std::string("symv_k<") + cudalib::typeName<T>() + ", (uploType)" + (lower ? "1" : "0") +
           ", (boundsType)" + (full ? "1" : "0") + ", 64>";
}
template <class T>
std::string symvInitName() {
    return std::string("symv_init_k<") + cudalib::typeName<T>() + (vexa::isComplex<T> ? " >" : ">");
}

// A problem on host arrays. The triangle that is not stored holds NaN and, for the
// complex types, the diagonal holds imaginary parts that must be ignored.
template <class T>
struct SymvProblem {
    char uplo;
    int n, lda, incx, incy;
    T alpha, beta;
    std::vector<T> a, x, y;

    SymvProblem(char uplo, int n, int incx, int incy, T alpha, T beta, unsigned seed = 5)
        : uplo(uplo), n(n), lda(n + 2), incx(incx), incy(incy), alpha(alpha), beta(beta) {
        a = randomVector<T>(std::size_t(lda) * n, seed);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                T& e = a[i + std::size_t(j) * lda];
                if (i != j && !stored(i, j)) e = makeElement<T>(std::nan(""), std::nan(""));
                if (i == j) e = makeElement<T>(vexa::realPart(e), 5.0);
            }
        x = randomVector<T>(std::size_t(n) * std::abs(incx), seed + 1);
        y = randomVector<T>(std::size_t(n) * std::abs(incy), seed + 2);
    }
    bool lower() const { return uplo == 'L' || uplo == 'l'; }
    bool stored(int i, int j) const { return lower() ? i >= j : i <= j; }
    // |A(i, j)| of the full matrix, from the stored triangle.
    double magnitude(int i, int j) const {
        return stored(i, j) ? vexa::absValue(a[i + std::size_t(j) * lda]) : vexa::absValue(a[j + std::size_t(i) * lda]);
    }

    ::testing::AssertionResult matches(const std::vector<T>& result) const {
        std::vector<T> r = y;
        hostSymv(uplo, n, alpha, a.data(), lda, x.data(), incx, beta, r.data(), incy);
        double rowSum = 0, xMax = 0, yMax = 0;
        for (int i = 0; i < n; ++i) {
            double s = 0;
            for (int j = 0; j < n; ++j) s += magnitude(i, j);
            rowSum = std::max(rowSum, s);
        }
        for (const T& v : x) xMax = std::max<double>(xMax, vexa::absValue(v));
        for (const T& v : y) yMax = std::max<double>(yMax, std::isnan(vexa::absValue(v)) ? 0.0 : vexa::absValue(v));
        const double scale = vexa::absValue(alpha) * rowSum * xMax + vexa::absValue(beta) * yMax;
        const int inc = std::abs(incy);
        if (auto ok = withinProductBound(result, r, n, inc, n, [&](int) { return scale; }); !ok) return ok;
        for (std::size_t k = 0; k < y.size(); ++k)
            if (k % inc != 0 && !(result[k] == y[k])) return ::testing::AssertionFailure() << "y[" << k << "] written";
        return ::testing::AssertionSuccess();
    }
};

// symv on device copies, closed by the entry points' check; returns y.
template <class T>
std::vector<T> runSymv(const SymvProblem<T>& p, vexaStatus expected = vexaNoError) {
    DeviceArray<T> a(p.a), x(p.x), y(p.y);
    const auto result = statusOf([&] {
        vexa::symv<T>(p.uplo, p.n, p.alpha, a.get(), p.lda, x.get(), p.incx, p.beta, y.get(), p.incy);
        vexa::syncAndCheck();
    });
    EXPECT_EQ(result.status, expected);
    return y.download();
}

template <class T>
T alphaOf() { return makeElement<T>(-0.8, 0.6); }
template <class T>
T betaOf() { return makeElement<T>(0.9, -0.2); }

template <class T>
using SymvTest = TypedLibraryTest<T>;
TYPED_TEST_SUITE(SymvTest, ElementTypes);

// From order 1024 on a capability 2.0 device the own pair runs: symv_k with full
// blocks when the order is a multiple of 64, else with a partial last block; below
// 1024 one device BLAS call. Letters of either case, strided vectors.
TYPED_TEST(SymvTest, ChoosesThePathByOrderAndMatchesHostBlas) {
    using T = TypeParam;
    struct Case {
        char uplo;
        int n, incx, incy;
    };
    // 1087 and 1100 end in a partial block of 63 and 12 rows (sums added into a partial
    // last segment of y; the upper triangle's runs fetched ahead up to column n).
    const Case cases[] = {{'L', 1024, 1, 1}, {'U', 1024, 1, 1}, {'l', 1025, 1, 1}, {'u', 1025, 2, 3},
                          {'L', 1087, 1, 1}, {'U', 1087, 1, 1}, {'L', 1100, 3, 2}, {'U', 1100, 2, 1},
                          {'U', 1023, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uplo << " " << c.n << " incx " << c.incx << " incy " << c.incy);
        const SymvProblem<T> p(c.uplo, c.n, c.incx, c.incy, alphaOf<T>(), betaOf<T>());
        const bool own = c.n >= 1024, lower = p.lower(), full = c.n % 64 == 0;
        const long pair = basictest::launchesOf(symvKernelName<T>(lower, full));
        const long init = basictest::launchesOf(symvInitName<T>()), calls = deviceBlasCalls<T>("symv");
        EXPECT_TRUE(p.matches(runSymv(p)));
        EXPECT_EQ(basictest::launchesOf(symvInitName<T>()) - init, own ? 1 : 0);
        EXPECT_EQ(basictest::launchesOf(symvKernelName<T>(lower, full)) - pair, own ? 1 : 0);
        EXPECT_EQ(deviceBlasCalls<T>("symv") - calls, own ? 0 : 1);
    }
}

// beta = 0 on the own path: the old y, NaN here, is not read.
TYPED_TEST(SymvTest, ZeroBetaIgnoresOldY) {
    using T = TypeParam;
    SymvProblem<T> p('U', 1040, 1, 1, alphaOf<T>(), T(0));
    const SymvProblem<T> clean = p;
    std::fill(p.y.begin(), p.y.end(), makeElement<T>(std::nan(""), std::nan("")));
    EXPECT_TRUE(clean.matches(runSymv(p)));
}

using SymvArgumentTest = LibraryTest;

// The own path's check, in its order; the same increments below order 1024 reach the
// device BLAS unchanged.
TEST_F(SymvArgumentTest, OwnPathRefusesTheFirstFailingArgument) {
    const int n = 1024;
    const SymvProblem<float> p('L', n, 1, 1, 1.0f, 1.0f);
    DeviceArray<float> a(p.a), x(p.x), y(p.y);
    struct Case {
        char uplo;
        const float* a;
        int lda;
        const float* x;
        int incx;
        float* y;
        int incy;
        vexaStatus status;
        int info;
    };
    const Case cases[] = {
        {'X', nullptr, 0, nullptr, 0, nullptr, 0, vexaArgumentError, -1},
        {'L', nullptr, 0, x.get(), 1, y.get(), 1, vexaArgumentError, -4},
        {'U', a.get(), n - 1, x.get(), 1, y.get(), 1, vexaArgumentError, -5},
        {'l', a.get(), n, nullptr, -1, y.get(), 1, vexaArgumentError, -6},
        {'u', a.get(), n, x.get(), -1, nullptr, 1, vexaFeatureNotImplemented, 0},
        {'L', a.get(), n, x.get(), 1, nullptr, 0, vexaArgumentError, -9},
        {'L', a.get(), n, x.get(), 1, y.get(), 0, vexaFeatureNotImplemented, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uplo << " expected info " << c.info);
        const auto result =
            statusOf([&] { vexa::symv<float>(c.uplo, n, 1.0f, c.a, c.lda, c.x, c.incx, 1.0f, c.y, c.incy); });
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.info, c.info);
    }
    EXPECT_EQ(basictest::allLaunches(), 0);
    EXPECT_EQ(deviceBlasCalls<float>("symv"), 0);
    EXPECT_EQ(y.download(), p.y);

    const SymvProblem<float> small('L', 1000, -1, 1, 0.5f, 1.5f);
    EXPECT_TRUE(small.matches(runSymv(small)));
    EXPECT_EQ(deviceBlasCalls<float>("symv"), 1);
}

// On a device older than capability 2.0 every order goes to the device BLAS.
TEST(SymvCapabilityTest, OlderDevicesUseTheDeviceBlas) {
    gpusim::control::reset();
    cudaDeviceProp prop = gpusim::control::defaultDeviceProperties();
    prop.major = 1;
    prop.minor = 3;
    gpusim::control::setDeviceProperties(0, prop);
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    const SymvProblem<double> p('U', 1024, 1, 1, 1.5, -0.5);
    EXPECT_TRUE(p.matches(runSymv(p)));
    EXPECT_EQ(deviceBlasCalls<double>("symv"), 1);
    EXPECT_EQ(basictest::allLaunches(), 0);
    vexaShutdown();
}

}  // namespace
}  // namespace blastest
