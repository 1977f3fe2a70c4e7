// The device BLAS computes with an OpenBLAS of its own, inside the platform: the platform
// offers the process no routine of it and depends on no other BLAS, and starting the
// device BLAS and computing with it loads nothing into the process.
#include "common/ProcessState.h"
#include "cublas_test_support.h"
#include "internal.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

extern "C" void dgemm_(const char*, const char*, const int*, const int*, const int*, const double*, const double*,
                       const int*, const double*, const int*, const double*, double*, const int*, std::size_t,
                       std::size_t);

namespace cublastest {
namespace {

// Looked up through the platform's own handle, which searches the platform and the objects
// it depends on: the routines the device calls, and names every OpenBLAS defines (its
// settings, its error handler, its buffers, its LAPACK).
TEST(DeviceOpenBlas, PlatformOffersNoBlasRoutine) {
    Dl_info info{};
    ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&cublasInit), &info));
    void* platform = dlopen(info.dli_fname, RTLD_NOLOAD | RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(platform, nullptr) << info.dli_fname;
    std::vector<std::string> names = {"openblas_set_num_threads", "openblas_get_config", "xerbla_",
                                      "blas_memory_alloc", "gotoblas", "dgetrf_"};
#define OWN_OPENBLAS_NAME(name) names.push_back(#name);
    GPUSIM_HOST_BLAS_ROUTINES(OWN_OPENBLAS_NAME)
#undef OWN_OPENBLAS_NAME
    for (const std::string& name : names) EXPECT_EQ(dlsym(platform, name.c_str()), nullptr) << name;
    dlclose(platform);
}

// A device product large enough to be cut into tiles on the device's workers; the
// reference is the program's own dgemm_.
TEST(DeviceOpenBlas, StartingAndComputingLoadsNothing) {
    gpusim::control::reset();
    gpusim::control::resetCublas();
    const std::vector<std::string> before = vexatest::loadedObjects();
    ASSERT_EQ(cublasInit(), CUBLAS_STATUS_SUCCESS);
    const int n = 400;
    const double alpha = 0.5, beta = -1.5;
    Operands<double> ops({randomVector<double>(std::size_t(n) * n, 1), randomVector<double>(std::size_t(n) * n, 2),
                          randomVector<double>(std::size_t(n) * n, 3)});
    cublasDgemm('N', 'T', n, n, n, alpha, ops.d(0), n, ops.d(1), n, beta, ops.d(2), n);
    cudaThreadSynchronize();
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
    EXPECT_EQ(vexatest::loadedObjects(), before);
    const char ta = 'N', tb = 'T';
    dgemm_(&ta, &tb, &n, &n, &n, &alpha, ops.h(0), &n, ops.h(1), &n, &beta, ops.h(2), &n, 1, 1);
    ops.expectMatchesHost(n);
    cublasShutdown();
}

// The device's workers take work buffers of its OpenBLAS at once: no two threads may hold
// the same buffer. Threads released together by a barrier take one each, round after
// round, until the calls of a few thousand rounds have overlapped (however the threads
// are scheduled), or a bound on the rounds is reached.
TEST(DeviceOpenBlas, BuffersTakenAtOnceAreDistinct) {
    const int threads = 4;
    const long wanted = 4000, maxRounds = 200000;
    std::vector<void*> taken(threads);
    std::atomic<int> arrived{0}, inside{0};
    std::atomic<long> phase{0};
    std::atomic<bool> overlapped{false};
    // Every thread waits here until all have arrived.
    const auto barrier = [&](long& myPhase) {
        ++myPhase;
        if (arrived.fetch_add(1) + 1 == threads) {
            arrived = 0;
            phase = myPhase;
        } else {
            while (phase.load() < myPhase) std::this_thread::yield();
        }
    };
    long rounds = 0, overlaps = 0, shared = 0;  // shared: rounds in which two threads held one buffer
    bool stop = false;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            long myPhase = 0;
            while (!stop) {
                barrier(myPhase);
                if (inside.fetch_add(1) > 0) overlapped = true;
                taken[t] = gpusim::takeDeviceBlasBuffer();
                inside.fetch_sub(1);
                barrier(myPhase);
                if (t == 0) {
                    std::vector<void*> sorted = taken;
                    std::sort(sorted.begin(), sorted.end());
                    shared += std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
                    overlaps += overlapped.exchange(false);
                    stop = overlaps >= wanted || ++rounds >= maxRounds;
                }
                gpusim::releaseDeviceBlasBuffer(taken[t]);
                barrier(myPhase);
            }
        });
    for (std::thread& t : pool) t.join();
    EXPECT_EQ(shared, 0) << "rounds (of " << rounds << ", " << overlaps << " with calls at once) in which two "
                         << "threads held the same buffer";
}

}  // namespace
}  // namespace cublastest
