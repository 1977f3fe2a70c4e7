// Sizes of work arrays that cannot be served are refused with status 5 before anything
// is copied (gebrd's panels, bdsqr's rotations and transposed VT, gesvd's WU); a failed
// copy back of a host form is the call's failure.
#include "svd/SvdTestSupport.h"

#include <gtest/gtest.h>

namespace svdtest {
namespace {

class SvdFaultTest : public vexatest::StartedLibrary {};

long copies() {
    const auto c = gpusim::control::counters();
    return c.copiesHostToDevice + c.copiesDeviceToHost + c.copiesDeviceToDevice;
}

TEST_F(SvdFaultTest, WorkCountsBeyondTheIntRangeAreRefusedBeforeAnyCopy) {
    // Small device arrays stand for huge ones: nothing may be read before the refusal.
    basictest::DeviceArray<float> a(64), d(64), e(64), tq(64), tp(64), u(64), vt(64);
    const long before = copies();
    // gebrd: X of nb x m elements (nb = 96 for float at capability 2.0)
    EXPECT_EQ(vexaDeviceSgebrd(30000000, 200, a.get(), 30000000, d.get(), e.get(), tq.get(), tp.get()),
              vexaInsufficientMemory);
    // bdsqr: 4 n rotations; VT^T of ncvt x n elements
    EXPECT_EQ(vexaDeviceSbdsqr('U', 600000000, 0, 1, 0, d.get(), e.get(), nullptr, 1, u.get(), 1, nullptr, 1),
              vexaInsufficientMemory);
    EXPECT_EQ(vexaDeviceSbdsqr('U', 50000, 50001, 0, 0, d.get(), e.get(), vt.get(), 50000, nullptr, 1, nullptr, 1),
              vexaInsufficientMemory);
    // gesvd path 2: WU of lda x n elements
    EXPECT_EQ(vexaDeviceSgesvd('O', 'N', 3000000, 1000, a.get(), 3000000, d.get(), nullptr, 1, nullptr, 1),
              vexaInsufficientMemory);
    EXPECT_EQ(copies(), before);
}

TEST_F(SvdFaultTest, FailedCopyBackIsTheCallsFailure) {
    // The device form ends with its exit hook; the next copy is the first copy back.
    Matrix<float> a(12, 8, 12, 3), u(12, 8), vt(8, 8);
    std::vector<float> s(8);
    vexa::setDeviceExitHook([] { gpusim::control::failNextCopy(cudaErrorLaunchFailure); });
    const vexaStatus status = vexaSgesvd('S', 'S', 12, 8, a.data(), a.ld, s.data(), u.data(), u.ld, vt.data(), vt.ld);
    vexa::clearApiHooks();
    EXPECT_EQ(status, vexaRuntimeError);
    EXPECT_EQ(vexaGetErrorInfo(), int(cudaErrorLaunchFailure));
}

// Without double precision the D and Z forms refuse before any check, copy or hook.
class NoDoublePrecisionTest : public vexatest::StartedLibrary {
protected:
    void configureDevice() override { gpusim::control::setDevices({vexatest::deviceOfCapability(1, 2)}); }
};

TEST_F(NoDoublePrecisionTest, DoubleFormsReturnStatus4) {
    vexatest::TraceHooks hooks;
    double x = 0;
    vexaDoubleComplex z{};
    const struct {
        const char* name;
        vexaStatus (*call)(double*, vexaDoubleComplex*);
    } forms[] = {
        {"Dgesvd", [](double* a, vexaDoubleComplex*) { return vexaDgesvd('N', 'N', 1, 1, a, 1, a, a, 1, a, 1); }},
        {"DeviceZgesvd",
         [](double* s, vexaDoubleComplex* a) { return vexaDeviceZgesvd('N', 'N', 1, 1, a, 1, s, a, 1, a, 1); }},
        {"Zbdsqr",
         [](double* d, vexaDoubleComplex* a) { return vexaZbdsqr('U', 1, 0, 0, 0, d, d, a, 1, a, 1, a, 1); }},
        {"DeviceDgebrd", [](double* a, vexaDoubleComplex*) { return vexaDeviceDgebrd(1, 1, a, 1, a, a, a, a); }},
        {"Zungbr", [](double*, vexaDoubleComplex* a) { return vexaZungbr('Q', 1, 1, 1, a, 1, a); }},
    };
    for (const auto& form : forms) {
        vexa::setErrorInfo(17);
        EXPECT_EQ(form.call(&x, &z), vexaComputeCapabilityTooLow) << form.name;
        EXPECT_EQ(vexaGetErrorInfo(), 17) << form.name;
    }
    EXPECT_TRUE(hooks.trace.empty());
}

}  // namespace
}  // namespace svdtest
