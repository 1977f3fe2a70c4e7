// Device BLAS work that the runtime refuses, after a fault of the device or in a child
// forked after the device was in use, leaves the device BLAS's execution failure beside
// the runtime's error; the library reports the runtime's error, which says why: status 10
// with error info 4 after a fault, 3 in a forked child.
#include "common/ChildProcess.h"
#include "common/LibraryFixture.h"
#include "internal.h"

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

class RefusedDeviceBlasTest : public vexatest::StartedLibrary {
protected:
    void SetUp() override {
        StartedLibrary::SetUp();
        void* p = nullptr;
        ASSERT_EQ(cudaMalloc(&p, 3 * kN * kN * sizeof(float)), cudaSuccess);
        a_ = static_cast<float*>(p);
        ASSERT_EQ(cudaMemset(a_, 0, 3 * kN * kN * sizeof(float)), cudaSuccess);
    }
    void TearDown() override {
        cudaFree(a_);
        StartedLibrary::TearDown();
    }

    // Device forms of level-2 and level-3 products on device operands: A, then B or x,
    // then C or y.
    struct DeviceCall {
        const char* name;
        std::function<vexaStatus(float*)> call;
    };
    static std::vector<DeviceCall> deviceCalls() {
        return {
            {"gemv", [](float* d) { return vexaDeviceSgemv('N', kN, kN, 1, d, kN, d + kN * kN, 1, 0, d + 2 * kN * kN, 1); }},
            {"gemm",
             [](float* d) {
                 return vexaDeviceSgemm('N', 'N', kN, kN, kN, 1, d, kN, d + kN * kN, kN, 0, d + 2 * kN * kN, kN);
             }},
        };
    }

    static constexpr int kN = 32;
    float* a_ = nullptr;
};

bool reportedAs(vexaStatus status, cudaError_t runtimeError) {
    return status == vexaRuntimeError && vexaGetErrorInfo() == runtimeError;
}

TEST_F(RefusedDeviceBlasTest, AfterAFaultTheRuntimesErrorIsReported) {
    for (const DeviceCall& c : deviceCalls()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.call(a_), vexaNoError);
        // Work on the device fails while nothing waits for it.
        gpusim::submit(nullptr, [] { throw std::runtime_error("device work failed"); });
        const vexaStatus status = c.call(a_);
        EXPECT_TRUE(reportedAs(status, cudaErrorLaunchFailure)) << status << ", info " << vexaGetErrorInfo();
        const vexaStatus again = c.call(a_);
        EXPECT_TRUE(reportedAs(again, cudaErrorLaunchFailure)) << again << ", info " << vexaGetErrorInfo();
        vexaShutdown();
        ASSERT_EQ(vexaInitialize(), vexaNoError);
    }
}

TEST_F(RefusedDeviceBlasTest, InAForkedChildTheRuntimesErrorIsReported) {
    std::vector<childprocess::Step> steps;
    for (const DeviceCall& c : deviceCalls()) {
        ASSERT_EQ(c.call(a_), vexaNoError);
        steps.push_back({c.name, [&, call = c.call] { return reportedAs(call(a_), cudaErrorInitializationError); }});
    }
    childprocess::expectChildPasses(steps);
    for (const DeviceCall& c : deviceCalls()) EXPECT_EQ(c.call(a_), vexaNoError) << c.name;
}

}  // namespace
