// gemv through its exported device and host forms against the host BLAS: the path each
// call takes (device BLAS or the own transposed-product kernel), quick returns, the
// argument check, the frame, and failures of the launch.
#include "GemvSymvTestSupport.h"

#include "blas/Gemv.h"
#include "cudalib/KernelLaunch.h"
#include "runtime/LibraryState.h"
#include "runtime/Status.h"

#include <cmath>
#include <limits>
#include <tuple>
#include <type_traits>

namespace blastest {
namespace {

using ElementTypes = basictest::ElementTypes;

// The registered name of the own kernel's instance for T.
template <class T>
std::string gemvtName(bool conj) {
    const bool wide = std::is_same_v<T, float>;
    return std::string("gemvt_k<") + cudalib::typeName<T>() + (wide ? ", 32, 16, " : ", 16, 8, ") +
           (conj ? "true>" : "false>");
}
template <class T>
long gemvtLaunches() {
    return basictest::launchesOf(gemvtName<T>(false)) + basictest::launchesOf(gemvtName<T>(true));
}

template <class T>
T nan() {
    return makeElement<T>(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
}

// A problem on host arrays: A (m x n, leading dimension lda), x and y with their
// increments (the elements between those of a vector hold marker values).
template <class T>
struct Problem {
    char trans;
    int m, n, lda, incx, incy;
    T alpha, beta;
    std::vector<T> a, x, y;

    Problem(char trans, int m, int n, int incx, int incy, T alpha, T beta, unsigned seed = 11)
        : trans(trans), m(m), n(n), lda(m + 3), incx(incx), incy(incy), alpha(alpha), beta(beta) {
        a = randomVector<T>(std::size_t(lda) * std::max(n, 1), seed);
        x = randomVector<T>(std::max<std::size_t>(1, std::size_t(xLength()) * std::abs(incx)), seed + 1);
        y = randomVector<T>(std::max<std::size_t>(1, std::size_t(yLength()) * std::abs(incy)), seed + 2);
    }
    bool plain() const { return trans == 'N' || trans == 'n'; }
    int xLength() const { return plain() ? n : m; }
    int yLength() const { return plain() ? m : n; }

    // y as the host BLAS computes it.
    std::vector<T> reference() const {
        std::vector<T> r = y;
        hostGemv(trans, m, n, alpha, a.data(), lda, x.data(), incx, beta, r.data(), incy);
        return r;
    }
    // The bound of every entry: (k + 4) eps (|alpha| max_i sum_l |op(A)(i, l)| max|x| + |beta| max|y|).
    ::testing::AssertionResult matches(const std::vector<T>& result) const {
        double lineSum = 0, xMax = 0, yMax = 0;
        for (int i = 0; i < yLength(); ++i) {
            double s = 0;
            for (int l = 0; l < xLength(); ++l)
                s += vexa::absValue(plain() ? a[i + std::size_t(l) * lda] : a[l + std::size_t(i) * lda]);
            lineSum = std::max(lineSum, s);
        }
        for (const T& v : x) xMax = std::max<double>(xMax, vexa::absValue(v));
        for (const T& v : y) yMax = std::max<double>(yMax, vexa::absValue(v));
        const double scale = vexa::absValue(alpha) * lineSum * xMax + vexa::absValue(beta) * yMax;
        const std::vector<T> r = reference();
        const int inc = std::abs(incy);
        if (auto ok = withinProductBound(result, r, yLength(), inc, xLength(), [&](int) { return scale; }); !ok)
            return ok;
        // nothing between the elements of y is written
        for (std::size_t k = 0; k < y.size(); ++k)
            if (k % inc != 0 && !(result[k] == y[k])) return ::testing::AssertionFailure() << "y[" << k << "] written";
        return ::testing::AssertionSuccess();
    }
};

// Runs the device form on device copies of the problem; returns y.
template <class T>
std::vector<T> runDevice(const Problem<T>& p, vexaStatus expected = vexaNoError) {
    DeviceArray<T> a(p.a), x(p.x), y(p.y);
    EXPECT_EQ(deviceGemv(p.trans, p.m, p.n, p.alpha, a.get(), p.lda, x.get(), p.incx, p.beta, y.get(), p.incy),
              expected);
    return y.download();
}

template <class T>
std::vector<T> runHost(const Problem<T>& p, vexaStatus expected = vexaNoError) {
    std::vector<T> y = p.y;
    EXPECT_EQ(hostFormGemv(p.trans, p.m, p.n, p.alpha, p.a.data(), p.lda, p.x.data(), p.incx, p.beta, y.data(),
                           p.incy),
              expected);
    return y;
}

template <class T>
T alphaOf() { return makeElement<T>(0.7, -0.3); }
template <class T>
T betaOf() { return makeElement<T>(-1.2, 0.4); }

// ---- Products ------------------------------------------------------------------------

template <class T>
using GemvProductTest = TypedLibraryTest<T>;
TYPED_TEST_SUITE(GemvProductTest, ElementTypes);

// Every letter (either case), whole chunks, tails, partial last blocks and strided
// vectors through the device form; transposed products with positive increments run
// the own kernel once, everything else one device BLAS call.
TYPED_TEST(GemvProductTest, DeviceFormMatchesHostBlas) {
    using T = TypeParam;
    struct Case {
        char trans;
        int m, n, incx, incy;
    };
    const Case cases[] = {
        {'N', 37, 20, 1, 1},   {'n', 30, 50, 2, 3},   {'T', 5, 3, 1, 1},    {'t', 512, 40, 1, 1},
        {'C', 700, 33, 1, 1},  {'c', 129, 17, 1, 2},  {'T', 64, 70, 3, 1},  {'C', 1, 1, 1, 1},
        {'T', 40, 20, -1, 1},  {'C', 33, 9, 1, -2},   {'N', 25, 6, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trans << " " << c.m << "x" << c.n << " incx " << c.incx << " incy "
                                        << c.incy);
        const Problem<T> p(c.trans, c.m, c.n, c.incx, c.incy, alphaOf<T>(), betaOf<T>());
        const long launches = gemvtLaunches<T>(), calls = deviceBlasCalls<T>("gemv");
        EXPECT_TRUE(p.matches(runDevice(p)));
        const bool own = !p.plain() && c.incx > 0 && c.incy > 0;
        EXPECT_EQ(gemvtLaunches<T>() - launches, own ? 1 : 0);
        EXPECT_EQ(deviceBlasCalls<T>("gemv") - calls, own ? 0 : 1);
        EXPECT_EQ(vexaGetLastStatus(), vexaNoError);
        EXPECT_EQ(vexaGetErrorInfo(), 0);
    }
}

// "C" conjugates A on the complex types and equals "T" on the real ones.
TYPED_TEST(GemvProductTest, ConjugateTransposeConjugatesOnlyComplexTypes) {
    using T = TypeParam;
    const Problem<T> t('T', 150, 21, 1, 1, alphaOf<T>(), betaOf<T>());
    Problem<T> c = t;
    c.trans = 'C';
    const std::vector<T> yt = runDevice(t), yc = runDevice(c);
    EXPECT_TRUE(c.matches(yc));
    EXPECT_EQ(basictest::launchesOf(gemvtName<T>(true)), 1);
    EXPECT_EQ(yt == yc, !vexa::isComplex<T>);
}

// beta = 0: the old y is not read, NaN or not, on both paths.
TYPED_TEST(GemvProductTest, ZeroBetaIgnoresOldY) {
    using T = TypeParam;
    for (char trans : {'N', 'T'}) {
        Problem<T> p(trans, 90, 35, 1, 1, alphaOf<T>(), T(0));
        const Problem<T> clean = p;
        std::fill(p.y.begin(), p.y.end(), nan<T>());
        EXPECT_TRUE(clean.matches(runDevice(p))) << trans;
    }
}

// m or n zero, or alpha = 0 with beta = 1: y untouched and nothing queued, even with
// NaN in A and x. alpha = 0 with beta = 2 still runs and doubles y.
TYPED_TEST(GemvProductTest, QuickReturnsQueueNothing) {
    using T = TypeParam;
    struct Case {
        char trans;
        int m, n;
        T alpha, beta;
    };
    const Case quick[] = {{'N', 0, 5, alphaOf<T>(), betaOf<T>()},
                          {'T', 7, 0, alphaOf<T>(), betaOf<T>()},
                          {'N', 9, 6, T(0), T(1)},
                          {'C', 9, 6, T(0), T(1)}};
    for (const Case& c : quick) {
        SCOPED_TRACE(testing::Message() << c.trans << " " << c.m << "x" << c.n);
        Problem<T> p(c.trans, c.m, c.n, 1, 1, c.alpha, c.beta);
        std::fill(p.a.begin(), p.a.end(), nan<T>());
        std::fill(p.x.begin(), p.x.end(), nan<T>());
        const long launches = basictest::allLaunches(), calls = deviceBlasCalls<T>("gemv");
        EXPECT_EQ(runDevice(p), p.y);
        EXPECT_EQ(basictest::allLaunches(), launches);
        EXPECT_EQ(deviceBlasCalls<T>("gemv"), calls);
    }
    for (char trans : {'N', 'T'}) {
        const Problem<T> p(trans, 40, 30, 1, 1, T(0), T(2));
        const std::vector<T> y = runDevice(p);
        for (int i = 0; i < p.yLength(); ++i) EXPECT_EQ(y[i], T(2) * p.y[i]) << trans << " " << i;
    }
}

// ---- Host form -----------------------------------------------------------------------

template <class T>
using GemvHostFormTest = TypedLibraryTest<T>;
TYPED_TEST_SUITE(GemvHostFormTest, ElementTypes);

// Strided host vectors are gathered: the device form sees unit increments, so the
// transposed product runs the own kernel; negative increments keep their order.
TYPED_TEST(GemvHostFormTest, StagesStridedVectors) {
    using T = TypeParam;
    {
        const Problem<T> p('T', 5, 3, 3, 2, alphaOf<T>(), betaOf<T>());
        EXPECT_TRUE(p.matches(runHost(p)));
        EXPECT_EQ(gemvtLaunches<T>(), 1);
        EXPECT_EQ(deviceBlasCalls<T>("gemv"), 0);
    }
    for (const auto& [trans, incx, incy] : {std::tuple{'N', 2, -2}, std::tuple{'T', -3, 1}, std::tuple{'c', 2, -3}, std::tuple{'t', 1, 1}}) {
        SCOPED_TRACE(testing::Message() << trans << " " << incx << " " << incy);
        const Problem<T> p(trans, 70, 45, incx, incy, alphaOf<T>(), betaOf<T>());
        EXPECT_TRUE(p.matches(runHost(p)));
    }
    EXPECT_EQ(gpusim::control::counters().liveAllocations, 0);
}

// Empty operands get no device copy, yet the call succeeds and leaves y alone; zero
// increments are refused before anything is staged.
TYPED_TEST(GemvHostFormTest, EmptyOperandsAndZeroIncrements) {
    using T = TypeParam;
    for (const auto& [trans, m, n] : {std::tuple{'N', 0, 4}, std::tuple{'T', 0, 4}, std::tuple{'T', 6, 0}}) {
        const Problem<T> p(trans, m, n, 1, 1, alphaOf<T>(), betaOf<T>());
        EXPECT_EQ(runHost(p), p.y) << trans << " " << m << "x" << n;
    }
    const long allocations = gpusim::control::counters().allocations;
    for (const auto& [incx, incy, info] : {std::tuple{0, 1, -8}, std::tuple{1, 0, -11}}) {
        const Problem<T> p('T', 8, 5, 1, 1, alphaOf<T>(), betaOf<T>());
        std::vector<T> y = p.y;
        EXPECT_EQ(hostFormGemv('T', 8, 5, p.alpha, p.a.data(), p.lda, p.x.data(), incx, p.beta, y.data(), incy),
                  vexaArgumentError);
        EXPECT_EQ(vexaGetErrorInfo(), info);
        EXPECT_EQ(y, p.y);
    }
    EXPECT_EQ(gpusim::control::counters().allocations, allocations);
}

// ---- Argument check and frame --------------------------------------------------------

using GemvArgumentTest = LibraryTest;

TEST_F(GemvArgumentTest, CheckRefusesTheFirstFailingArgument) {
    float a[16] = {}, x[4] = {}, y[4] = {};
    struct Case {
        char trans;
        int m, n;
        const float* a;
        int lda;
        const float* x;
        const float* y;
        int info;
    };
    const Case cases[] = {
        {'X', -1, -1, nullptr, 0, nullptr, nullptr, -1},
        {'\0', 2, 2, a, 2, x, y, -1},
        {'n', -1, -1, nullptr, 0, x, y, -2},
        {'t', 2, -1, nullptr, 0, x, y, -3},
        {'N', 0, 2, nullptr, 1, x, y, -5},
        {'N', 0, 2, a, 0, x, y, -6},
        {'C', 3, 2, a, 2, x, y, -6},
        {'T', 0, 0, a, 1, nullptr, y, -7},
        {'c', 2, 2, a, 2, x, nullptr, -10},
        {'c', 0, 0, a, 1, x, y, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.trans << "' " << c.m << " " << c.n << " info " << c.info);
        char trans = c.trans;
        const auto result = statusOf([&] { vexa::gemvCheckArgs(trans, c.m, c.n, c.a, c.lda, c.x, 1, c.y, 1); });
        EXPECT_EQ(result.status, c.info == 0 ? vexaNoError : vexaArgumentError);
        EXPECT_EQ(result.info, c.info);
        // the exported forms report the same position, after the hooks of their frame
        EXPECT_EQ(vexaDeviceSgemv(c.trans, c.m, c.n, 1.0f, c.a, c.lda, c.x, 1, 0.5f, const_cast<float*>(c.y), 1),
                  result.status);
        EXPECT_EQ(vexaGetErrorInfo(), c.info);
        EXPECT_EQ(vexaSgemv(c.trans, c.m, c.n, 1.0f, c.a, c.lda, c.x, 1, 0.5f, const_cast<float*>(c.y), 1),
                  result.status);
        EXPECT_EQ(vexaGetErrorInfo(), c.info);
    }
    char lower = 't';
    vexa::gemvCheckArgs(lower, 1, 1, a, 1, x, 1, y, 1);
    EXPECT_EQ(lower, 'T');
}

// The device form with a null x fails in its own check, before the product: no work.
TEST_F(GemvArgumentTest, DeviceFormRunsItsHooksAroundTheCheck) {
    std::vector<std::string> calls;
    vexa::setDeviceEntryHook([&] { calls.push_back("entry"); });
    vexa::setDeviceExitHook([&] { calls.push_back("exit"); });
    DeviceArray<float> a(std::vector<float>(4, 1.0f)), y(std::vector<float>(2, 3.0f));
    EXPECT_EQ(vexaDeviceSgemv('T', 2, 2, 1.0f, a.get(), 2, nullptr, 1, 0.0f, y.get(), 1), vexaArgumentError);
    EXPECT_EQ(vexaGetErrorInfo(), -7);
    EXPECT_EQ(vexaGetLastStatus(), vexaArgumentError);
    EXPECT_EQ(calls, (std::vector<std::string>{"entry", "exit"}));
    EXPECT_EQ(basictest::allLaunches(), 0);
    EXPECT_EQ(y.download(), std::vector<float>(2, 3.0f));
    vexa::clearApiHooks();
}

// A zero increment is refused by the check before the product, on either path.
TEST_F(GemvArgumentTest, ZeroIncrementsAreArgumentErrors) {
    const Problem<float> p('T', 6, 4, 1, 1, 1.0f, 1.0f);
    DeviceArray<float> a(p.a), x(p.x), y(p.y);
    for (const auto& [trans, incx, incy, info] : {std::tuple{'T', 0, 1, -8}, std::tuple{'N', 1, 0, -11},
                                                   std::tuple{'C', 0, 0, -8}}) {
        EXPECT_EQ(vexaDeviceSgemv(trans, 6, 4, 1.0f, a.get(), p.lda, x.get(), incx, 1.0f, y.get(), incy),
                  vexaArgumentError);
        EXPECT_EQ(vexaGetErrorInfo(), info);
    }
    EXPECT_EQ(deviceBlasCalls<float>("gemv"), 0);
    EXPECT_EQ(basictest::allLaunches(), 0);
}

TEST(GemvFrameTest, NotInitialisedRefusesEverything) {
    gpusim::control::reset();
    vexa::setErrorInfo(-3);
    std::vector<float> y(3, 2.0f);
    EXPECT_EQ(vexaDeviceSgemv('X', -1, 3, 1.0f, nullptr, 0, nullptr, 1, 1.0f, nullptr, 1), vexaNotInitialized);
    EXPECT_EQ(vexaSgemv('N', 3, 3, 1.0f, nullptr, 3, nullptr, 1, 1.0f, y.data(), 1), vexaNotInitialized);
    EXPECT_EQ(vexaZgemv('N', 3, 3, {1, 0}, nullptr, 3, nullptr, 1, {1, 0}, nullptr, 1), vexaNotInitialized);
    EXPECT_EQ(vexaGetLastStatus(), vexaNotInitialized);
    EXPECT_EQ(vexaGetErrorInfo(), -3);
    EXPECT_EQ(y, std::vector<float>(3, 2.0f));
}

// Without double precision the D and Z forms refuse before their check; S and C run.
TEST(GemvFrameTest, DoublePrecisionFormsNeedTheCapability) {
    gpusim::control::reset();
    cudaDeviceProp prop = gpusim::control::defaultDeviceProperties();
    prop.major = 1;
    prop.minor = 2;
    gpusim::control::setDeviceProperties(0, prop);
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    vexa::setErrorInfo(-3);
    EXPECT_EQ(vexaDeviceDgemv('X', 1, 1, 1.0, nullptr, 1, nullptr, 1, 1.0, nullptr, 1), vexaComputeCapabilityTooLow);
    EXPECT_EQ(vexaZgemv('X', 1, 1, {1, 0}, nullptr, 1, nullptr, 1, {1, 0}, nullptr, 1), vexaComputeCapabilityTooLow);
    EXPECT_EQ(vexaGetErrorInfo(), -3);
    const Problem<float> s('T', 20, 10, 1, 1, 0.5f, 2.0f);
    EXPECT_TRUE(s.matches(runHost(s)));
    const Problem<Complex<float>> c('C', 20, 10, 1, 1, alphaOf<Complex<float>>(), betaOf<Complex<float>>());
    EXPECT_TRUE(c.matches(runDevice(c)));
    vexaShutdown();
}

// ---- Launch failures -----------------------------------------------------------------

using GemvLaunchTest = LibraryTest;

// A refused configuration skips the kernel and is reported by the closing check with
// its error code; it is not left pending for the next call.
TEST_F(GemvLaunchTest, RefusedConfigurationIsARuntimeError) {
    const Problem<double> p('T', 50, 20, 1, 1, 1.0, 0.0);
    gpusim::control::failNextConfiguration(cudaErrorInvalidConfiguration);
    runDevice(p, vexaRuntimeError);
    EXPECT_EQ(vexaGetErrorInfo(), int(cudaErrorInvalidConfiguration));
    EXPECT_EQ(gemvtLaunches<double>(), 0);
    EXPECT_TRUE(p.matches(runDevice(p)));
}

// The grid over the columns is not split: wider than the device allows, the launch
// fails and the call reports it.
TEST(GemvGridTest, GridWiderThanTheDeviceIsARuntimeError) {
    gpusim::control::reset();
    cudaDeviceProp prop = gpusim::control::defaultDeviceProperties();
    prop.maxGridSize[0] = 2;
    gpusim::control::setDeviceProperties(0, prop);
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    const Problem<float> p('T', 10, 100, 1, 1, 1.0f, 0.0f);  // 4 blocks of 32 columns
    runDevice(p, vexaRuntimeError);
    EXPECT_NE(vexaGetErrorInfo(), 0);
    const Problem<float> narrow('T', 10, 64, 1, 1, 1.0f, 0.0f);
    EXPECT_TRUE(narrow.matches(runDevice(narrow)));
    vexaShutdown();
}

}  // namespace
}  // namespace blastest
