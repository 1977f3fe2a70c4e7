// The concurrent executor: stream work runs on device threads while the host goes on,
// streams side by side, each in issue order; the legacy default stream orders itself
// with every stream; waits, frees and synchronous copies wait as the runtime defines.
#include "runtime_launch_helpers.h"

#include "internal.h"

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using testkit::DeviceArray;
namespace control = gpusim::control;

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Spins until flag is set; gives up after 10 s so that a failure does not hang.
void awaitFlag(const std::atomic<bool>& flag) {
    for (int i = 0; i < 10000 && !flag.load(); ++i) pause(1);
}

using ConcurrentTest = testkit::TwoStreamTest<control::Executor::Concurrent>;

TEST_F(ConcurrentTest, IsTheDefault) {
    control::reset();
    if (std::getenv("GPUSIM_EXECUTOR") == nullptr) {
        EXPECT_EQ(control::executor(), control::Executor::Concurrent);
    }
}

// Work that waits for the host only finishes if the host went on after issuing it; work
// on s1 that waits for work on s2 only finishes if the two run side by side.
TEST_F(ConcurrentTest, HostAndStreamsGoOnSideBySide) {
    std::atomic<bool> hostWent{false}, s2Ran{false};
    std::atomic<int> done{0};
    gpusim::submit(s1, [&] {
        awaitFlag(hostWent);
        awaitFlag(s2Ran);
        done += hostWent && s2Ran;
    });
    gpusim::submit(s2, [&] { s2Ran = true; });
    hostWent = true;
    EXPECT_EQ(cudaStreamSynchronize(s1), cudaSuccess);
    EXPECT_EQ(done.load(), 1);
    EXPECT_EQ(cudaStreamQuery(s1), cudaSuccess);
    EXPECT_EQ(control::queuedOperations(), 0u);
}

TEST_F(ConcurrentTest, EachStreamRunsInIssueOrder) {
    std::vector<int> order1, order2;
    for (int i = 0; i < 200; ++i) {
        gpusim::submit(s1, [&order1, i] { order1.push_back(i); });
        gpusim::submit(s2, [&order2, i] { order2.push_back(i); });
    }
    ASSERT_EQ(cudaThreadSynchronize(), cudaSuccess);
    ASSERT_EQ(order1.size(), 200u);
    ASSERT_EQ(order2.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order1[i] + order2[i], 2 * i);
}

// Null-stream work waits for every stream's earlier work; later stream work waits for it.
// The first work on s1 is held until the host has looked, so nothing after it may have run.
TEST_F(ConcurrentTest, LegacyDefaultStreamOrdersWithEveryStream) {
    int a = 0, b = 0, c = 0;
    std::atomic<bool> first{false}, go{false};
    gpusim::submit(s1, [&] {
        awaitFlag(first);
        a = 1;
    });
    gpusim::submit(nullptr, [&] { b = a + 1; });
    gpusim::submit(s2, [&] { c = b + 1; });
    EXPECT_EQ(cudaStreamQuery(nullptr), cudaErrorNotReady);
    EXPECT_EQ(cudaStreamQuery(s2), cudaErrorNotReady);
    first = true;
    ASSERT_EQ(cudaStreamSynchronize(s2), cudaSuccess);
    EXPECT_EQ(c, 3);
    // a synchronous copy waits for all streams too
    DeviceArray<int> d(1);
    int h = 0;
    gpusim::submit(s1, [&] { awaitFlag(go); });
    gpusim::submit(s1, [p = d.get()] { *p = 1; });
    EXPECT_EQ(cudaStreamQuery(s1), cudaErrorNotReady);
    go = true;
    ASSERT_EQ(cudaMemcpy(&h, d.get(), sizeof h, cudaMemcpyDeviceToHost), cudaSuccess);
    EXPECT_EQ(h, 1);
}

// An asynchronous copy from pageable memory has read it when the call returns; one
// from page-locked memory reads it in stream order.
TEST_F(ConcurrentTest, PageableSourcesAreReadBeforeTheCallReturns) {
    DeviceArray<int> d(2);
    std::atomic<bool> release{false};
    gpusim::submit(s1, [&] { awaitFlag(release); });
    std::thread releaser([&] {
        pause(20);
        release = true;
    });
    int pageable = 7;
    ASSERT_EQ(cudaMemcpyAsync(d.get(), &pageable, sizeof pageable, cudaMemcpyHostToDevice, s1), cudaSuccess);
    pageable = 0;
    releaser.join();
    int* pinned = nullptr;
    ASSERT_EQ(cudaMallocHost(reinterpret_cast<void**>(&pinned), sizeof(int)), cudaSuccess);
    *pinned = 0;
    release = false;
    gpusim::submit(s1, [&] { awaitFlag(release); });
    ASSERT_EQ(cudaMemcpyAsync(d.get() + 1, pinned, sizeof(int), cudaMemcpyHostToDevice, s1), cudaSuccess);
    *pinned = 9;  // still before the copy in stream order
    release = true;
    ASSERT_EQ(cudaStreamSynchronize(s1), cudaSuccess);
    EXPECT_EQ(d.download(), (std::vector<int>{7, 9}));
    EXPECT_EQ(cudaFreeHost(pinned), cudaSuccess);
}

TEST_F(ConcurrentTest, FreeAndStreamDestructionWaitForTheWork) {
    int* d = nullptr;
    ASSERT_EQ(cudaMalloc(reinterpret_cast<void**>(&d), sizeof(int)), cudaSuccess);
    std::atomic<int> touched{0};
    gpusim::submit(s1, [&, d] {
        pause(20);
        *d = 5;
        touched = 1;
    });
    ASSERT_EQ(cudaFree(d), cudaSuccess);
    EXPECT_EQ(touched.load(), 1);
    cudaStream_t s3;
    ASSERT_EQ(cudaStreamCreate(&s3), cudaSuccess);
    gpusim::submit(s3, [&] {
        pause(20);
        touched = 2;
    });
    ASSERT_EQ(cudaStreamDestroy(s3), cudaSuccess);
    EXPECT_EQ(touched.load(), 2);
}

// Threads that wait for a stream may run its work themselves: its work still runs one
// item at a time, in issue order, with several threads waiting while it is issued.
TEST_F(ConcurrentTest, WaitersRunAStreamsWorkOneAtATimeInIssueOrder) {
    constexpr int kItems = 400;
    std::vector<int> order(kItems, -1);
    std::atomic<int> next{0}, inside{0}, overlaps{0};
    std::atomic<bool> issuing{true};
    std::vector<std::thread> waiters;
    for (int t = 0; t < 3; ++t)
        waiters.emplace_back([&] {
            while (issuing) EXPECT_EQ(cudaStreamSynchronize(s1), cudaSuccess);
        });
    for (int i = 0; i < kItems; ++i)
        gpusim::submit(s1, [&, i] {
            if (inside.fetch_add(1) != 0) ++overlaps;
            const int at = next.fetch_add(1);
            if (at < kItems) order[at] = i;
            for (int k = 0; k < 50; ++k) std::this_thread::yield();  // long enough to be overlapped
            inside.fetch_sub(1);
        });
    issuing = false;
    for (auto& w : waiters) w.join();
    ASSERT_EQ(cudaStreamSynchronize(s1), cudaSuccess);
    EXPECT_EQ(overlaps.load(), 0);
    ASSERT_EQ(next.load(), kItems);
    for (int i = 0; i < kItems; ++i) EXPECT_EQ(order[i], i);
}

// Several host threads issuing on their own streams at once.
TEST_F(ConcurrentTest, ThreadsIssueOnTheirOwnStreams) {
    std::vector<std::thread> threads;
    std::atomic<int> sum{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&sum] {
            cudaStream_t s;
            ASSERT_EQ(cudaStreamCreate(&s), cudaSuccess);
            DeviceArray<int> d(64);
            std::vector<int> in(64, 1), out(64, 0);
            for (int i = 0; i < 20; ++i) {
                ASSERT_EQ(cudaMemcpyAsync(d.get(), in.data(), 256, cudaMemcpyHostToDevice, s), cudaSuccess);
                gpusim::submit(s, [p = d.get()] {
                    for (int k = 0; k < 64; ++k) p[k] += 1;
                });
                ASSERT_EQ(cudaMemcpyAsync(out.data(), d.get(), 256, cudaMemcpyDeviceToHost, s), cudaSuccess);
                ASSERT_EQ(cudaStreamSynchronize(s), cudaSuccess);
                for (int v : out) sum += v;
            }
            ASSERT_EQ(cudaStreamDestroy(s), cudaSuccess);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(sum.load(), 4 * 20 * 64 * 2);
}

}  // namespace
