// Runtime test helpers: registering a few kernels and launching them the way compiled
// code does, checking a call's error, and the fixture every runtime test starts from.
#ifndef TESTS_PLATFORM_RUNTIME_LAUNCH_HELPERS_H
#define TESTS_PLATFORM_RUNTIME_LAUNCH_HELPERS_H

#include "device_array.h"
#include "gpu_kernel.h"
#include "gpusim_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <vector>

namespace testkit {

// Registers one image holding the given kernels for the life of the object.
class KernelUnit {
public:
    KernelUnit(const char* unitName, std::initializer_list<gpusim::KernelEntry> entries)
        : entries_(entries), image_{unitName, entries_.data(), entries_.size()} {
        handle_ = __cudaRegisterFatBinary(const_cast<gpusim::KernelImage*>(&image_));
        for (const auto& e : entries_)
            __cudaRegisterFunction(handle_, static_cast<const char*>(e.hostKey), const_cast<char*>(e.deviceName),
                                   e.deviceName, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    ~KernelUnit() { __cudaUnregisterFatBinary(handle_); }
    KernelUnit(const KernelUnit&) = delete;
    KernelUnit& operator=(const KernelUnit&) = delete;

private:
    std::vector<gpusim::KernelEntry> entries_;
    gpusim::KernelImage image_;
    void** handle_;
};

// Sets up each argument at the next offset aligned for its type, then launches.
template <class... A>
cudaError_t setUpAndLaunch(const char* key, A... args) {
    std::size_t offset = 0;
    cudaError_t result = cudaSuccess;
    auto one = [&](const auto& a) {
        offset = gpusim::detail::alignUp(offset, alignof(decltype(a)));
        if (result == cudaSuccess) result = cudaSetupArgument(&a, sizeof a, offset);
        offset += sizeof a;
    };
    (one(args), ...);
    if (result != cudaSuccess) return result;
    return cudaLaunch(key);
}

template <auto Fn, class... A>
cudaError_t launch(dim3 grid, dim3 block, cudaStream_t stream, A... args) {
    if (cudaError_t e = cudaConfigureCall(grid, block, 0, stream)) return e;
    return setUpAndLaunch(gpusim::kernelKey<Fn>(), args...);
}

// The call returned `expected` and left the same for cudaGetLastError (which clears it):
// EXPECT_TRUE(returnsAndRecords(cudaFree(p), cudaErrorInvalidDevicePointer)).
inline ::testing::AssertionResult returnsAndRecords(cudaError_t result, cudaError_t expected) {
    const cudaError_t last = cudaGetLastError();
    if (result == expected && last == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "returned " << result << ", last error " << last << ", expected "
                                         << expected;
}

// Bound on the waits of tests that order threads' steps: reached only when a step waited
// for never comes (the test then fails rather than hangs).
constexpr auto kPatience = std::chrono::seconds(20);

// A step of one thread that others wait for.
class Flag {
public:
    void set() {
        std::lock_guard<std::mutex> lock(mutex_);
        set_ = true;
        changed_.notify_all();
    }
    bool isSet() {
        std::lock_guard<std::mutex> lock(mutex_);
        return set_;
    }
    // False when the patience ran out first.
    bool await() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return set_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool set_ = false;
};

// Polls `holds` until it does (true) or the patience runs out (false), for states of the
// runtime that no signal announces.
template <class P>
bool eventually(P holds) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

// Every test starts from the controls' defaults.
class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override { gpusim::control::reset(); }
    void TearDown() override { gpusim::control::reset(); }
};

// A fresh platform under executor E with two streams of its own.
template <gpusim::control::Executor E>
class TwoStreamTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        gpusim::control::setExecutor(E);
        ASSERT_EQ(cudaStreamCreate(&s1), cudaSuccess);
        ASSERT_EQ(cudaStreamCreate(&s2), cudaSuccess);
    }
    void TearDown() override {
        cudaStreamDestroy(s1);
        cudaStreamDestroy(s2);
        RuntimeTest::TearDown();
    }
    cudaStream_t s1 = nullptr, s2 = nullptr;
};

}  // namespace testkit

#endif
