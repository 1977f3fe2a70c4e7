// Work on the device that throws is a failure of the device: the next synchronisation
// reports it as a launch failure, once, the exception never reaches the program, and
// later work runs as usual.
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

class DeviceFaultTest : public testkit::RuntimeTest {
protected:
    testkit::KernelUnit unit{"fault_tests",
                             {gpusim::kernel<&failingBlocks>("failingBlocks"), gpusim::kernel<&setVector>("setVector")}};
};

TEST_F(DeviceFaultTest, ThrowingWorkIsReportedByTheNextSynchronisation) {
    const auto kernel = [](unsigned blocks, int from) {
        return [=](cudaStream_t s) { ASSERT_EQ(launch<&failingBlocks>(dim3(blocks), dim3(1), s, from), cudaSuccess); };
    };
    const auto task = [](cudaStream_t s) { gpusim::submit(s, [] { throw std::runtime_error("task failed"); }); };
    const FaultCase cases[] = {
        {"first block, concurrent", control::Executor::Concurrent, kernel(1, 0)},
        {"later blocks of a spread launch, concurrent", control::Executor::Concurrent, kernel(512, 1)},
        {"stream task, concurrent", control::Executor::Concurrent, task},
        {"later blocks, eager", control::Executor::Eager, kernel(512, 1)},
        {"later blocks, deferred", control::Executor::Deferred, kernel(512, 1)},
        {"stream task, deferred", control::Executor::Deferred, task},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        control::setExecutor(c.executor);
        cudaStream_t s;
        ASSERT_EQ(cudaStreamCreate(&s), cudaSuccess);
        c.issue(s);
        EXPECT_TRUE(returnsAndRecords(cudaStreamSynchronize(s), cudaErrorLaunchFailure));
        EXPECT_EQ(cudaThreadSynchronize(), cudaSuccess) << "reported once";

        DeviceArray<float> a(256);
        ASSERT_EQ(launch<&setVector>(dim3(1), dim3(256), s, a.get(), 256, 3.0f), cudaSuccess);
        EXPECT_EQ(cudaStreamSynchronize(s), cudaSuccess);
        for (float v : a.download()) ASSERT_EQ(v, 3.0f);
        EXPECT_EQ(cudaStreamDestroy(s), cudaSuccess);
        EXPECT_EQ(cudaGetLastError(), cudaSuccess);
    }
}

}  // namespace
