// Kernel launches: refused launches leave their error pending and run nothing; accepted
// ones cover their geometry exactly; cooperative kernels and atomics under blocks that
// run at the same time.
#include "runtime_launch_helpers.h"


#include <atomic>
#include <chrono>
#include <functional>
#include <numeric>
#include <set>
#include <thread>

namespace {

using gpusim::Block;
using gpusim::Thread;
using testkit::DeviceArray;
using testkit::returnsAndRecords;
using testkit::launch;

// thread i of the grid sets a(i) to value
void setVector(const Thread& t, float* a, int n, float value) {
    int i = static_cast<int>(t.blockIdx.x * t.blockDim.x + t.threadIdx.x);
    if (i < n) a[i] = value;
}

// thread (i, j) writes its coordinates into A(i, j)
void writeIndex(const Thread& t, int* a, int rows, int cols, int ld) {
    int i = static_cast<int>(t.blockIdx.x * t.blockDim.x + t.threadIdx.x);
    int j = static_cast<int>(t.blockIdx.y * t.blockDim.y + t.threadIdx.y);
    if (i < rows && j < cols) a[i + j * ld] = i + 1000 * j;
}

// block b sums x(b * blockDim .. (b + 1) * blockDim - 1) by a tree in shared memory
void blockSum(Block& b, const double* x, int n, double* sums) {
    double shared[1024];
    b.threads([&](const Thread& t) {
        unsigned i = Block::linear(t);
        unsigned g = t.blockIdx.x * t.blockDim.x + i;
        shared[i] = g < static_cast<unsigned>(n) ? x[g] : 0.0;
    });
    for (unsigned s = b.size() / 2; s > 0; s /= 2)
        b.threads([&](const Thread& t) {
            unsigned i = Block::linear(t);
            if (i < s) shared[i] += shared[i + s];
        });
    b.threads([&](const Thread& t) {
        if (Block::linear(t) == 0) sums[t.blockIdx.x] = shared[0];
    });
}

// Blocks meet here so that a launch is seen to run them side by side whatever the core
// count: the first block to arrive waits until a second one is in flight. The wait is
// bounded, so blocks that run one after another fail the test instead of hanging it.
struct Meeting {
    std::atomic<int> arrived{0};
    std::atomic<bool> timedOut{false};
};
Meeting meeting;

void meetAnotherBlock() {
    meeting.arrived.fetch_add(1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (meeting.arrived.load() < 2) {
        if (std::chrono::steady_clock::now() > deadline) {
            meeting.timedOut = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// every thread adds one to each total and notes the host thread that ran its block; the
// first block (run alone and timed by the launcher) lasts long enough for the launch to be
// spread over the device's threads, and the others meet
void countAtomically(const Thread& t, double* dsum, float* fsum, int* isum, int* runner) {
    if (t.threadIdx.x == 0) {
        if (t.blockIdx.x == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        else
            meetAnotherBlock();
    }
    gpusim::atomicAdd(dsum, 1.0);
    gpusim::atomicAdd(fsum, 1.0f);
    gpusim::atomicAdd(isum, 1);
    if (t.threadIdx.x == 0) runner[t.blockIdx.x] = static_cast<int>(std::hash<std::thread::id>()(std::this_thread::get_id()) & 0x7fffffff);
}

// block b adds one to counts(b); the first block (timed by the launcher) lasts long enough
// for the rest to be spread over the device's threads
void countBlock(const Thread& t, int* counts) {
    if (t.threadIdx.x != 0) return;
    if (t.blockIdx.x == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    gpusim::atomicAdd(counts + t.blockIdx.x, 1);
}

// asks for one byte more static shared memory than a block has
void tooMuchShared(const Thread&, float* a) { a[0] = 1; }

// a kernel that is never registered
void unregistered(const Thread&, float* a) { a[0] = 1; }

class LaunchTest : public testkit::RuntimeTest {
protected:
    testkit::KernelUnit unit{"launch_tests",
                             {gpusim::kernel<&setVector>("setVector"), gpusim::kernel<&writeIndex>("writeIndex"),
                              gpusim::kernel<&countBlock>("countBlock"),
                              gpusim::kernel<&blockSum>("blockSum"),
                              gpusim::kernel<&countAtomically>("countAtomically"),
                              gpusim::kernel<&tooMuchShared>("tooMuchShared", 48 * 1024 + 1)}};
};

TEST_F(LaunchTest, CoversExactlyItsElements) {
    DeviceArray<float> a(1024);
    ASSERT_EQ(launch<&setVector>(dim3(4), dim3(256), nullptr, a.get(), 1000, 2.5f), cudaSuccess);
    std::vector<float> h = a.download();
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(h[i], i < 1000 ? 2.5f : 0.0f) << i;

    const int rows = 37, cols = 53, ld = 40;
    DeviceArray<int> m(ld * cols, 0xFF);
    ASSERT_EQ(launch<&writeIndex>(dim3(3, 4), dim3(16, 16), nullptr, m.get(), rows, cols, ld), cudaSuccess);
    std::vector<int> hm = m.download();
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < ld; ++i) ASSERT_EQ(hm[i + j * ld], i < rows ? i + 1000 * j : -1) << i << "," << j;
    EXPECT_EQ(gpusim::control::launches("setVector"), 1);
    EXPECT_EQ(gpusim::control::launches("writeIndex"), 1);
    EXPECT_EQ(cudaGetLastError(), cudaSuccess);
}

struct RefusedCase {
    const char* what;
    dim3 grid, block;
    cudaError_t expected;
};

TEST_F(LaunchTest, RefusedGeometryLeavesErrorPendingAndRunsNothing) {
    const RefusedCase cases[] = {
        {"zero grid", dim3(0, 1), dim3(32), cudaErrorInvalidConfiguration},
        {"zero grid y", dim3(1, 0), dim3(32), cudaErrorInvalidConfiguration},
        {"grid above limit", dim3(65536), dim3(1), cudaErrorInvalidConfiguration},
        {"grid z above limit", dim3(1, 1, 2), dim3(1), cudaErrorInvalidConfiguration},
        {"zero block", dim3(1), dim3(0), cudaErrorInvalidConfiguration},
        {"block above thread limit", dim3(1), dim3(32, 32, 2), cudaErrorInvalidConfiguration},
        {"block x above limit", dim3(1), dim3(1025), cudaErrorInvalidConfiguration},
        {"block z above limit", dim3(1), dim3(1, 1, 65), cudaErrorInvalidConfiguration},
    };
    DeviceArray<float> a(16);
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(cudaConfigureCall(c.grid, c.block, 0, nullptr), cudaSuccess);
        EXPECT_EQ(testkit::setUpAndLaunch(gpusim::kernelKey<&setVector>(), a.get(), 16, 1.0f), c.expected);
        EXPECT_EQ(cudaPeekAtLastError(), c.expected);
        EXPECT_EQ(cudaGetLastError(), c.expected);
        EXPECT_EQ(cudaGetLastError(), cudaSuccess);
    }
    EXPECT_EQ(a.download(), std::vector<float>(16, 0.0f));
    EXPECT_EQ(gpusim::control::launches("setVector"), 0);
    EXPECT_EQ(gpusim::control::counters().refusedLaunches, static_cast<long>(std::size(cases)));
}

TEST_F(LaunchTest, RefusedKernelArgumentsOrConfiguration) {
    DeviceArray<float> a(16);
    float host[16] = {};
    float* freed;
    ASSERT_EQ(cudaMalloc(reinterpret_cast<void**>(&freed), 64), cudaSuccess);
    ASSERT_EQ(cudaFree(freed), cudaSuccess);
    const char* key = gpusim::kernelKey<&setVector>();

    // no configuration at all
    EXPECT_TRUE(returnsAndRecords(cudaLaunch(key), cudaErrorMissingConfiguration));
    // unregistered kernel
    EXPECT_TRUE(returnsAndRecords(launch<&unregistered>(dim3(1), dim3(1), nullptr, a.get()),
                                  cudaErrorInvalidDeviceFunction));
    // static shared memory above the device's
    EXPECT_TRUE(returnsAndRecords(launch<&tooMuchShared>(dim3(1), dim3(1), nullptr, a.get()),
                                  cudaErrorLaunchOutOfResources));
    // dynamic shared memory that takes a block over its limit
    ASSERT_EQ(cudaConfigureCall(dim3(1), dim3(1), 48 * 1024 + 1, nullptr), cudaSuccess);
    EXPECT_TRUE(returnsAndRecords(testkit::setUpAndLaunch(key, a.get(), 16, 1.0f), cudaErrorLaunchOutOfResources));
    // an argument missing, and one too many
    ASSERT_EQ(cudaConfigureCall(dim3(1), dim3(16), 0, nullptr), cudaSuccess);
    EXPECT_EQ(testkit::setUpAndLaunch(key, a.get(), 16), cudaErrorInvalidValue);
    ASSERT_EQ(cudaConfigureCall(dim3(1), dim3(16), 0, nullptr), cudaSuccess);
    EXPECT_TRUE(returnsAndRecords(testkit::setUpAndLaunch(key, a.get(), 16, 1.0f, 7), cudaErrorInvalidValue));
    // pointers outside every live allocation: host memory, freed device memory
    EXPECT_TRUE(returnsAndRecords(launch<&setVector>(dim3(1), dim3(16), nullptr, host, 16, 1.0f),
                                  cudaErrorLaunchFailure));
    EXPECT_TRUE(returnsAndRecords(launch<&setVector>(dim3(1), dim3(16), nullptr, freed, 16, 1.0f),
                                  cudaErrorLaunchFailure));
    // a stream that does not exist
    auto bogus = reinterpret_cast<cudaStream_t>(&host[0]);
    EXPECT_TRUE(returnsAndRecords(launch<&setVector>(dim3(1), dim3(16), bogus, a.get(), 16, 1.0f),
                                  cudaErrorInvalidResourceHandle));

    for (float v : host) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(a.download(), std::vector<float>(16, 0.0f));
    EXPECT_EQ(gpusim::control::launches("setVector"), 0);
}

TEST_F(LaunchTest, FirstFailureStaysPendingAndInjectedFailuresRunNothing) {
    DeviceArray<float> a(16);
    EXPECT_EQ(launch<&setVector>(dim3(0), dim3(16), nullptr, a.get(), 16, 1.0f), cudaErrorInvalidConfiguration);
    EXPECT_EQ(cudaLaunch(gpusim::kernelKey<&setVector>()), cudaErrorMissingConfiguration);
    EXPECT_EQ(cudaGetLastError(), cudaErrorInvalidConfiguration);

    gpusim::control::failNextConfiguration();
    EXPECT_TRUE(returnsAndRecords(launch<&setVector>(dim3(1), dim3(16), nullptr, a.get(), 16, 1.0f),
                                  cudaErrorInvalidConfiguration));
    gpusim::control::failNextLaunch();
    EXPECT_TRUE(returnsAndRecords(launch<&setVector>(dim3(1), dim3(16), nullptr, a.get(), 16, 1.0f),
                                  cudaErrorLaunchFailure));
    EXPECT_EQ(a.download(), std::vector<float>(16, 0.0f));
    // the configuration stack is clean again: the next launch runs
    EXPECT_EQ(launch<&setVector>(dim3(1), dim3(16), nullptr, a.get(), 16, 1.0f), cudaSuccess);
    EXPECT_EQ(a.download(), std::vector<float>(16, 1.0f));
}

TEST_F(LaunchTest, DeviceWithoutCodeImageRefusesLaunch) {
    cudaDeviceProp p = gpusim::control::defaultDeviceProperties();
    p.major = 3;
    gpusim::control::setDeviceProperties(0, p);
    DeviceArray<float> a(16);
    EXPECT_TRUE(returnsAndRecords(launch<&setVector>(dim3(1), dim3(16), nullptr, a.get(), 16, 1.0f),
                                  cudaErrorNoKernelImageForDevice));
}

// Each generation's block limits: 512 threads and 16 KB of shared memory on 1.x (even
// when the table entry only changed the capability), 1024 and 48 KB on 2.0.
TEST_F(LaunchTest, GenerationLimitsRefuseLargeBlocks) {
    struct Case {
        cudaDeviceProp device;
        unsigned threads;
        std::size_t shared;
        cudaError_t expected;
    };
    cudaDeviceProp relabelled = gpusim::control::defaultDeviceProperties();
    relabelled.major = 1;
    relabelled.minor = 3;
    const cudaDeviceProp old = gpusim::control::devicePropertiesOfCapability(1, 3);
    const cudaDeviceProp fermi = gpusim::control::devicePropertiesOfCapability(2, 0);
    EXPECT_EQ(old.maxThreadsPerBlock, 512);
    EXPECT_EQ(old.sharedMemPerBlock, 16u * 1024);
    const Case cases[] = {
        {old, 512, 16 * 1024, cudaSuccess},
        {old, 1024, 0, cudaErrorInvalidConfiguration},
        {old, 64, 16 * 1024 + 1, cudaErrorLaunchOutOfResources},
        {relabelled, 1024, 0, cudaErrorInvalidConfiguration},
        {relabelled, 64, 17 * 1024, cudaErrorLaunchOutOfResources},
        {fermi, 1024, 48 * 1024, cudaSuccess},
        {fermi, 1025, 0, cudaErrorInvalidConfiguration},
        {fermi, 64, 48 * 1024 + 1, cudaErrorLaunchOutOfResources},
    };
    for (const Case& c : cases) {
        gpusim::control::setDeviceProperties(0, c.device);
        DeviceArray<float> a(1024);
        ASSERT_EQ(cudaConfigureCall(dim3(1), dim3(c.threads), c.shared, nullptr), cudaSuccess);
        EXPECT_EQ(testkit::setUpAndLaunch(gpusim::kernelKey<&setVector>(), a.get(), 1024, 1.0f), c.expected)
            << c.device.major << "." << c.device.minor << " " << c.threads << " threads, " << c.shared << " bytes";
        cudaGetLastError();
    }
}

TEST_F(LaunchTest, CooperativeBlockReduction) {
    const int n = 100000, threads = 256, blocks = (n + threads - 1) / threads;
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) x[i] = (i * 7919) % 1001 - 500;  // integers: sums are exact
    DeviceArray<double> dx(n), sums(blocks);
    dx.upload(x);
    ASSERT_EQ(launch<&blockSum>(dim3(blocks), dim3(threads), nullptr, static_cast<const double*>(dx.get()), n,
                                sums.get()),
              cudaSuccess);
    std::vector<double> got = sums.download();
    for (int b = 0; b < blocks; ++b) {
        double expected = 0;
        for (int i = b * threads; i < std::min(n, (b + 1) * threads); ++i) expected += x[i];
        ASSERT_EQ(got[b], expected) << "block " << b;
    }
}

TEST_F(LaunchTest, AtomicsStayExactUnderConcurrentBlocks) {
    const int blocks = 512, threads = 256;
    gpusim::control::setDeviceThreads(4);  // blocks spread even where the default is one thread
    meeting.arrived = 0;
    meeting.timedOut = false;
    DeviceArray<double> dsum(1);
    DeviceArray<float> fsum(1);
    DeviceArray<int> isum(1), runner(blocks);
    ASSERT_EQ(launch<&countAtomically>(dim3(blocks), dim3(threads), nullptr, dsum.get(), fsum.get(), isum.get(),
                                       runner.get()),
              cudaSuccess);
    const double total = double(blocks) * threads;
    EXPECT_EQ(dsum.download()[0], total);
    EXPECT_EQ(fsum.download()[0], static_cast<float>(total));
    EXPECT_EQ(isum.download()[0], blocks * threads);
    std::vector<int> r = runner.download();
    EXPECT_FALSE(meeting.timedOut.load()) << "no second block came while the first waited: blocks ran serially";
    EXPECT_GT(std::set<int>(r.begin(), r.end()).size(), 1u) << "blocks ran serially";
}

// Launches spread over the device's threads back to back, from several streams at once
// (their jobs share the workers, which sleep between them): every block of every
// launch runs exactly once.
TEST_F(LaunchTest, BackToBackSpreadLaunchesRunEveryBlockOnce) {
    gpusim::control::setDeviceThreads(4);  // blocks spread even where the default is one thread
    const unsigned grids[] = {2, 7, 33, 64};
    const int rounds = 25, streams = 3;
    std::vector<std::vector<int>> counts(streams);
    std::vector<std::thread> issuers;
    for (int s = 0; s < streams; ++s)
        issuers.emplace_back([&, s] {
            cudaStream_t stream;
            ASSERT_EQ(cudaStreamCreate(&stream), cudaSuccess);
            DeviceArray<int> d(64, 0);
            for (int r = 0; r < rounds; ++r)
                for (unsigned g : grids) ASSERT_EQ(launch<&countBlock>(dim3(g), dim3(32), stream, d.get()), cudaSuccess);
            ASSERT_EQ(cudaStreamSynchronize(stream), cudaSuccess);
            counts[static_cast<std::size_t>(s)] = d.download();
            ASSERT_EQ(cudaStreamDestroy(stream), cudaSuccess);
        });
    for (auto& t : issuers) t.join();
    for (int s = 0; s < streams; ++s)
        for (unsigned b = 0; b < 64; ++b) {
            int launchesCovering = 0;
            for (unsigned g : grids) launchesCovering += b < g ? rounds : 0;
            ASSERT_EQ(counts[static_cast<std::size_t>(s)][b], launchesCovering) << "stream " << s << ", block " << b;
        }
}

}  // namespace
