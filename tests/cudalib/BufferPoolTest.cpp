// Per-thread buffer and scalar pools: seeding, best fit, reuse, retry after dropping
// idle buffers, exhaustion, release and thread isolation.
#include "Fixture.h"

#include "cudalib/BufferPool.h"
#include "runtime/EntryFrame.h"
#include "runtime/Status.h"
#include "runtime/Types.h"

#include <cuda_runtime.h>

#include <set>
#include <stdexcept>
#include <string>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using cudalib::DeviceBufferPool;
using cudalib::DeviceScalarPool;
using FloatPool = DeviceBufferPool<float>;

class PoolTest : public vexatest::LibraryTest {};

long allocations() { return gpusim::control::counters().allocations; }

TEST_F(PoolTest, BadAndEmptyRequestsLeaveThePoolUntouched) {
    try {
        FloatPool::acquire(-1);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Memory Pool: bad request");
    }
    const auto empty = FloatPool::acquire(0);
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_EQ(allocations(), 0);
}

TEST_F(PoolTest, FirstRequestSeedsAndBestFitHandsOutSmallestFirst) {
    std::vector<FloatPool::Buffer> held;
    held.push_back(FloatPool::acquire(10));
    EXPECT_EQ(allocations(), 5);
    EXPECT_EQ(gpusim::control::counters().liveBytes, (4194304LL + 4 * 1048576LL) * 4);
    for (int i = 1; i < 4; ++i) held.push_back(FloatPool::acquire(10));
    for (const auto& b : held) EXPECT_EQ(b.count(), 1048576u);
    held.push_back(FloatPool::acquire(10));
    EXPECT_EQ(held.back().count(), 4194304u);
    EXPECT_EQ(allocations(), 5);
    held.push_back(FloatPool::acquire(10));  // nothing idle: a new minimum-size buffer
    EXPECT_EQ(held.back().count(), 262144u);
    EXPECT_EQ(allocations(), 6);
    std::set<float*> distinct;
    for (const auto& b : held) distinct.insert(b.data());
    EXPECT_EQ(distinct.size(), held.size());
}

TEST_F(PoolTest, ReleasedBuffersAreReusedWithoutAllocation) {
    float* first;
    {
        const auto a = FloatPool::acquire(1000);
        const auto b = FloatPool::acquire(1000);
        first = a.data();
    }
    EXPECT_EQ(FloatPool::acquire(5).data(), first);  // equal idle buffers: the earlier one
    EXPECT_EQ(allocations(), 5);
    EXPECT_EQ(FloatPool::acquire((1 << 20) + 1).count(), 4194304u);
    const auto exact = FloatPool::acquire((1 << 22) + 1);
    EXPECT_EQ(exact.count(), static_cast<std::uint64_t>((1 << 22) + 1));
    EXPECT_EQ(allocations(), 6);
}

TEST_F(PoolTest, EachTypeHasItsOwnPool) {
    const auto f = FloatPool::acquire(1);
    const auto i = DeviceBufferPool<int>::acquireMinimum();
    const auto z = DeviceBufferPool<vexa::Complex<double>>::acquire(1);
    EXPECT_EQ(allocations(), 15);
    EXPECT_GE(i.count(), 262144u);
    EXPECT_EQ(z.count(), 1048576u);
    EXPECT_EQ(DeviceBufferPool<double>::acquire(1 << 23).count(), 8388608u);
}

TEST_F(PoolTest, FailedAllocationDropsIdleBuffersAndRetriesWithoutLeavingAnError) {
    const auto held = FloatPool::acquire(10);
    const long live = vexatest::liveAllocations();
    vexaStatus status;
    FloatPool::Buffer big;
    status = vexa::deviceEntry<float>([&] {
        gpusim::control::failNextAllocations(1);
        big = FloatPool::acquire((1 << 22) + 1);
    });
    EXPECT_EQ(status, vexaNoError);  // the closing check finds nothing pending
    EXPECT_EQ(big.count(), static_cast<std::uint64_t>((1 << 22) + 1));
    EXPECT_EQ(vexatest::liveAllocations(), live - 4 + 1);  // the four idle seeds went
    EXPECT_EQ(FloatPool::acquire(10).data() == held.data(), false);
}

TEST_F(PoolTest, SecondFailureInARowIsRaised) {
    const auto held = FloatPool::acquire(10);
    gpusim::control::failNextAllocations(2);
    EXPECT_THROW(FloatPool::acquire((1 << 22) + 1), cudalib::CudaMemoryException);
    cudaGetLastError();
    // The held buffer stays pooled; the next request seeds nothing and takes a new one.
    gpusim::control::reset();
    const auto again = FloatPool::acquire(10);
    EXPECT_NE(again.data(), held.data());
    EXPECT_EQ(allocations(), 1);
}

TEST_F(PoolTest, NothingIdleToDropRaisesAtOnce) {
    const long live = vexatest::liveAllocations();
    std::vector<FloatPool::Buffer> held;
    for (int i = 0; i < 5; ++i) held.push_back(FloatPool::acquire(10));
    gpusim::control::failNextAllocations(1);
    EXPECT_EQ(vexa::deviceEntry<float>([] { FloatPool::acquire(10); }), vexaInsufficientMemory);
    EXPECT_EQ(vexatest::liveAllocations(), live + 5);
}

TEST_F(PoolTest, ScalarPoolHoldsThirtyTwoAndReusesTheLowestIdle) {
    using Pool = DeviceScalarPool<double>;
    std::vector<Pool::Scalar> held;
    for (int i = 0; i < 32; ++i) held.push_back(Pool::acquire());
    EXPECT_EQ(allocations(), 1);  // one backing array
    for (int i = 1; i < 32; ++i) EXPECT_EQ(held[i].data(), held[0].data() + i);
    try {
        Pool::acquire();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "MemoryPool: empty");
    }
    double* fifth = held[5].data();
    held[5] = Pool::Scalar();
    held[9] = Pool::Scalar();
    EXPECT_EQ(Pool::acquire().data(), fifth);
}

TEST_F(PoolTest, FreeThreadBuffersDropsIdleOnlyAndThePoolSeedsAgain) {
    const long live = vexatest::liveAllocations();
    {
        const auto a = FloatPool::acquire(10);
        const auto s = DeviceScalarPool<float>::acquire();
    }
    const auto held = DeviceBufferPool<double>::acquire(10);
    EXPECT_EQ(vexatest::liveAllocations(), live + 11);
    cudalib::freeThreadBuffers();
    EXPECT_EQ(vexatest::liveAllocations(), live + 1);  // only the held double buffer
    gpusim::control::reset();
    FloatPool::acquire(10);
    EXPECT_EQ(allocations(), 5);
}

TEST_F(PoolTest, ScalarArrayStaysWhileAScalarIsHeldAndNewScalarsAvoidIt) {
    using Pool = DeviceScalarPool<float>;
    std::vector<Pool::Scalar> scalars;
    for (int i = 0; i < 3; ++i) scalars.push_back(Pool::acquire());
    float* kept = scalars[2].data();
    scalars.resize(0);
    scalars.push_back(Pool::acquire());  // element 0
    Pool::Scalar third;
    {
        std::vector<Pool::Scalar> more{Pool::acquire(), Pool::acquire()};
        third = more[1];
    }
    EXPECT_EQ(third.data(), kept);
    cudalib::freeThreadBuffers();  // element 0 and 2 still held: the array stays
    std::set<float*> used{scalars[0].data(), third.data()};
    for (int i = 0; i < 30; ++i) {
        const Pool::Scalar s = Pool::acquire();
        EXPECT_EQ(used.count(s.data()), 0u);
        used.insert(s.data());
        scalars.push_back(s);
    }
    EXPECT_THROW(Pool::acquire(), std::runtime_error);
}

TEST_F(PoolTest, ThreadsUseOnlyTheirOwnBuffers) {
    float* mine;
    {
        const auto b = FloatPool::acquire(10);
        mine = b.data();
    }
    const long live = vexatest::liveAllocations();
    float* theirs = nullptr;
    long liveInThread = 0;
    std::thread other([&] {
        {
            const auto b = FloatPool::acquire(10);  // idle buffers of this thread are not seen
            theirs = b.data();
        }
        liveInThread = vexatest::liveAllocations();
        cudalib::freeThreadBuffers();
    });
    other.join();
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(liveInThread, live + 5);
    EXPECT_EQ(vexatest::liveAllocations(), live);  // the other thread freed only its own
    EXPECT_EQ(FloatPool::acquire(10).data(), mine);
}

}  // namespace

namespace {

TEST_F(PoolTest, PublicBufferReleaseEmptiesTheCallingThreadsPools) {
    const long live = vexatest::liveAllocations();
    {
        const auto b = FloatPool::acquire(10);
        const auto s = DeviceScalarPool<double>::acquire();
    }
    EXPECT_EQ(vexatest::liveAllocations(), live + 6);
    vexaFreeBuffers();
    EXPECT_EQ(vexatest::liveAllocations(), live);
    gpusim::control::reset();
    FloatPool::acquire(10);  // the next call seeds again
    EXPECT_EQ(allocations(), 5);
}

TEST(PoolRelease, BeforeStartUpBufferReleaseDoesNothing) {
    gpusim::control::reset();
    const auto b = FloatPool::acquire(10);
    const long live = vexatest::liveAllocations();
    { const auto idle = FloatPool::acquire(10); }
    vexaFreeBuffers();
    EXPECT_EQ(vexatest::liveAllocations(), live);
    cudalib::freeThreadBuffers();
}

}  // namespace

// ---- Pools of ended threads --------------------------------------------------------------

namespace {

// A small QR factorisation through the host form, which takes its work buffers from
// the calling thread's pools.
vexaStatus smallGeqrf() {
    const int m = 120, n = 60;
    std::vector<float> a(std::size_t(m) * n), tau(n);
    for (std::size_t k = 0; k < a.size(); ++k) a[k] = float((k * 7919) % 101) / 101.0f - 0.5f;
    return vexaSgeqrf(m, n, a.data(), m, tau.data());
}

// Short-lived threads, one call each: every thread's pools go when it ends, so the
// device memory stays within a budget that a dozen threads' pools would exhaust.
TEST_F(PoolTest, EndedThreadsLeaveNoBuffersBehind) {
    const long live = vexatest::liveAllocations();
    gpusim::control::setMemoryBudget(0, std::size_t(256) << 20);
    long mostInAThread = 0;
    for (int round = 0; round < 50; ++round) {
        std::vector<std::thread> threads;
        std::vector<vexaStatus> statuses(4, vexaRuntimeError);
        std::vector<long> liveInThread(4, 0);
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                statuses[t] = smallGeqrf();
                liveInThread[t] = vexatest::liveAllocations();
            });
        for (std::thread& thread : threads) thread.join();
        for (int t = 0; t < 4; ++t) {
            ASSERT_EQ(statuses[t], vexaNoError) << "round " << round;
            mostInAThread = std::max(mostInAThread, liveInThread[t]);
        }
        ASSERT_EQ(vexatest::liveAllocations(), live) << "round " << round;
    }
    EXPECT_GT(mostInAThread, live);  // the calls did take pooled buffers
    EXPECT_EQ(smallGeqrf(), vexaNoError);
}

// The last shut-down releases the pools of every thread, also of one that is still
// running and never released its own.
TEST(PoolShutdown, LastShutdownReleasesEveryThreadsPools) {
    gpusim::control::reset();
    const long before = vexatest::liveAllocations();
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    std::mutex mutex;
    std::condition_variable changed;
    bool called = false, shutDown = false;
    std::thread other([&] {
        EXPECT_EQ(smallGeqrf(), vexaNoError);
        std::unique_lock<std::mutex> lock(mutex);
        called = true;
        changed.notify_all();
        changed.wait(lock, [&] { return shutDown; });
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return called; });
    }
    { const auto mine = FloatPool::acquire(10); }
    EXPECT_GT(vexatest::liveAllocations(), before);
    vexaShutdown();
    EXPECT_EQ(vexatest::liveAllocations(), before);
    {
        std::lock_guard<std::mutex> lock(mutex);
        shutDown = true;
    }
    changed.notify_all();
    other.join();
    EXPECT_EQ(vexatest::liveAllocations(), before);
}

// A thread that ends while another holds one of its buffers leaves that buffer pooled
// under its id; once idle, a failed allocation of any thread may drop it.
TEST_F(PoolTest, FailedAllocationDropsIdleBuffersOfEndedThreads) {
    const long live = vexatest::liveAllocations();
    FloatPool::Buffer handedOver;
    std::thread other([&] { handedOver = FloatPool::acquire(10); });
    other.join();
    EXPECT_EQ(vexatest::liveAllocations(), live + 1);  // the four idle seeds went with the thread
    handedOver = FloatPool::Buffer();                   // idle now, in the ended thread's pool
    EXPECT_EQ(vexatest::liveAllocations(), live + 1);
    std::vector<FloatPool::Buffer> held;
    for (int i = 0; i < 5; ++i) held.push_back(FloatPool::acquire(10));  // nothing of this thread is idle
    gpusim::control::failNextAllocations(1);
    EXPECT_EQ(vexa::deviceEntry<float>([&] { held.push_back(FloatPool::acquire(10)); }), vexaNoError);
    EXPECT_EQ(vexatest::liveAllocations(), live + 6);  // the ended thread's buffer made room
}

}  // namespace
