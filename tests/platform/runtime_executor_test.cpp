// The deferred executor: work on a real stream waits until something forces it, in
// issue order; the legacy default stream orders itself with every stream.
#include "runtime_launch_helpers.h"

#include "internal.h"

#include <cstdlib>
#include <string>

namespace {

using gpusim::Thread;
using testkit::DeviceArray;
using testkit::launch;
namespace control = gpusim::control;

// thread i sets a(i) = a(i) * 2 + 1: the result tells the order of two launches apart
void twiceAndOne(const Thread& t, int* a, int n) {
    // Flattens block and thread into one index: block 1 of 4-thread blocks, thread 2, gives 1 * 4
    // + 2 = 6.
    int i = static_cast<int>(t.blockIdx.x * t.blockDim.x + t.threadIdx.x);
    // The grid may hold more threads than a has elements; those beyond n write nothing.
    if (i < n) a[i] = a[i] * 2 + 1;
}

class ExecutorTest : public testkit::TwoStreamTest<control::Executor::Deferred> {
protected:
    // launch finds the kernel by its host key, so it has to stay registered for as long as a test
    // may launch it.
    testkit::KernelUnit unit{"executor_tests", {gpusim::kernel<&twiceAndOne>("twiceAndOne")}};
};

TEST_F(ExecutorTest, StreamWorkWaitsForItsStream) {
    DeviceArray<int> d(4);
    std::vector<int> in{1, 2, 3, 4};
    // The copy is only queued, so in must stay alive and unchanged until s1 is waited for.
    ASSERT_EQ(cudaMemcpyAsync(d.get(), in.data(), 16, cudaMemcpyHostToDevice, s1), cudaSuccess);
    ASSERT_EQ(launch<&twiceAndOne>(dim3(1), dim3(4), s1, d.get(), 4), cudaSuccess);
    // No step produces -1, so an element still holding it shows that the copy back has not run.
    std::vector<int> out(4, -1);
    ASSERT_EQ(cudaMemcpyAsync(out.data(), d.get(), 16, cudaMemcpyDeviceToHost, s1), cudaSuccess);
    EXPECT_EQ(control::queuedOperations(), 3u);
    EXPECT_EQ(cudaStreamQuery(s1), cudaErrorNotReady);
    EXPECT_EQ(cudaGetLastError(), cudaSuccess);  // "not ready" is an answer, not a failure
    EXPECT_EQ(cudaStreamQuery(s2), cudaSuccess);
    EXPECT_EQ(out, std::vector<int>(4, -1));     // a missing wait shows as a wrong result
    // waiting on another stream does not run s1's work
    ASSERT_EQ(cudaStreamSynchronize(s2), cudaSuccess);
    EXPECT_EQ(out, std::vector<int>(4, -1));
    ASSERT_EQ(cudaStreamSynchronize(s1), cudaSuccess);
    // Copy in, kernel, copy out, in that order: 1, 2, 3, 4 become 3, 5, 7, 9.
    EXPECT_EQ(out, (std::vector<int>{3, 5, 7, 9}));
    EXPECT_EQ(cudaStreamQuery(s1), cudaSuccess);
}

TEST_F(ExecutorTest, DefaultStreamWorkFinishesEveryStreamFirst) {
    DeviceArray<int> d(1);
    // s1 then the null stream: (0 * 2 + 1) * 2 + 1 = 3; the other order would give 1 first
    ASSERT_EQ(launch<&twiceAndOne>(dim3(1), dim3(1), s1, d.get(), 1), cudaSuccess);
    ASSERT_EQ(launch<&twiceAndOne>(dim3(1), dim3(1), nullptr, d.get(), 1), cudaSuccess);
    // The launch on the null stream first finished s1's kernel and then ran itself, so neither is
    // left in the queue.
    EXPECT_EQ(control::queuedOperations(), 0u);
    // a synchronous copy forces queued work too
    ASSERT_EQ(launch<&twiceAndOne>(dim3(1), dim3(1), s2, d.get(), 1), cudaSuccess);
    int h = 0;
    ASSERT_EQ(cudaMemcpy(&h, d.get(), sizeof h, cudaMemcpyDeviceToHost), cudaSuccess);
    // The kernel on s2 takes the 3 from above to 3 * 2 + 1 = 7.
    EXPECT_EQ(h, 7);
}

TEST_F(ExecutorTest, IssueOrderAcrossStreamsWhenTheDeviceIsWaitedFor) {
    DeviceArray<int> d(1);
    int one = 1, h = 0;
    ASSERT_EQ(cudaMemcpyAsync(d.get(), &one, sizeof one, cudaMemcpyHostToDevice, s2), cudaSuccess);
    // Queued on another stream than the copy before it. In issue order the value goes 1, 3, 7; if
    // this kernel ran ahead of the copy, the 1 would overwrite its result and the end would be 3.
    ASSERT_EQ(launch<&twiceAndOne>(dim3(1), dim3(1), s1, d.get(), 1), cudaSuccess);
    ASSERT_EQ(launch<&twiceAndOne>(dim3(1), dim3(1), s2, d.get(), 1), cudaSuccess);
    ASSERT_EQ(cudaThreadSynchronize(), cudaSuccess);
    ASSERT_EQ(cudaMemcpy(&h, d.get(), sizeof h, cudaMemcpyDeviceToHost), cudaSuccess);
    EXPECT_EQ(h, 7);
}

TEST_F(ExecutorTest, FreeAndStreamDestructionFinishQueuedWork) {
    int* d;
    ASSERT_EQ(cudaMalloc(reinterpret_cast<void**>(&d), sizeof(int)), cudaSuccess);
    int h = 5, out = 0;
    ASSERT_EQ(cudaMemcpyAsync(d, &h, sizeof h, cudaMemcpyHostToDevice, s1), cudaSuccess);
    ASSERT_EQ(cudaMemcpyAsync(&out, d, sizeof h, cudaMemcpyDeviceToHost, s1), cudaSuccess);
    // Both queued copies still use d, so they have to finish before its memory is given back; out
    // turning from 0 to 5 shows that they did.
    ASSERT_EQ(cudaFree(d), cudaSuccess);
    EXPECT_EQ(out, 5);

    cudaStream_t s3;
    ASSERT_EQ(cudaStreamCreate(&s3), cudaSuccess);
    int* pinned;
    ASSERT_EQ(cudaMallocHost(reinterpret_cast<void**>(&pinned), sizeof(int)), cudaSuccess);
    DeviceArray<int> e(1);
    *pinned = 11;
    ASSERT_EQ(cudaMemcpyAsync(e.get(), pinned, sizeof(int), cudaMemcpyHostToDevice, s3), cudaSuccess);
    // The copy reads pinned when it runs, not when it is issued. Destroying the stream has to run
    // it now, since a copy left for later would deliver the 0 written next.
    ASSERT_EQ(cudaStreamDestroy(s3), cudaSuccess);
    *pinned = 0;
    EXPECT_EQ(e.download()[0], 11);
    EXPECT_EQ(cudaFreeHost(pinned), cudaSuccess);
    EXPECT_TRUE(testkit::returnsAndRecords(cudaStreamDestroy(s3), cudaErrorInvalidResourceHandle));
}

TEST_F(ExecutorTest, SubmitQueuesOnRealStreamsAndRunsNullStreamWorkNow) {
    int order = 0, a = 0, b = 0;
    // The lambdas hold references to these locals, so they must have run before the test returns.
    gpusim::submit(s1, [&] { a = ++order; });
    EXPECT_EQ(a, 0);
    // Null stream work first finishes what s1 has queued: a becomes 1, then b becomes 2, both
    // before submit returns.
    gpusim::submit(nullptr, [&] { b = ++order; });
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    control::setExecutor(control::Executor::Eager);
    gpusim::submit(s1, [&] { a = ++order; });
    // Under the eager executor even work on a real stream has run when submit returns, with no
    // wait.
    EXPECT_EQ(a, 3);
}

// The controls take the executor from GPUSIM_EXECUTOR when a test program asks them to;
// a name they do not know is refused and changes nothing, and the program goes on.
TEST(ExecutorOfEnvironment, KnownNamesPickTheDefaultAndOthersAreRefused) {
    const char* inherited = std::getenv("GPUSIM_EXECUTOR");
    // Copied because setenv and unsetenv may invalidate the text getenv returned; afterwards
    // inherited only tells whether the variable was set.
    const std::string restore = inherited ? inherited : "";
    // Neighbouring rows expect different executors, so a row that left the previous default in
    // place would fail. Unset and empty both mean Concurrent.
    const struct {
        const char* name;  // nullptr: unset
        control::Executor executor;
    } known[] = {{"eager", control::Executor::Eager},
                 {nullptr, control::Executor::Concurrent},
                 {"deferred", control::Executor::Deferred},
                 {"", control::Executor::Concurrent},
                 {"eager", control::Executor::Eager},
                 {"concurrent", control::Executor::Concurrent}};
    for (const auto& k : known) {
        SCOPED_TRACE(k.name ? k.name : "(unset)");
        if (k.name)
            setenv("GPUSIM_EXECUTOR", k.name, 1);
        else
            unsetenv("GPUSIM_EXECUTOR");
        control::setExecutor(control::Executor::Deferred);
        EXPECT_TRUE(control::useExecutorOfEnvironment());
        EXPECT_EQ(control::executor(), k.executor);
        // Moves away from the default again, so that reset() has to bring back the environment's
        // choice and not merely keep the current one.
        control::setExecutor(control::Executor::Deferred);
        control::reset();
        EXPECT_EQ(control::executor(), k.executor) << "reset() does not return to it";
    }
    // Makes the default Eager while the loop sets Deferred as current, so a refused name that
    // touched either would show.
    setenv("GPUSIM_EXECUTOR", "eager", 1);
    ASSERT_TRUE(control::useExecutorOfEnvironment());
    // Names match exactly: a misspelling, another case and a space before or after are all
    // refused.
    for (const char* unknown : {"concurent", "Eager", "deferred ", " eager", "serial"}) {
        SCOPED_TRACE(unknown);
        setenv("GPUSIM_EXECUTOR", unknown, 1);
        control::setExecutor(control::Executor::Deferred);
        EXPECT_FALSE(control::useExecutorOfEnvironment());
        EXPECT_EQ(control::executor(), control::Executor::Deferred);
        control::reset();
        EXPECT_EQ(control::executor(), control::Executor::Eager) << "the default changed";
    }
    if (inherited)
        setenv("GPUSIM_EXECUTOR", restore.c_str(), 1);
    else
        unsetenv("GPUSIM_EXECUTOR");
    // Reads the restored variable again, so that reset() leaves later tests with the default the
    // program was started with.
    EXPECT_TRUE(control::useExecutorOfEnvironment());
    control::reset();
}

}  // namespace
