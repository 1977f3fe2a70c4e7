// The device BLAS queues its work on the calling thread's kernel stream: under the
// deferred executor work on a stream waits until something forces it, in issue order;
// dot products wait for it; work on the default stream first finishes every stream; a
// kernel stream destroyed is refused by every routine, whatever the size of its work.
#include "cublas_test_support.h"

#include <thread>

namespace cublastest {
namespace {

namespace host = gpusim::hostblas;

class CublasStreamTest : public CublasTest {
protected:
    void SetUp() override {
        CublasTest::SetUp();
        gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
        ASSERT_EQ(cudaStreamCreate(&stream_), cudaSuccess);
    }
    void TearDown() override {
        cublasSetKernelStream(nullptr);
        cudaStreamDestroy(stream_);
        CublasTest::TearDown();
    }
    cudaStream_t stream_ = nullptr;
};

TEST_F(CublasStreamTest, WorkOnTheKernelStreamRunsInIssueOrderWhenForced) {
    const int n = 48;
    std::vector<double> a = randomVector<double>(n * n, 1), b = randomVector<double>(n * n, 2),
                        c = randomVector<double>(n * n, 3);
    Operands<double> ops({a, b, c});
    ASSERT_EQ(cublasSetKernelStream(stream_), CUBLAS_STATUS_SUCCESS);
    // C := A B + C, then C := C A - 2 C, then C := 0.5 C; each step reads the one before.
    cublasDgemm('N', 'N', n, n, n, 1, ops.d(0), n, ops.d(1), n, 1, ops.d(2), n);
    cublasDgemm('N', 'N', n, n, n, 1, ops.d(2), n, ops.d(0), n, -2, ops.d(1), n);
    cublasDscal(n * n, 0.5, ops.d(1), 1);
    EXPECT_EQ(gpusim::control::queuedOperations(), 3u);
    ASSERT_EQ(cudaStreamSynchronize(stream_), cudaSuccess);
    EXPECT_EQ(gpusim::control::queuedOperations(), 0u);

    host::gemm('N', 'N', n, n, n, 1.0, ops.h(0), n, ops.h(1), n, 1.0, ops.h(2), n);
    host::gemm('N', 'N', n, n, n, 1.0, ops.h(2), n, ops.h(0), n, -2.0, ops.h(1), n);
    host::scal(n * n, 0.5, ops.h(1), 1);
    ops.expectMatchesHost(n);
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

TEST_F(CublasStreamTest, DotWaitsForTheWorkQueuedBeforeIt) {
    const int n = 100;
    Operands<cdouble> ops({randomVector<cdouble>(n, 4), randomVector<cdouble>(n, 5)});
    ASSERT_EQ(cublasSetKernelStream(stream_), CUBLAS_STATUS_SUCCESS);
    const cdouble alpha(0.5, -2);
    cublasZaxpy(n, api(alpha), api(ops.d(0)), 1, api(ops.d(1)), 1);
    const cdouble dot = fromApi(cublasZdotc(n, api(ops.d(0)), 1, api(ops.d(1)), 1));
    EXPECT_EQ(gpusim::control::queuedOperations(), 0u);

    host::axpy(n, alpha, ops.h(0), 1, ops.h(1), 1);
    const cdouble expected = host::dot(true, n, ops.h(0), 1, ops.h(1), 1);
    EXPECT_LE(scaledDifference<cdouble>({dot}, {expected}, n), 4.0);
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

TEST_F(CublasStreamTest, DefaultStreamWorkFirstFinishesTheKernelStream) {
    const int n = 64;
    Operands<float> ops({randomVector<float>(n, 6), randomVector<float>(n, 7)});
    ASSERT_EQ(cublasSetKernelStream(stream_), CUBLAS_STATUS_SUCCESS);
    cublasSaxpy(n, 3, ops.d(0), 1, ops.d(1), 1);  // queued on the stream
    ASSERT_EQ(cublasSetKernelStream(nullptr), CUBLAS_STATUS_SUCCESS);
    cublasSscal(n, -0.5f, ops.d(1), 1);  // default stream: runs after the axpy
    EXPECT_EQ(gpusim::control::queuedOperations(), 0u);

    host::axpy(n, 3.0f, ops.h(0), 1, ops.h(1), 1);
    host::scal(n, -0.5f, ops.h(1), 1);
    ops.expectMatchesHost(2);
}

TEST_F(CublasStreamTest, KernelStreamBelongsToTheCallingThread) {
    const int n = 32;
    DeviceArray<float> x(randomVector<float>(n, 8));
    ASSERT_EQ(cublasSetKernelStream(stream_), CUBLAS_STATUS_SUCCESS);
    std::size_t queuedByOtherThread = 99;
    std::thread([&] {
        cublasSscal(n, 2, x.get(), 1);  // this thread's kernel stream is the default one
        queuedByOtherThread = gpusim::control::queuedOperations();
    }).join();
    EXPECT_EQ(queuedByOtherThread, 0u);
    cublasSscal(n, 2, x.get(), 1);
    EXPECT_EQ(gpusim::control::queuedOperations(), 1u);
    ASSERT_EQ(cudaStreamSynchronize(stream_), cudaSuccess);
}

// A call whose kernel stream has been destroyed records an invalid resource handle and
// leaves its output alone, under every executor, for work short enough to run on the
// calling thread and for work long enough to be queued, at each level of the BLAS.
TEST_F(CublasTest, DestroyedKernelStreamIsRefusedWhateverTheWork) {
    struct Routine {
        const char* name;
        void (*call)(int n, const Operands<float>& ops);  // writes ops.d(2)
    };
    const Routine routines[] = {
        {"sgemm", [](int n, const Operands<float>& ops) {
             cublasSgemm('N', 'N', n, n, n, 1, ops.d(0), n, ops.d(1), n, 0, ops.d(2), n);
         }},
        {"ssyrk", [](int n, const Operands<float>& ops) { cublasSsyrk('L', 'N', n, n, 1, ops.d(0), n, 1, ops.d(2), n); }},
        {"sgemv", [](int n, const Operands<float>& ops) {
             cublasSgemv('N', n, n, 1, ops.d(0), n, ops.d(1), 1, 0, ops.d(2), 1);
         }},
        {"saxpy", [](int n, const Operands<float>& ops) { cublasSaxpy(n * n, 2, ops.d(0), 1, ops.d(2), 1); }},
    };
    using gpusim::control::Executor;
    for (Executor executor : {Executor::Eager, Executor::Deferred, Executor::Concurrent})
        for (int n : {8, 400})  // a product of order 8 is short work, one of order 400 is not
            for (const Routine& routine : routines) {
                SCOPED_TRACE(testing::Message() << routine.name << " n " << n << " executor " << int(executor));
                gpusim::control::setExecutor(executor);
                const std::size_t size = std::size_t(n) * n;
                Operands<float> ops({randomVector<float>(size, 1), randomVector<float>(size, 2),
                                     randomVector<float>(size, 3)});
                cudaStream_t stream = nullptr;
                ASSERT_EQ(cudaStreamCreate(&stream), cudaSuccess);
                ASSERT_EQ(cublasSetKernelStream(stream), CUBLAS_STATUS_SUCCESS);
                ASSERT_EQ(cudaStreamDestroy(stream), cudaSuccess);
                routine.call(n, ops);
                EXPECT_EQ(cudaGetLastError(), cudaErrorInvalidResourceHandle);
                ASSERT_EQ(cublasSetKernelStream(nullptr), CUBLAS_STATUS_SUCCESS);
                ASSERT_EQ(cudaThreadSynchronize(), cudaSuccess);
                ops.expectMatchesHost(1);  // nothing written
            }
}

}  // namespace
}  // namespace cublastest
