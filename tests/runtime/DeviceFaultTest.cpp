// A fault of the device's work reaches the call whose work failed, whichever thread
// waited for the device first; every later call fails too, until the library is shut
// down by its last registered thread and started again.
#include "common/LibraryFixture.h"
#include "internal.h"

#include <condition_variable>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

class DeviceFaultTest : public vexatest::StartedLibrary {};

// C = A * I with the host form: exact, so the product is A itself.
vexaStatus multiplyByIdentity(int n, const std::vector<float>& a, std::vector<float>& c) {
    std::vector<float> identity(static_cast<std::size_t>(n) * n, 0.0f);
    for (int i = 0; i < n; ++i) identity[static_cast<std::size_t>(i) * n + i] = 1.0f;
    c.assign(a.size(), -1.0f);
    return vexaSgemm('N', 'N', n, n, n, 1.0f, a.data(), n, identity.data(), n, 0.0f, c.data(), n);
}

TEST_F(DeviceFaultTest, TheCallWhoseWorkFailedFailsWhenAnotherThreadWaitedFirst) {
    const int n = 64;
    std::vector<float> a(static_cast<std::size_t>(n) * n), c;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (float& x : a) x = uniform(random);

    // The main thread's call issues device work that fails, then lets the other thread
    // make a whole call (which waits for every device) before it goes on.
    std::mutex mutex;
    std::condition_variable changed;
    bool failed = false, otherDone = false;
    vexaStatus otherStatus = vexaNoError;
    const std::thread::id mainThread = std::this_thread::get_id();
    vexa::setDeviceEntryHook([&] {
        if (std::this_thread::get_id() != mainThread) return;
        gpusim::submit(nullptr, [] { throw std::runtime_error("device work failed"); });
        std::unique_lock<std::mutex> lock(mutex);
        failed = true;
        changed.notify_all();
        changed.wait(lock, [&] { return otherDone; });
    });
    std::thread other([&] {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return failed; });
        }
        std::vector<float> otherC;
        const vexaStatus status = multiplyByIdentity(n, a, otherC);
        vexaFreeBuffers();
        std::lock_guard<std::mutex> lock(mutex);
        otherStatus = status;
        otherDone = true;
        changed.notify_all();
    });
    const vexaStatus status = multiplyByIdentity(n, a, c);
    const int info = vexaGetErrorInfo();
    other.join();
    vexa::clearDeviceEntryHook();
    EXPECT_EQ(status, vexaRuntimeError);
    EXPECT_EQ(info, cudaErrorLaunchFailure);
    // The other thread waited for the failed work too: the fault is the device's.
    EXPECT_EQ(otherStatus, vexaRuntimeError);

    // Every later call fails, until the last registered thread shuts down.
    EXPECT_EQ(multiplyByIdentity(n, a, c), vexaRuntimeError);
    EXPECT_EQ(vexaGetErrorInfo(), cudaErrorLaunchFailure);
    vexaShutdown();
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    ASSERT_EQ(multiplyByIdentity(n, a, c), vexaNoError);
    EXPECT_EQ(c, a);
}

}  // namespace
