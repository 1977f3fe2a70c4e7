// Reflector application on the device (LARF, through the device BLAS) against the host
// LAPACK, its quick return and failures, and the shape rule larfbVDims.
#include "BasicTestSupport.h"

#include "basic/larf.h"
#include "common/WithRoom.h"

#include <cublas.h>
#include <gpusim_cublas_control.h>
#include <gtest/gtest.h>

extern "C" {
void slarf_(const char*, const int*, const int*, const float*, const int*, const float*, float*, const int*, float*,
            std::size_t);
void dlarf_(const char*, const int*, const int*, const double*, const int*, const double*, double*, const int*,
            double*, std::size_t);
void clarf_(const char*, const int*, const int*, const void*, const int*, const void*, void*, const int*, void*,
            std::size_t);
void zlarf_(const char*, const int*, const int*, const void*, const int*, const void*, void*, const int*, void*,
            std::size_t);
}

namespace basictest {
namespace {

void hostLarf(char side, int m, int n, const float* v, int incv, float tau, float* c, int ldc, float* w) { slarf_(&side, &m, &n, v, &incv, &tau, c, &ldc, w, 1); }
void hostLarf(char side, int m, int n, const double* v, int incv, double tau, double* c, int ldc, double* w) { dlarf_(&side, &m, &n, v, &incv, &tau, c, &ldc, w, 1); }
void hostLarf(char side, int m, int n, const Complex<float>* v, int incv, Complex<float> tau, Complex<float>* c, int ldc, Complex<float>* w) { clarf_(&side, &m, &n, v, &incv, &tau, c, &ldc, w, 1); }
void hostLarf(char side, int m, int n, const Complex<double>* v, int incv, Complex<double> tau, Complex<double>* c, int ldc, Complex<double>* w) { zlarf_(&side, &m, &n, v, &incv, &tau, c, &ldc, w, 1); }

// The host xLARF on roomy copies of v and C: from the right, v is the host gemv's x.
template <class T>
void referenceLarf(char side, int m, int n, const std::vector<T>& v, int incv, T tau, std::vector<T>& C, int ldc) {
    vexatest::RoomyCopy<T> rv(v.data(), v.size(), std::size_t(incv)), rc(C.data(), C.size(), std::size_t(ldc));
    std::vector<T> work(std::max(m, n));
    hostLarf(side, m, n, rv.data(), incv, tau, rc.data(), ldc, work.data());
}

// The device BLAS runs only after start-up.
template <class T>
class LarfTest : public TypedPlatformTest<T> {
protected:
    void SetUp() override {
        TypedPlatformTest<T>::SetUp();
        ASSERT_EQ(cublasInit(), CUBLAS_STATUS_SUCCESS);
    }
    void TearDown() override { cublasShutdown(); }
};
TYPED_TEST_SUITE(LarfTest, ElementTypes);

TYPED_TEST(LarfTest, MatchesTheHost) {
    using T = TypeParam;
    struct Case {
        char side;  // what LARF is given
        char hostSide;
        int m, n, incv, ldc;
    };
    // 'L' in either case applies H from the left; any other letter from the right.
    const Case cases[] = {
        {'L', 'L', 4, 3, 1, 4}, {'L', 'L', 30, 20, 2, 33}, {'L', 'L', 1, 5, 1, 1},
        {'R', 'R', 3, 4, 1, 5}, {'R', 'R', 20, 30, 3, 21}, {'l', 'L', 7, 5, 1, 7}, {'X', 'R', 5, 2, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " " << c.m << "x" << c.n << " incv=" << c.incv
                                        << " ldc=" << c.ldc);
        const int order = c.hostSide == 'L' ? c.m : c.n;
        // v's first element is used as stored, not taken to be 1
        const std::vector<T> v = randomVector<T>(std::size_t(order) * c.incv, 3);
        std::vector<T> C = randomVector<T>(std::size_t(c.ldc) * c.n, 4);
        const T tau = makeElement<T>(1.25, -0.5);
        DeviceArray<T> dv(v), dC(C);
        LARF<T>(c.side, c.m, c.n, dv.get(), c.incv, tau, dC.get(), c.ldc);
        ASSERT_EQ(closingCheck().status, vexaNoError);
        referenceLarf(c.hostSide, c.m, c.n, v, c.incv, tau, C, c.ldc);
        expectClose(dC.download(), C, Real<T>(8 * order) * eps<T>());
        EXPECT_EQ(dv.download(), v);
    }
}

TYPED_TEST(LarfTest, ZeroTauQueuesNothingAndTakesNoBuffer) {
    using T = TypeParam;
    const std::vector<T> C = randomVector<T>(6);
    DeviceArray<T> dC(C);
    const long allocationsBefore = gpusim::control::counters().allocations;
    for (const auto& [m, n] : {std::pair<int, int>{2, 3}, {-1, 3}, {2, -4}}) {
        LARF<T>('L', m, n, dC.get(), 1, T(0), dC.get(), 2);
        LARF<T>('R', m, n, dC.get(), 1, T(0), dC.get(), 2);
    }
    ASSERT_EQ(closingCheck().status, vexaNoError);
    for (const auto& [routine, calls] : gpusim::control::cublasCalls())
        EXPECT_TRUE(routine == "cublasInit" || routine == "cublasGetError") << routine << " " << calls;
    EXPECT_EQ(gpusim::control::counters().allocations, allocationsBefore);
    EXPECT_EQ(dC.download(), C);
}

// A negative work count is refused by the buffer pool (status 10, info -1 at an entry
// point); other negative sizes reach the device BLAS, which reports them at the closing
// check. Either way C is untouched and the pool keeps no buffer busy.
TYPED_TEST(LarfTest, BadSizesFailWithoutTouchingC) {
    using T = TypeParam;
    const std::vector<T> C = randomVector<T>(6);
    DeviceArray<T> dC(C), dv(randomVector<T>(3));
    const T tau = makeElement<T>(1);
    Closing got = statusOf([&] { LARF<T>('L', 2, -1, dv.get(), 1, tau, dC.get(), 2); });
    EXPECT_EQ(got.status, vexaRuntimeError);
    EXPECT_EQ(got.info, -1);
    got = statusOf([&] { LARF<T>('R', -2, 3, dv.get(), 1, tau, dC.get(), 2); });
    EXPECT_EQ(got.status, vexaRuntimeError);
    EXPECT_EQ(got.info, -1);

    ASSERT_EQ(statusOf([&] { LARF<T>('L', -2, 3, dv.get(), 1, tau, dC.get(), 2); }).status, vexaNoError);
    EXPECT_EQ(closingCheck().status, vexaBlasError);
    EXPECT_EQ(dC.download(), C);
}

// Reflectors applied one after another on the same thread reuse one pooled work vector.
TYPED_TEST(LarfTest, RepeatedCallsReuseThePooledWorkVector) {
    using T = TypeParam;
    DeviceArray<T> dC(randomVector<T>(16)), dv(randomVector<T>(4));
    LARF<T>('L', 4, 4, dv.get(), 1, makeElement<T>(0.5), dC.get(), 4);
    const long allocations = gpusim::control::counters().allocations;
    for (int k = 0; k < 5; ++k) LARF<T>(k % 2 ? 'L' : 'R', 4, 4, dv.get(), 1, makeElement<T>(0.5), dC.get(), 4);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(gpusim::control::counters().allocations, allocations);
}

TEST(LarfbVDimsTest, LeadingDimensionAndColumnsOfV) {
    struct Case {
        char side, storev;
        int m, n, k, ldv, cols;
    };
    const Case cases[] = {
        {'L', 'C', 5, 7, 3, 5, 3}, {'R', 'C', 5, 7, 3, 7, 3}, {'L', 'C', 0, 7, 3, 1, 3}, {'R', 'C', 5, 0, 2, 1, 2},
        {'L', 'R', 5, 7, 3, 3, 5}, {'R', 'R', 5, 7, 3, 3, 7}, {'R', 'R', 5, 7, 0, 0, 7},
    };
    for (const Case& c : cases) {
        int ldv = -99, cols = -99;
        larfbVDims(&ldv, &cols, c.side, c.storev, c.m, c.n, c.k);
        EXPECT_EQ(ldv, c.ldv) << c.side << c.storev << " " << c.m << " " << c.n << " " << c.k;
        EXPECT_EQ(cols, c.cols) << c.side << c.storev << " " << c.m << " " << c.n << " " << c.k;
    }
}

}  // namespace
}  // namespace basictest
