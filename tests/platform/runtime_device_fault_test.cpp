// Work on the device that throws is a fault of the device: the exception never reaches
// the program, and from then on every wait for the device, blocking copy, launch and
// other new work reports a launch failure (on whichever thread asks) until the device
// is reset with cudaThreadExit; after the reset work runs as usual.
#include "runtime_launch_helpers.h"

#include "internal.h"

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using gpusim::Block;
using gpusim::Thread;
using testkit::DeviceArray;
using testkit::launch;
using testkit::returnsAndRecords;
namespace control = gpusim::control;

// Blocks from `from` on throw. Block 0 takes a while, so that a launch of many blocks is
// spread over the device's threads.
void failingBlocks(Block& b, int from) {
    if (b.blockIdx.x == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (static_cast<int>(b.blockIdx.x) >= from) throw std::runtime_error("block failed");
}

// thread i of the grid sets a(i) to value
void setVector(const Thread& t, float* a, int n, float value) {
    int i = static_cast<int>(t.blockIdx.x * t.blockDim.x + t.threadIdx.x);
    if (i < n) a[i] = value;
}

struct FaultCase {
    const char* name;
    control::Executor executor;
    std::function<void(cudaStream_t)> issue;  // issues work that throws
};

std::vector<FaultCase> faultCases() {
    const auto kernel = [](unsigned blocks, int from) {
        return [=](cudaStream_t s) { ASSERT_EQ(launch<&failingBlocks>(dim3(blocks), dim3(1), s, from), cudaSuccess); };
    };
    const auto task = [](cudaStream_t s) { gpusim::submit(s, [] { throw std::runtime_error("task failed"); }); };
    return {
        {"first block, concurrent", control::Executor::Concurrent, kernel(1, 0)},
        {"later blocks of a spread launch, concurrent", control::Executor::Concurrent, kernel(512, 1)},
        {"stream task, concurrent", control::Executor::Concurrent, task},
        {"later blocks, eager", control::Executor::Eager, kernel(512, 1)},
        {"later blocks, deferred", control::Executor::Deferred, kernel(512, 1)},
        {"stream task, deferred", control::Executor::Deferred, task},
    };
}

class DeviceFaultTest : public testkit::RuntimeTest {
protected:
    testkit::KernelUnit unit{"fault_tests",
                             {gpusim::kernel<&failingBlocks>("failingBlocks"), gpusim::kernel<&setVector>("setVector")}};
};

TEST_F(DeviceFaultTest, AFaultIsReportedByEveryLaterWaitCopyAndLaunchUntilTheDeviceIsReset) {
    for (const FaultCase& c : faultCases()) {
        SCOPED_TRACE(c.name);
        control::setExecutor(c.executor);
        cudaStream_t s, other;
        ASSERT_EQ(cudaStreamCreate(&s), cudaSuccess);
        ASSERT_EQ(cudaStreamCreate(&other), cudaSuccess);
        DeviceArray<float> a(256);
        std::vector<float> host(256, -1.0f);
        c.issue(s);

        // A blocking copy waits for the failed work, then refuses to copy.
        EXPECT_TRUE(returnsAndRecords(cudaMemcpy(host.data(), a.get(), 256 * sizeof(float), cudaMemcpyDeviceToHost),
                                      cudaErrorLaunchFailure));
        for (float v : host) ASSERT_EQ(v, -1.0f) << "copied after the fault";
        // Every wait reports it, the failing stream's, another stream's and the device's,
        // as often as asked.
        EXPECT_TRUE(returnsAndRecords(cudaStreamSynchronize(s), cudaErrorLaunchFailure));
        EXPECT_TRUE(returnsAndRecords(cudaStreamSynchronize(other), cudaErrorLaunchFailure));
        EXPECT_TRUE(returnsAndRecords(cudaThreadSynchronize(), cudaErrorLaunchFailure));
        EXPECT_TRUE(returnsAndRecords(cudaThreadSynchronize(), cudaErrorLaunchFailure));
        EXPECT_EQ(cudaStreamQuery(other), cudaErrorLaunchFailure);
        // New work is refused and does not run.
        EXPECT_TRUE(returnsAndRecords(launch<&setVector>(dim3(1), dim3(256), other, a.get(), 256, 3.0f),
                                      cudaErrorLaunchFailure));
        EXPECT_TRUE(returnsAndRecords(cudaMemset(a.get(), 0xFF, 256 * sizeof(float)), cudaErrorLaunchFailure));
        EXPECT_TRUE(returnsAndRecords(
            cudaMemcpyAsync(a.get(), host.data(), 256 * sizeof(float), cudaMemcpyHostToDevice, other),
            cudaErrorLaunchFailure));
        // The fault is the last error while it stands, whatever else was cleared.
        EXPECT_EQ(cudaGetLastError(), cudaErrorLaunchFailure);
        EXPECT_EQ(cudaPeekAtLastError(), cudaErrorLaunchFailure);

        EXPECT_EQ(cudaThreadExit(), cudaSuccess);
        EXPECT_EQ(cudaGetLastError(), cudaSuccess);
        for (float v : a.download()) ASSERT_EQ(v, 0.0f) << "refused work ran";
        ASSERT_EQ(launch<&setVector>(dim3(1), dim3(256), s, a.get(), 256, 3.0f), cudaSuccess);
        EXPECT_EQ(cudaStreamSynchronize(s), cudaSuccess);
        for (float v : a.download()) ASSERT_EQ(v, 3.0f);
        EXPECT_EQ(cudaStreamDestroy(s), cudaSuccess);
        EXPECT_EQ(cudaStreamDestroy(other), cudaSuccess);
        EXPECT_EQ(cudaGetLastError(), cudaSuccess);
    }
}

// The thread whose work failed learns of it even when another thread, waiting for the
// whole device, saw the fault first.
TEST_F(DeviceFaultTest, TheThreadWhoseWorkFailedIsToldWhoeverWaitedFirst) {
    for (const FaultCase& c : faultCases()) {
        SCOPED_TRACE(c.name);
        control::setExecutor(c.executor);
        cudaStream_t s;
        ASSERT_EQ(cudaStreamCreate(&s), cudaSuccess);
        c.issue(s);
        cudaError_t otherThreadsWait = cudaSuccess;
        std::thread([&] { otherThreadsWait = cudaThreadSynchronize(); }).join();
        EXPECT_EQ(otherThreadsWait, cudaErrorLaunchFailure);
        EXPECT_TRUE(returnsAndRecords(cudaStreamSynchronize(s), cudaErrorLaunchFailure));
        EXPECT_EQ(cudaThreadExit(), cudaSuccess);
        EXPECT_EQ(cudaStreamDestroy(s), cudaSuccess);
    }
}

}  // namespace
