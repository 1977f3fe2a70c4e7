// A thread that waits for the device's work may help with it: helpDevice joins a job
// that still wants help and runs its calls, and the job's own thread waits for it.
#include "WorkerPool.h"
#include "runtime_launch_helpers.h"

#include <gpusim_control.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Bound on the waits below: reached only when the helper never gets to run.
constexpr auto kPatience = std::chrono::seconds(30);

class HelpDeviceTest : public testkit::RuntimeTest {};

TEST_F(HelpDeviceTest, NothingToDoWithoutAJobThatWantsHelp) { EXPECT_FALSE(gpusim::helpDevice()); }

// Every thread but the helping one holds its first call until the helper has run one,
// so the job cannot end without it; each call still runs exactly once.
TEST_F(HelpDeviceTest, AHelperRunsCallsOfAJobThatWantsHelp) {
    gpusim::control::setDeviceThreads(1);  // no workers of the device's own are started
    constexpr long long kCalls = 64;
    std::vector<std::atomic<int>> runs(kCalls);
    std::atomic<int> byHelper{0};
    const std::thread::id helper = std::this_thread::get_id();
    const auto deadline = Clock::now() + kPatience;
    const std::function<void(long long)> call = [&](long long i) {
        runs[static_cast<std::size_t>(i)].fetch_add(1);
        if (std::this_thread::get_id() == helper) {
            byHelper.fetch_add(1);
            return;
        }
        while (byHelper.load() == 0 && Clock::now() < deadline) std::this_thread::yield();
    };
    // As many helpers wanted as any process could have workers left running by other tests.
    std::thread owner([&] { gpusim::runOnDevice(0, kCalls, 1, 64, call); });
    bool helped = false;
    while (!helped && Clock::now() < deadline) helped = gpusim::helpDevice();
    owner.join();
    EXPECT_TRUE(helped);
    EXPECT_GT(byHelper.load(), 0);
    for (long long i = 0; i < kCalls; ++i) EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << "call " << i;
    EXPECT_FALSE(gpusim::helpDevice());  // the job is gone
}

}  // namespace
