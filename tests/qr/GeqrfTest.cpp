// QR factorisation against the host LAPACK: the factors agree, Q R reproduces A, on the
// host path, one panel, several panels and wide matrices, in both forms; the look-ahead
// under a deferred executor and without copy/kernel overlap; argument errors and empty
// problems.
#include "qr/Geqrf.h"
#include "qr/QrTestSupport.h"
#include "runtime/Tuning.h"

#include <gtest/gtest.h>

namespace qrtest {
namespace {

template <class T>
class GeqrfTest : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(GeqrfTest, ElementTypes);

// Factors A (m x n, leading dimension m + 3) through one form and checks it against the
// host LAPACK on the same data.
template <class T>
void expectFactorisation(bool device, int m, int n) {
    SCOPED_TRACE(testing::Message() << (device ? "device" : "host") << " m=" << m << " n=" << n);
    const int k = std::min(m, n);
    const Matrix<T> a(m, n, m + 3, 21);
    Matrix<T> want = a;
    std::vector<T> wantTau(std::max(k, 1));
    lapackGeqrf(m, n, want.data(), want.ld, wantTau.data());

    Matrix<T> got = a;
    std::vector<T> tau(std::max(k, 1), T(7));
    if (device) {
        DeviceMatrix<T> dA(a);
        basictest::DeviceArray<T> dTau(tau);
        ASSERT_EQ(callGeqrf(true, m, n, dA.data(), dA.ld(), dTau.get()), vexaNoError);
        got = dA.download(m, n);
        tau = dTau.download();
    } else {
        ASSERT_EQ(callGeqrf(false, m, n, got.data(), got.ld, tau.data()), vexaNoError);
    }
    EXPECT_LT(factorResidual(a, got, tau, m, n), 30.0);
    EXPECT_LT(agreement(got, want, m, n, std::max(m, n)), 30.0);
    Matrix<T> tauGot(k, 1), tauWant(k, 1);
    for (int i = 0; i < k; ++i) tauGot(i, 0) = tau[i], tauWant(i, 0) = wantTau[i];
    EXPECT_LT(agreement(tauGot, tauWant, k, 1, std::max(m, n)), 30.0);
    EXPECT_TRUE(outsideUnchanged(a, got, m, n));
}

TYPED_TEST(GeqrfTest, AgreesWithLapackOnEveryPath) {
    const int nb = vexa::geqrfBlockSize<TypeParam>();
    const struct {
        int m, n;
    } shapes[] = {
        {1, 1},                   // final block only
        {3 * nb, nb},             // k <= nb: all on the host
        {2 * nb + 5, nb + 1},     // one panel, one column left for the host
        {2 * nb + 3, 2 * nb},     // one panel, the host block holds nb columns
        {3 * nb + 7, 3 * nb + 1}, // several panels with look-ahead
        {nb + 10, 3 * nb + 7},    // wide: the last block holds every column beyond m
    };
    for (const auto& s : shapes) expectFactorisation<TypeParam>(true, s.m, s.n);
}

TYPED_TEST(GeqrfTest, HostFormAgreesWithLapack) {
    const int nb = vexa::geqrfBlockSize<TypeParam>();
    expectFactorisation<TypeParam>(false, 2 * nb + 9, 2 * nb + 2);
    expectFactorisation<TypeParam>(false, 7, 5);
}

TYPED_TEST(GeqrfTest, DeferredStreamWorkIsWaitedFor) {
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    const int nb = vexa::geqrfBlockSize<TypeParam>();
    expectFactorisation<TypeParam>(true, 3 * nb + 5, 3 * nb + 2);
}

// A device that cannot overlap copies with kernels: no stream, the same results.
class GeqrfWithoutOverlapTest : public StartedLibrary {
    void configureDevice() override {
        cudaDeviceProp p = gpusim::control::defaultDeviceProperties();
        p.deviceOverlap = 0;
        gpusim::control::setDevices({p});
    }
};

TEST_F(GeqrfWithoutOverlapTest, SameResults) {
    const int nb = vexa::geqrfBlockSize<float>();
    expectFactorisation<float>(true, 3 * nb + 5, 2 * nb + 3);
    expectFactorisation<Complex<double>>(true, 100, 90);
}

TEST(GeqrfCheck, ArgumentTable) {
    const void* p = kValid;
    const struct {
        int m, n;
        const void* a;
        int lda;
        const void* tau;
        int info;
    } cases[] = {
        {-1, 2, p, 1, p, -1},          {2, -1, p, 2, p, -2},     {3, 2, p, 2, p, -4},
        {0, 3, nullptr, 1, nullptr, 0}, {5, 0, nullptr, 5, nullptr, 0},
        {3, 2, nullptr, 3, p, -3},     {3, 2, p, 3, nullptr, -5},
        // A 1 x 1 problem is computed, so its pointers are tested.
        {1, 1, nullptr, 1, p, -3},     {1, 1, p, 1, nullptr, -5},
    };
    for (const auto& c : cases)
        expectArgumentCheck(statusOf([&] { vexa::geqrfCheckArgs(c.m, c.n, c.a, c.lda, c.tau); }), c.info);
}

TYPED_TEST(GeqrfTest, ArgumentErrorsOfBothForms) {
    Matrix<TypeParam> a(4, 3);
    const Matrix<TypeParam> before = a;
    std::vector<TypeParam> tau(3);
    for (bool device : {true, false}) {
        EXPECT_EQ(callGeqrf(device, 4, 3, a.data(), 3, tau.data()), vexaArgumentError);
        EXPECT_EQ(vexaGetErrorInfo(), -4);
        EXPECT_EQ(callGeqrf(device, 4, 3, nullptr, 4, tau.data()), vexaArgumentError);
        EXPECT_EQ(vexaGetErrorInfo(), -3);
    }
    EXPECT_EQ(a.values, before.values);
}

TYPED_TEST(GeqrfTest, EmptyMatrixWritesNothing) {
    Matrix<TypeParam> a(5, 1);
    const Matrix<TypeParam> before = a;
    for (bool device : {true, false})
        EXPECT_EQ(callGeqrf(device, 5, 0, device ? nullptr : a.data(), 5, nullptr), vexaNoError);
    EXPECT_EQ(a.values, before.values);
}

TYPED_TEST(GeqrfTest, FailedCopyIsReportedAndReleasesEverything) {
    const int nb = vexa::geqrfBlockSize<TypeParam>();
    const int m = 2 * nb + 4, n = 2 * nb;
    const Matrix<TypeParam> a(m, n);
    DeviceMatrix<TypeParam> dA(a);
    basictest::DeviceArray<TypeParam> dTau(n);
    gpusim::control::failNextCopy(cudaErrorLaunchFailure);
    EXPECT_EQ(callGeqrf(true, m, n, dA.data(), dA.ld(), dTau.get()), vexaRuntimeError);
    EXPECT_EQ(vexaGetErrorInfo(), int(cudaErrorLaunchFailure));
    // The fixture checks that no device memory is left behind; the next call succeeds.
    EXPECT_EQ(callGeqrf(true, m, n, dA.data(), dA.ld(), dTau.get()), vexaNoError);
}

TYPED_TEST(GeqrfTest, PanelCountBeyond32BitsIsRefusedBeforeAnyCopy) {
    const int m = 1 << 30;
    auto* const fake = static_cast<TypeParam*>(const_cast<void*>(kValid));
    const long copies = gpusim::control::counters().copiesDeviceToHost;
    EXPECT_EQ(callGeqrf(true, m, 1000, fake, m, fake), vexaInsufficientMemory);
    EXPECT_EQ(gpusim::control::counters().copiesDeviceToHost, copies);
}

// Double precision refused (status 4) on a device without it, before any check.
class GeqrfSinglePrecisionDeviceTest : public StartedLibrary {
    void configureDevice() override { gpusim::control::setDevices({deviceOfCapability(1, 2)}); }
};

TEST_F(GeqrfSinglePrecisionDeviceTest, DoubleFormsRefused) {
    vexa::setErrorInfo(17);
    EXPECT_EQ(vexaDgeqrf(-1, 2, nullptr, 1, nullptr), vexaComputeCapabilityTooLow);
    EXPECT_EQ(vexaDeviceZgeqrf(-1, 2, nullptr, 1, nullptr), vexaComputeCapabilityTooLow);
    EXPECT_EQ(vexaGetErrorInfo(), 17);
    // Single precision runs, with the block sizes of capability 1.x.
    expectFactorisation<float>(true, 3 * vexa::geqrfBlockSize<float>() + 1, 2 * vexa::geqrfBlockSize<float>() + 1);
}

}  // namespace
}  // namespace qrtest
