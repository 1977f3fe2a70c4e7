// A child forked after the device was in use inherits none of the threads that run the
// device's work: every call that needs the device fails at once with an initialisation
// error, under every executor, with work still queued at the fork; the child exits
// normally, and the parent's device goes on working.
#include "runtime_launch_helpers.h"

#include "common/ChildProcess.h"
#include "cublas.h"

#include <vector>

namespace {

using gpusim::Thread;
using testkit::DeviceArray;
using testkit::launch;
namespace control = gpusim::control;

// thread i of the grid sets a(i) to value
void setVector(const Thread& t, float* a, int n, float value) {
    int i = static_cast<int>(t.blockIdx.x * t.blockDim.x + t.threadIdx.x);
    if (i < n) a[i] = value;
}

class ForkTest : public testkit::RuntimeTest {
protected:
    testkit::KernelUnit unit{"fork_tests", {gpusim::kernel<&setVector>("setVector")}};
};

bool refused(cudaError_t result) { return result == cudaErrorInitializationError; }

TEST_F(ForkTest, AChildIsRefusedTheDeviceAtOnce) {
    for (control::Executor executor : {control::Executor::Concurrent, control::Executor::Deferred,
                                       control::Executor::Eager}) {
        SCOPED_TRACE(testing::Message() << "executor " << int(executor));
        control::setExecutor(executor);
        cudaStream_t s;
        ASSERT_EQ(cudaStreamCreate(&s), cudaSuccess);
        const int n = 1 << 16;
        DeviceArray<float> a(n);
        // Work on the stream, still queued at the fork under the deferred executor.
        for (int i = 0; i < 8; ++i) ASSERT_EQ(launch<&setVector>(dim3(n / 256), dim3(256), s, a.get(), n, 2.0f), cudaSuccess);
        std::vector<float> host(n);
        const std::vector<childprocess::Step> steps = {
            {"cudaThreadSynchronize", [] { return refused(cudaThreadSynchronize()); }},
            {"cudaStreamSynchronize", [&] { return refused(cudaStreamSynchronize(s)); }},
            {"cudaStreamQuery", [&] { return refused(cudaStreamQuery(s)); }},
            {"cudaMemcpy",
             [&] { return refused(cudaMemcpy(host.data(), a.get(), n * sizeof(float), cudaMemcpyDeviceToHost)); }},
            {"launch", [&] { return refused(launch<&setVector>(dim3(1), dim3(256), s, a.get(), n, 1.0f)); }},
            {"cudaMemset", [&] { return refused(cudaMemset(a.get(), 0, n * sizeof(float))); }},
            {"cudaMalloc", [] { void* p = nullptr; return refused(cudaMalloc(&p, 64)); }},
            {"cudaStreamCreate", [] { cudaStream_t t; return refused(cudaStreamCreate(&t)); }},
            {"device BLAS", [&] {
                 cudaGetLastError();
                 cublasSscal(n, 2.0f, a.get(), 1);
                 return refused(cudaGetLastError());
             }},
            {"cudaStreamDestroy", [&] { return refused(cudaStreamDestroy(s)); }},
            {"cudaFree", [&] { return refused(cudaFree(a.get())); }},
            {"cudaThreadExit", [] { return refused(cudaThreadExit()); }},
        };
        childprocess::expectChildPasses(steps);

        EXPECT_EQ(cudaStreamSynchronize(s), cudaSuccess);
        for (float v : a.download()) ASSERT_EQ(v, 2.0f);
        EXPECT_EQ(cudaStreamDestroy(s), cudaSuccess);
        EXPECT_EQ(cudaGetLastError(), cudaSuccess);
    }
}

}  // namespace
