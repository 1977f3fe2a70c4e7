// The gate on the host BLAS: a long host step gets more host BLAS threads only when no
// other thread is in the host BLAS and the device has no work, and puts the count back to
// one when it ends; holds nest on one thread; holders on other threads wait for a wide
// step to end; the device BLAS computes correctly beside wide steps.
#include "cublas_test_support.h"
#include "internal.h"

#include <cuda_runtime.h>
#include <gpusim_control.h>
#include <gpusim_host_blas.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

extern "C" int openblas_get_num_threads(void);

namespace {

namespace control = gpusim::control;
using gpusim::HostBlasHold;
using gpusim::WideHostStep;

constexpr unsigned kWide = 3;

class HostBlasGate : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        control::setWideHostStepThreads(kWide);
    }
    void TearDown() override {
        EXPECT_EQ(openblas_get_num_threads(), 1);
        control::reset();
    }
};

TEST_F(HostBlasGate, WideWhenIdleAndBackToOneThreadAfter) {
    {
        const WideHostStep step;
        EXPECT_TRUE(step.wide());
        EXPECT_EQ(openblas_get_num_threads(), int(kWide));
    }
    EXPECT_EQ(openblas_get_num_threads(), 1);
    control::setWideHostStepThreads(1);
    const WideHostStep narrow;
    EXPECT_FALSE(narrow.wide());
}

// Inside a hold or a wide step of the same thread a step stays as it is, without waiting.
TEST_F(HostBlasGate, StepsNestedOnOneThread) {
    {
        const HostBlasHold hold;
        const WideHostStep step;
        EXPECT_FALSE(step.wide());
        EXPECT_EQ(openblas_get_num_threads(), 1);
    }
    const WideHostStep outer;
    ASSERT_TRUE(outer.wide());
    {
        const HostBlasHold hold;
        const WideHostStep inner;
        EXPECT_FALSE(inner.wide());
    }
    EXPECT_EQ(openblas_get_num_threads(), int(kWide)) << "an inner step ended the outer one's threads";
}

TEST_F(HostBlasGate, NarrowWhileAnotherThreadIsInTheHostBlas) {
    std::promise<void> holding, release;
    std::thread other([&] {
        const HostBlasHold hold;
        holding.set_value();
        release.get_future().wait();
    });
    holding.get_future().wait();
    {
        const WideHostStep step;
        EXPECT_FALSE(step.wide());
        EXPECT_EQ(openblas_get_num_threads(), 1);
    }
    release.set_value();
    other.join();
    const WideHostStep step;
    EXPECT_TRUE(step.wide());
}

// Work queued on a stream (deferred) or running on a device thread (concurrent) keeps a
// step narrow.
TEST_F(HostBlasGate, NarrowWhileTheDeviceHasWork) {
    for (auto executor : {control::Executor::Deferred, control::Executor::Concurrent}) {
        SCOPED_TRACE(static_cast<int>(executor));
        control::setExecutor(executor);
        cudaStream_t stream = nullptr;
        ASSERT_EQ(cudaStreamCreate(&stream), cudaSuccess);
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        gpusim::submit(stream, [released] { released.wait(); });
        {
            const WideHostStep step;
            EXPECT_FALSE(step.wide());
        }
        release.set_value();
        ASSERT_EQ(cudaStreamSynchronize(stream), cudaSuccess);
        ASSERT_EQ(cudaStreamDestroy(stream), cudaSuccess);
        const WideHostStep step;
        EXPECT_TRUE(step.wide());
    }
}

// A hold taken on another thread during a wide step is granted only after the step has
// put the host BLAS back on one thread.
TEST_F(HostBlasGate, HoldersWaitForTheWideStep) {
    std::atomic<bool> ended{false};
    std::atomic<int> threadsSeen{-1};
    std::thread other;
    {
        const WideHostStep step;
        ASSERT_TRUE(step.wide());
        other = std::thread([&] {
            const HostBlasHold hold;
            threadsSeen = ended.load() ? openblas_get_num_threads() : -2;
        });
        // Give the other thread a chance to reach its hold first; the check does not
        // depend on whether it did.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ended = true;
    }
    other.join();
    EXPECT_EQ(threadsSeen.load(), 1);
}

// Device gemm on several threads while another thread keeps taking wide steps: every
// product is right.
TEST_F(HostBlasGate, DeviceBlasBesideWideSteps) {
    ASSERT_EQ(cublasInit(), CUBLAS_STATUS_SUCCESS);
    constexpr int n = 96;
    std::atomic<bool> stop{false};
    std::thread stepper([&] {
        while (!stop) {
            const WideHostStep step;
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> users;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 3; ++t)
        users.emplace_back([&, t] {
            std::vector<double> a(n * n), b(n * n, 1.0), c(n * n, 0.0);
            for (int i = 0; i < n * n; ++i) a[i] = double((i + t) % 7);
            cublastest::DeviceArray<double> da(a), db(b), dc(c);
            for (int round = 0; round < 5; ++round) {
                cublasDgemm('N', 'N', n, n, n, 1.0, da.get(), n, db.get(), n, 0.0, dc.get(), n);
                const std::vector<double> got = dc.download();
                // C(i, j) = sum over l of A(i, l), since B is all ones
                for (int i = 0; i < n; ++i) {
                    double row = 0.0;
                    for (int l = 0; l < n; ++l) row += a[i + l * n];
                    for (int j = 0; j < n; ++j)
                        if (got[i + j * n] != row) ++wrong;
                }
            }
        });
    for (std::thread& u : users) u.join();
    stop = true;
    stepper.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
    cublasShutdown();
}

}  // namespace
