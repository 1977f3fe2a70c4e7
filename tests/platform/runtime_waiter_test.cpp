// A host thread that waits for one stream's work returns once that work is done: it is
// never drawn into the work of another stream, however long that work takes.
#include "runtime_launch_helpers.h"

#include "internal.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using gpusim::Block;
using testkit::launch;
namespace control = gpusim::control;

using testkit::kPatience;

// A gate that blocks wait at until it opens, or until the patience runs out (recorded).
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false, timedOut = false;
    int entered = 0;

    void pass() {
        std::unique_lock<std::mutex> lock(mutex);
        ++entered;
        changed.notify_all();
        if (!changed.wait_for(lock, kPatience, [&] { return open; })) timedOut = true;
    }
    bool awaitEntry() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kPatience, [&] { return entered > 0; });
    }
    void openUp() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
};
Gate* gate = nullptr;

// Block 0 takes a while, so that the launch is spread over the device's threads; every
// later block waits at the gate.
void heldBlocks(Block& b, int) {
    if (b.blockIdx.x == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    else
        gate->pass();
}

void emptyKernel(Block&, int) {}

using WaiterTest = testkit::TwoStreamTest<control::Executor::Concurrent>;

struct WaitCase {
    const char* name;
    // Issues s2's last work and waits for it, as the runtime's call under test does.
    std::function<cudaError_t(cudaStream_t s2)> wait;
};

// s1 runs a launch whose blocks hold until the wait for s2 has returned; s2 first pauses
// (so that the wait begins before its work is done) and then holds the work waited for.
TEST_F(WaiterTest, AWaitForOneStreamEndsWithoutTheOtherStreamsWork) {
    std::vector<char> pageable(1 << 16, 1);
    testkit::DeviceArray<char> target(pageable.size());
    const WaitCase cases[] = {
        {"stream synchronisation",
         [](cudaStream_t s2) {
             if (cudaError_t e = launch<&emptyKernel>(dim3(1), dim3(1), s2, 0)) return e;
             return cudaStreamSynchronize(s2);
         }},
        {"copy from pageable memory",
         [&](cudaStream_t s2) {
             return cudaMemcpyAsync(target.get(), pageable.data(), pageable.size(), cudaMemcpyHostToDevice, s2);
         }},
    };
    testkit::KernelUnit unit{"waiter_tests",
                             {gpusim::kernel<&heldBlocks>("heldBlocks"), gpusim::kernel<&emptyKernel>("emptyKernel")}};
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Gate held;
        gate = &held;
        ASSERT_EQ(launch<&heldBlocks>(dim3(4096), dim3(1), s1, 0), cudaSuccess);
        ASSERT_TRUE(held.awaitEntry()) << "s1's blocks never started";
        gpusim::submit(s2, [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });

        std::mutex mutex;
        std::condition_variable returned;
        bool done = false;
        cudaError_t result = cudaErrorUnknown;
        std::thread waiter([&] {
            const cudaError_t e = c.wait(s2);
            std::lock_guard<std::mutex> lock(mutex);
            result = e;
            done = true;
            returned.notify_all();
        });
        bool returnedInTime;
        {
            std::unique_lock<std::mutex> lock(mutex);
            returnedInTime = returned.wait_for(lock, kPatience, [&] { return done; });
        }
        held.openUp();  // lets the waiter go too, if it was drawn into s1's blocks
        waiter.join();
        EXPECT_TRUE(returnedInTime) << "the wait for s2 did not end while s1's work was held";
        EXPECT_EQ(result, cudaSuccess);
        EXPECT_EQ(cudaStreamSynchronize(s1), cudaSuccess);
        EXPECT_FALSE(held.timedOut);
        gate = nullptr;
    }
}

// A host thread that waits for a stream's work and runs it itself leaves the work issued
// meanwhile to the stream's thread, and wakes that thread if it went back to sleep while
// the waiter ran the stream's work: the later work is done without another wait. The wait
// hook orders the steps: the stream's thread, woken by the first task's issue, is held
// until the waiting thread runs that task, which issues the second task, lets the stream's
// thread go on and ends once that thread, finding the stream busy, sleeps again.
TEST_F(WaiterTest, WorkIssuedWhileTheWaiterRunsTheStreamsWorkIsLeftToTheStreamsThread) {
    using testkit::eventually;
    // The stream's thread started, done, asleep.
    gpusim::submit(s1, [] {});
    ASSERT_EQ(cudaStreamSynchronize(s1), cudaSuccess);
    ASSERT_TRUE(eventually([&] { return control::streamThreadSleeps(s1); }));

    testkit::Flag woke, release, secondRan;
    bool firstWoken = true;  // only the stream thread's first wake is held
    control::setWaitHook([&](control::WaitPoint point, cudaStream_t stream) {
        if (point != control::WaitPoint::StreamThreadWoke || stream != s1 || !firstWoken) return;
        firstWoken = false;
        woke.set();
        release.await();
    });
    bool ordered = false;
    gpusim::submit(s1, [&] {
        ordered = woke.await();
        gpusim::submit(s1, [&] { secondRan.set(); });
        release.set();
        ordered = ordered && eventually([&] { return control::streamThreadSleeps(s1); });
    });
    EXPECT_EQ(cudaStreamSynchronize(s1), cudaSuccess);
    ASSERT_TRUE(ordered) << "the stream's thread did not wake, or did not sleep again, as the test orders it";
    EXPECT_TRUE(secondRan.await()) << "the second task was left queued with the stream's thread asleep";
    control::setWaitHook(nullptr);
    release.set();
    EXPECT_EQ(cudaStreamSynchronize(s1), cudaSuccess);
}

}  // namespace
