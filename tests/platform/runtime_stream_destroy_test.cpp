// A stream being destroyed takes no new work from the moment the destroy begins, and the
// destroy returns once the work queued before it is done, even while another thread
// keeps issuing work to the stream.
#include "runtime_launch_helpers.h"

#include "cublas.h"
#include "internal.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace {

using gpusim::Thread;
using testkit::DeviceArray;
using testkit::launch;
namespace control = gpusim::control;

std::atomic<long> kernelsRun{0};

void countRun(const Thread&, int step) { kernelsRun.fetch_add(step); }

// Work that holds until a destroy of its stream waits for it or has returned.
struct HeldWork {
    testkit::Flag entered, destroyWaits, destroyReturned;
    std::atomic<bool> done{false};
    bool ordered = false;  // the destroy waited or returned before the patience ran out
    void run() {
        entered.set();
        ordered = testkit::eventually([&] { return destroyWaits.isSet() || destroyReturned.isSet(); });
        done = true;
    }
};
HeldWork* held = nullptr;

void holdKernel(const Thread&, int) { held->run(); }

struct Feed {
    const char* name;
    // Issues one piece of work to the stream; true when it was accepted.
    std::function<bool(cudaStream_t)> issue;
    bool countsRuns;  // whether kernelsRun counts the pieces that ran
};

class StreamDestroyTest : public testkit::RuntimeTest {
protected:
    testkit::KernelUnit unit{"destroy_tests",
                             {gpusim::kernel<&countRun>("countRun"), gpusim::kernel<&holdKernel>("holdKernel")}};
};

TEST_F(StreamDestroyTest, ADestroyEndsWhileAnotherThreadKeepsFeedingTheStream) {
    const int n = 128;
    DeviceArray<float> a(n * n), b(n * n), c(n * n);
    const Feed feeds[] = {
        {"stream task",
         [](cudaStream_t s) {
             gpusim::submit(s, [] { kernelsRun.fetch_add(1); });
             return cudaGetLastError() == cudaSuccess;
         },
         true},
        {"kernel", [](cudaStream_t s) { return launch<&countRun>(dim3(1), dim3(1), s, 1) == cudaSuccess; }, true},
        {"sgemm on the kernel stream",
         [&](cudaStream_t) {
             cublasSgemm('N', 'N', n, n, n, 1, a.get(), n, b.get(), n, 0, c.get(), n);
             return cudaGetLastError() == cudaSuccess && cublasGetError() == CUBLAS_STATUS_SUCCESS;
         },
         false},
    };
    ASSERT_EQ(cublasInit(), CUBLAS_STATUS_SUCCESS);
    for (control::Executor executor : {control::Executor::Concurrent, control::Executor::Deferred,
                                       control::Executor::Eager})
        for (const Feed& feed : feeds) {
            SCOPED_TRACE(testing::Message() << feed.name << ", executor " << int(executor));
            control::setExecutor(executor);
            kernelsRun = 0;
            cudaStream_t s;
            ASSERT_EQ(cudaStreamCreate(&s), cudaSuccess);
            std::atomic<bool> destroyed{false}, giveUp{false};
            std::atomic<long> issued{0};
            long accepted = 0;
            std::thread feeder([&] {
                cublasSetKernelStream(s);
                // Stops only once the destroy has returned.
                while (!destroyed && !giveUp) {
                    if (feed.issue(s)) ++accepted;
                    ++issued;
                }
                cublasSetKernelStream(nullptr);
            });
            while (issued < 50) std::this_thread::yield();
            long runAtReturn = -1;
            auto destroy = std::async(std::launch::async, [&] {
                const cudaError_t e = cudaStreamDestroy(s);
                runAtReturn = kernelsRun;
                destroyed = true;
                return e;
            });
            if (destroy.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
                giveUp = true;
                ADD_FAILURE() << "cudaStreamDestroy still waits after 120 s while the stream is fed";
            }
            EXPECT_EQ(destroy.get(), cudaSuccess);
            feeder.join();
            // Immediate work (the eager executor) runs on the issuing thread, outside the stream.
            if (feed.countsRuns && executor != control::Executor::Eager) {
                EXPECT_EQ(runAtReturn, accepted) << "work accepted by the stream but not done when the destroy returned";
                EXPECT_EQ(kernelsRun, accepted) << "work ran after the destroy returned";
            }
            EXPECT_EQ(cudaThreadSynchronize(), cudaSuccess);
            EXPECT_EQ(cudaGetLastError(), cudaSuccess);
        }
    cublasShutdown();
}

// Work that runs at once on the issuing thread as work of the stream (every operation under
// the eager executor) and passed the stream's check before the destroy began is work
// issued before the destroy: the destroy returns only once it is done. The work holds until
// the destroy waits for it (the wait hook tells) or has returned.
TEST_F(StreamDestroyTest, ADestroyWaitsForWorkRunningAtOnceOnAnotherThread) {
    const Feed issues[] = {
        {"stream task",
         [](cudaStream_t s) {
             gpusim::submit(s, [] { held->run(); });
             return cudaGetLastError() == cudaSuccess;
         },
         false},
        {"kernel", [](cudaStream_t s) { return launch<&holdKernel>(dim3(1), dim3(1), s, 0) == cudaSuccess; }, false},
    };
    control::setExecutor(control::Executor::Eager);
    for (const Feed& issue : issues) {
        SCOPED_TRACE(issue.name);
        HeldWork work;
        held = &work;
        control::setWaitHook([&](control::WaitPoint point, cudaStream_t) {
            if (point == control::WaitPoint::DestroyWaits) work.destroyWaits.set();
        });
        cudaStream_t s;
        ASSERT_EQ(cudaStreamCreate(&s), cudaSuccess);
        bool accepted = false;
        std::thread issuer([&] { accepted = issue.issue(s); });
        EXPECT_TRUE(work.entered.await());
        cudaError_t destroyed = cudaErrorUnknown;
        bool doneAtReturn = false;
        std::thread destroyer([&] {
            destroyed = cudaStreamDestroy(s);
            doneAtReturn = work.done;
            work.destroyReturned.set();
        });
        destroyer.join();
        issuer.join();
        EXPECT_EQ(destroyed, cudaSuccess);
        EXPECT_TRUE(accepted);
        EXPECT_TRUE(work.ordered) << "the destroy neither waited nor returned";
        EXPECT_TRUE(doneAtReturn) << "the destroy returned while work of the stream still ran";
        control::setWaitHook(nullptr);
        held = nullptr;
    }
}

}  // namespace
