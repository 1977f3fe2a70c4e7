// getrf: factors and pivots against the host LAPACK on every path (host, blocked with
// look-ahead, transposed), zero pivots, argument checks, both forms, deferred streams.
#include "solvers/GetrfTestSupport.h"

#include "runtime/Tuning.h"
#include "solvers/Getrf.h"

#include <gpusim_control.h>

namespace {

using namespace lutest;

// The factorisation of one m x n case by one form, compared with the host LAPACK.
template <class T>
void expectFactorsAgree(bool device, int m, int n, int extraLd = 3) {
    SCOPED_TRACE(testing::Message() << (device ? "device" : "host") << " form, " << m << " x " << n);
    const Matrix<T> a(m, n, m + extraLd, 11);
    Matrix<T> ref = a;
    std::vector<int> refPiv(std::min(m, n));
    ASSERT_EQ(lapackGetrf(m, n, ref.data(), ref.ld, refPiv.data()), 0);

    Matrix<T> lu = a;
    std::vector<int> piv(std::min(m, n), -7);
    if (device) {
        DeviceMatrix<T> dA(a);
        DevicePivots dPiv(piv);
        ASSERT_EQ(callGetrf(true, m, n, dA.data(), dA.ld(), dPiv.get()), vexaNoError);
        lu = dA.download(m, n);
        piv = pivotsOf(dPiv, std::min(m, n));
    } else {
        ASSERT_EQ(callGetrf(false, m, n, lu.data(), lu.ld, piv.data()), vexaNoError);
    }
    EXPECT_EQ(piv, refPiv);
    EXPECT_LT(factorResidual(a, lu, piv, m, n), 20.0);
    // The padding rows below the matrix are the caller's.
    EXPECT_TRUE(outsideUnchanged(a, lu, m, n));
}

template <class T>
class GetrfTest : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(GetrfTest, ElementTypes);

// Host path (min(m, n) <= nb), blocked path with more rows, more columns, square and a
// one-column last panel, and the transposed path with a one-element last panel.
TYPED_TEST(GetrfTest, FactorsAgreeWithHostLapackOnEveryPath) {
    using T = TypeParam;
    const int nb = vexa::getrfBlockSize<T>();
    const std::pair<int, int> shapes[] = {
        {nb, nb + 20}, {nb + 30, nb}, {2 * nb + 5, nb + 40}, {nb + 3, 2 * nb + 1}, {nb + 1, nb + 1}, {513, 513},
    };
    for (const auto& [m, n] : shapes) expectFactorsAgree<T>(true, m, n);
    expectFactorsAgree<T>(false, nb + 70, nb + 60);
}

TYPED_TEST(GetrfTest, TransposedPathWithOneElementLastPanel) {
    using T = TypeParam;
    const int nb = vexa::getrfBlockSize<T>();
    const int n = (512 / nb + 1) * nb + 1;
    expectFactorsAgree<T>(true, n, n);
}

// Exact zero columns in two panels: the first is reported, the factors are complete.
TYPED_TEST(GetrfTest, ZeroPivotsReportTheFirstColumnAfterTheWholeFactorisation) {
    using T = TypeParam;
    for (const int n : {300, 513}) {
        for (const bool device : n < 513 ? std::vector<bool>{true, false} : std::vector<bool>{true}) {
            SCOPED_TRACE(testing::Message() << n << (device ? " device" : " host"));
            Matrix<T> a(n, n, n, 5);
            for (int i = 0; i < n; ++i) a(i, 250) = a(i, 40) = T(0);
            Matrix<T> ref = a;
            std::vector<int> refPiv(n);
            ASSERT_EQ(lapackGetrf(n, n, ref.data(), n, refPiv.data()), 41);

            Matrix<T> lu = a;
            std::vector<int> piv(n, 0);
            vexaStatus status;
            if (device) {
                DeviceMatrix<T> dA(a);
                DevicePivots dPiv(piv);
                status = callGetrf(true, n, n, dA.data(), n, dPiv.get());
                lu = dA.download(n, n);
                piv = pivotsOf(dPiv, n);
            } else {
                status = callGetrf(false, n, n, lu.data(), n, piv.data());
            }
            EXPECT_EQ(status, vexaDataError);
            EXPECT_EQ(vexaGetErrorInfo(), 41);
            EXPECT_EQ(piv, refPiv);
            EXPECT_LT(factorResidual(a, lu, piv, n, n), 20.0);
        }
    }
}

// A missing wait for the panel stream leaves stale data on the host or the device.
TYPED_TEST(GetrfTest, DeferredStreamWorkIsWaitedFor) {
    using T = TypeParam;
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    expectFactorsAgree<T>(true, 300, 260);
    expectFactorsAgree<T>(true, 513, 513);
    EXPECT_EQ(gpusim::control::queuedOperations(), 0u);
    gpusim::control::setExecutor(gpusim::control::Executor::Eager);
}

TYPED_TEST(GetrfTest, EmptyMatrixTouchesNothing) {
    using T = TypeParam;
    for (const bool device : {true, false}) {
        EXPECT_EQ(callGetrf(device, 0, 5, static_cast<T*>(nullptr), 1, nullptr), vexaNoError);
        EXPECT_EQ(callGetrf(device, 4, 0, static_cast<T*>(nullptr), 4, nullptr), vexaNoError);
    }
}

// Capability 1.x: nb = 64 for float, so 300 x 65 ends in a one-column panel of 236 rows
// whose interchange reaches the 64 columns on its left.
class GetrfOnOlderDevice : public StartedLibrary {
    void configureDevice() override { gpusim::control::setDevices({deviceOfCapability(1, 3)}); }
};

TEST_F(GetrfOnOlderDevice, OneColumnLastPanelOfATallMatrix) {
    ASSERT_EQ(vexa::getrfBlockSize<float>(), 64);
    expectFactorsAgree<float>(true, 300, 65);
    expectFactorsAgree<float>(true, 300, 64);
}

struct ArgumentCase {
    int m, n, lda;
    bool nullA, nullPiv;
    int info;
};

TEST_F(StartedLibrary, GetrfArgumentChecks) {
    const ArgumentCase cases[] = {
        {-1, 3, 3, false, false, -1}, {3, -1, 3, false, false, -2}, {-1, -1, 0, true, true, -1},
        {5, 3, 4, false, false, -4},  {0, 3, 0, false, false, -4},  {3, 3, 3, true, false, -3},
        {3, 3, 3, false, true, -5},   {3, 3, 3, true, true, -3},    {0, 3, 1, true, true, 0},
        {3, 0, 3, true, true, 0},
    };
    Matrix<float> a(8, 8);
    std::vector<int> piv(8);
    basictest::DeviceArray<float> dA(a.values);
    DevicePivots dPiv(piv);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m << " " << c.n << " " << c.lda << " " << c.nullA << c.nullPiv);
        for (const bool device : {true, false}) {
            float* pa = c.nullA ? nullptr : device ? dA.get() : a.data();
            int* pp = c.nullPiv ? nullptr : device ? dPiv.get() : piv.data();
            const vexaStatus status = callGetrf(device, c.m, c.n, pa, c.lda, pp);
            EXPECT_EQ(status, c.info == 0 ? vexaNoError : vexaArgumentError);
            EXPECT_EQ(vexaGetErrorInfo(), c.info);
            EXPECT_EQ(vexaGetLastStatus(), status);
        }
    }
}

// The D and Z forms are refused without double precision; S and C still run.
class GetrfWithoutDoublePrecision : public StartedLibrary {
    void configureDevice() override { gpusim::control::setDevices({deviceOfCapability(1, 1)}); }
};

TEST_F(GetrfWithoutDoublePrecision, DoubleFormsReturnStatus4) {
    Matrix<double> a(4, 4);
    Matrix<Complex<double>> z(4, 4);
    std::vector<int> piv(4);
    EXPECT_EQ(callGetrf(false, 4, 4, a.data(), 4, piv.data()), vexaComputeCapabilityTooLow);
    EXPECT_EQ(callGetrf(false, 4, 4, z.data(), 4, piv.data()), vexaComputeCapabilityTooLow);
    Matrix<float> s(4, 4);
    EXPECT_EQ(callGetrf(false, 4, 4, s.data(), 4, piv.data()), vexaNoError);
}

// A failure while the factorisation runs is reported, never taken for success.
TEST_F(StartedLibrary, FailedPanelCopyIsReported) {
    Matrix<float> a(300, 300);
    std::vector<int> piv(300);
    DeviceMatrix<float> dA(a);
    DevicePivots dPiv(piv);
    gpusim::control::failNextCopy();
    const vexaStatus status = callGetrf(true, 300, 300, dA.data(), 300, dPiv.get());
    EXPECT_EQ(status, vexaRuntimeError);
    gpusim::control::failNextHostAllocations(1);
    EXPECT_EQ(callGetrf(true, 300, 300, dA.data(), 300, dPiv.get()), vexaInsufficientMemory);
}

}  // namespace
