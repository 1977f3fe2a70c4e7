// Injected failures: counted (the k-th call of a kind fails), cleared explicitly or by
// arming success, and the calls of each kind counted for sweeps.
#include "runtime_launch_helpers.h"

#include "cublas.h"
#include "gpusim_cublas_control.h"

#include <vector>

namespace {

using testkit::DeviceArray;
namespace control = gpusim::control;
using control::Operation;

class InjectionTest : public testkit::RuntimeTest {};

// Three copies, the second fails; the others copy.
TEST_F(InjectionTest, TheKthCopyFails) {
    DeviceArray<int> d(4);
    std::vector<int> host = {1, 2, 3, 4};
    const long before = control::calls(Operation::Copy);
    control::failCall(Operation::Copy, 2);
    EXPECT_EQ(cudaMemcpy(d.get(), host.data(), 16, cudaMemcpyHostToDevice), cudaSuccess);
    host = {5, 6, 7, 8};
    EXPECT_EQ(cudaMemcpy(d.get(), host.data(), 16, cudaMemcpyHostToDevice), cudaErrorLaunchFailure);
    EXPECT_EQ(cudaGetLastError(), cudaErrorLaunchFailure);
    EXPECT_EQ(d.download(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(control::calls(Operation::Copy) - before, 3);
}

// Arming success, or k < 1, clears instead of arming a "failure" that succeeds; a
// cleared injection lets every call through.
TEST_F(InjectionTest, SuccessAndClearDisarm) {
    void* p = nullptr;
    control::failNextAllocations(1);
    control::failNextAllocations(1, cudaSuccess);
    ASSERT_EQ(cudaMalloc(&p, 16), cudaSuccess);
    ASSERT_EQ(cudaFree(p), cudaSuccess);

    DeviceArray<char> d(4);
    char host[4] = {};
    control::failNextCopy(cudaErrorUnknown);
    control::failNextCopy(cudaSuccess);
    EXPECT_EQ(cudaMemcpy(d.get(), host, 4, cudaMemcpyHostToDevice), cudaSuccess);

    control::failCall(Operation::DeviceAllocation, 1);
    control::failCall(Operation::Copy, 1, 5, cudaErrorUnknown);
    control::failCall(Operation::HostAllocation, 1);
    control::clearFailures();
    ASSERT_EQ(cudaMalloc(&p, 16), cudaSuccess);
    ASSERT_EQ(cudaFree(p), cudaSuccess);
    EXPECT_EQ(cudaMemcpy(d.get(), host, 4, cudaMemcpyHostToDevice), cudaSuccess);
    control::failCall(Operation::DeviceAllocation, 0);
    ASSERT_EQ(cudaMalloc(&p, 16), cudaSuccess);
    ASSERT_EQ(cudaFree(p), cudaSuccess);
    EXPECT_EQ(cudaGetLastError(), cudaSuccess);
}

// A run of failures: the 2nd and 3rd allocations fail, the 4th succeeds.
TEST_F(InjectionTest, ARunOfAllocationsFails) {
    void* p[4] = {};
    control::failCall(Operation::DeviceAllocation, 2, 2);
    EXPECT_EQ(cudaMalloc(&p[0], 8), cudaSuccess);
    EXPECT_EQ(cudaMalloc(&p[1], 8), cudaErrorMemoryAllocation);
    EXPECT_EQ(cudaMalloc(&p[2], 8), cudaErrorMemoryAllocation);
    EXPECT_EQ(cudaMalloc(&p[3], 8), cudaSuccess);
    cudaGetLastError();
    EXPECT_EQ(cudaFree(p[0]), cudaSuccess);
    EXPECT_EQ(cudaFree(p[3]), cudaSuccess);
}

// A device BLAS call that is made to fail records the status and does no work; the
// calls are counted for a sweep.
TEST_F(InjectionTest, DeviceBlasCallFails) {
    ASSERT_EQ(cublasInit(), CUBLAS_STATUS_SUCCESS);
    DeviceArray<float> x(std::vector<float>{1, 2, 3});
    const long before = control::calls(Operation::DeviceBlas);
    control::failCall(Operation::DeviceBlas, 2);
    cublasSscal(3, 2.0f, x.get(), 1);
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
    cublasSscal(3, 2.0f, x.get(), 1);
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_EXECUTION_FAILED);
    control::failCall(Operation::DeviceBlas, 1, 1, CUBLAS_STATUS_INTERNAL_ERROR);
    cublasSscal(3, 2.0f, x.get(), 1);
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_INTERNAL_ERROR);
    EXPECT_EQ(x.download(), (std::vector<float>{2, 4, 6}));
    EXPECT_EQ(control::calls(Operation::DeviceBlas) - before, 3);
    cublasShutdown();
}

}  // namespace
