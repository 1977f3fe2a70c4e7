// What the entry points of the symmetric eigensolvers add to the drivers: the refusal of
// the D and Z forms without double precision, both hook pairs in a host form, argument
// errors before any staging, and sizes that cannot be served.
#include "syev/SyevTestSupport.h"

#include <gtest/gtest.h>

namespace syevtest {
namespace {

class NoDoublePrecision : public vexatest::StartedLibrary {
protected:
    void configureDevice() override { gpusim::control::setDevices({deviceOfCapability(1, 2)}); }
};

// Every D and Z entry answers 4 before any hook or check and keeps the error info; the
// S and C entries run (here into their own argument check).
TEST_F(NoDoublePrecision, OnlyTheDoubleFormsAreRefused) {
    vexatest::TraceHooks hooks;
    int m = 0, nsplit = 0;
    auto expectRefused = [&](vexaStatus status) {
        EXPECT_EQ(status, vexaComputeCapabilityTooLow);
        EXPECT_EQ(vexaGetErrorInfo(), 123);
    };
    for (bool device : {true, false}) {
        vexa::setErrorInfo(123);
        expectRefused(callSteqr(device, 'X', 1, static_cast<double*>(nullptr), nullptr, static_cast<double*>(nullptr), 1));
        expectRefused(callSteqr(device, 'X', 1, static_cast<double*>(nullptr), nullptr,
                                static_cast<Complex<double>*>(nullptr), 1));
        expectRefused(callStebz(device, 'X', 'E', 1, 0.0, 0.0, 0, 0, 0.0, nullptr, nullptr, &m, &nsplit, nullptr,
                                nullptr, nullptr));
        expectRefused(callSyev(device, 'X', 'L', 1, static_cast<double*>(nullptr), 1, nullptr));
        expectRefused(callSyev(device, 'X', 'L', 1, static_cast<Complex<double>*>(nullptr), 1, nullptr));
        expectRefused(callSyevx(device, 'X', 'A', 'L', 1, static_cast<double*>(nullptr), 1, 0.0, 0.0, 0, 0, 0.0, &m,
                                nullptr, nullptr, 1, nullptr));
        expectRefused(callSyevx(device, 'X', 'A', 'L', 1, static_cast<Complex<double>*>(nullptr), 1, 0.0, 0.0, 0, 0,
                                0.0, &m, nullptr, nullptr, 1, nullptr));
        expectRefused(callSytrd(device, 'X', 1, static_cast<double*>(nullptr), 1, nullptr, nullptr, nullptr));
        expectRefused(callSytrd(device, 'X', 1, static_cast<Complex<double>*>(nullptr), 1, nullptr, nullptr, nullptr));
        expectRefused(callSytrdBand(device, 'X', 'L', 1, 1, static_cast<double*>(nullptr), 1, nullptr, nullptr,
                                    nullptr, nullptr, 1));
        expectRefused(callSytrdBand(device, 'X', 'L', 1, 1, static_cast<Complex<double>*>(nullptr), 1, nullptr,
                                    nullptr, nullptr, nullptr, 1));
        EXPECT_TRUE(hooks.trace.empty());
        EXPECT_EQ(callSyev(device, 'X', 'L', 1, static_cast<float*>(nullptr), 1, nullptr), vexaArgumentError);
        EXPECT_EQ(callSteqr(device, 'X', 1, static_cast<float*>(nullptr), nullptr,
                            static_cast<Complex<float>*>(nullptr), 1),
                  vexaArgumentError);
        EXPECT_EQ(callStebz(device, 'X', 'E', 1, 0.0f, 0.0f, 0, 0, 0.0f, nullptr, nullptr, &m, &nsplit, nullptr,
                            nullptr, nullptr),
                  vexaArgumentError);
        EXPECT_EQ(vexaGetErrorInfo(), -1);
        hooks.trace.clear();
    }
    // and the single-precision drivers work
    const Matrix<float> a0 = hermitianMatrix<float>(20, 20, 1);
    Matrix<float> a = a0;
    std::vector<float> w(20);
    EXPECT_EQ(callSyev(false, 'V', 'L', 20, a.data(), a.ld, w.data()), vexaNoError);
    EXPECT_LT(eigenResidual(a0, a, w, 20, 20), 100.0);
}

class SyevEntryTest : public vexatest::StartedLibrary {};

TEST_F(SyevEntryTest, HostFormRunsBothHookPairs) {
    vexatest::TraceHooks hooks;
    Matrix<double> a = hermitianMatrix<double>(5, 5, 2);
    std::vector<double> w(5);
    ASSERT_EQ(callSyev(false, 'V', 'U', 5, a.data(), a.ld, w.data()), vexaNoError);
    EXPECT_EQ(hooks.trace, (std::vector<std::string>{"host entry", "device entry", "device exit", "host exit"}));
}

// An argument error leaves every caller array alone and stages nothing.
TEST_F(SyevEntryTest, ArgumentErrorsComeBeforeStaging) {
    Matrix<Complex<float>> a(6, 6);
    const Matrix<Complex<float>> before = a;
    std::vector<float> w(6, 3.0f), d(6, 3.0f), e(5, 3.0f);
    std::vector<Complex<float>> tau(5);
    std::vector<int> ifail(6, 4);
    int m = 77;
    const long allocations = gpusim::control::counters().allocations;
    EXPECT_EQ(callSyevx(false, 'V', 'I', 'L', 6, a.data(), 6, 0.0f, 0.0f, 3, 2, 0.0f, &m, w.data(), a.data(), 6,
                        ifail.data()),
              vexaArgumentError);
    EXPECT_EQ(vexaGetErrorInfo(), -10);
    EXPECT_EQ(callSytrd(false, 'L', 6, a.data(), 5, d.data(), e.data(), tau.data()), vexaArgumentError);
    EXPECT_EQ(vexaGetErrorInfo(), -4);
    EXPECT_EQ(callSytrdBand(false, 'N', 'L', 6, 7, a.data(), 6, d.data(), e.data(), tau.data(),
                            static_cast<Complex<float>*>(nullptr), 1),
              vexaArgumentError);
    EXPECT_EQ(vexaGetErrorInfo(), -4);
    EXPECT_EQ(gpusim::control::counters().allocations, allocations);
    EXPECT_EQ(a.values, before.values);
    EXPECT_EQ(m, 77);
    for (float x : w) EXPECT_EQ(x, 3.0f);
    for (int f : ifail) EXPECT_EQ(f, 4);
}

// A matrix larger than the device: status 5 before anything is written.
TEST_F(SyevEntryTest, UnservableSizeIsStatusFive) {
    const int n = 40000;  // 12.8 GB of doubles on a 4 GiB device
    std::vector<double> a(1, 1.0), w(1, 2.0);
    EXPECT_EQ(callSyev(false, 'V', 'L', n, a.data(), n, w.data()), vexaInsufficientMemory);
    EXPECT_EQ(w[0], 2.0);
    EXPECT_EQ(a[0], 1.0);
}

}  // namespace
}  // namespace syevtest
