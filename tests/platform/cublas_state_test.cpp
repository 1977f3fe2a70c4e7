// Start-up, shut-down and the pending status of the device BLAS: calls before start-up
// record CUBLAS_STATUS_NOT_INITIALIZED, calls whose work the runtime refuses (after a
// fault of the device, in a forked child) CUBLAS_STATUS_EXECUTION_FAILED, the status is
// kept per host thread, and the test controls inject start-up results and pending
// statuses.
#include "common/ChildProcess.h"
#include "cublas_test_support.h"
#include "internal.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace cublastest {
namespace {

class CublasStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        gpusim::control::reset();
        gpusim::control::resetCublas();
        c_.upload(original_);
    }
    const std::vector<float> original_ = randomVector<float>(256, 3);
    DeviceArray<float> c_{256};
    DeviceArray<double> d_{256};
};

// One call of each family, on valid operands.
std::vector<std::pair<std::string, std::function<void()>>> oneCallPerFamily(float* c, double* d) {
    return {
        {"level 1", [=] { cublasSscal(16, 2, c, 1); }},
        {"dot", [=] { EXPECT_EQ(cublasSdot(16, c, 1, c, 1), 0.0f); }},
        {"level 2", [=] { cublasSgemv('N', 4, 4, 1, c, 4, c + 16, 1, 1, c + 32, 1); }},
        {"level 3", [=] { cublasSgemm('N', 'N', 4, 4, 4, 1, c, 4, c + 16, 4, 1, c + 32, 4); }},
        {"double level 3", [=] { cublasDtrsm('L', 'U', 'N', 'N', 4, 4, 1, d, 4, d + 16, 4); }},
    };
}

// The call's work was refused by the runtime: the device BLAS's status is the execution
// failure, as a GPU's BLAS records after a failed launch, and the runtime's error is
// `runtimeError`.
::testing::AssertionResult refusedAsExecutionFailure(cudaError_t runtimeError) {
    const cublasStatus status = cublasGetError();
    const cudaError_t last = cudaGetLastError();
    if (status == CUBLAS_STATUS_EXECUTION_FAILED && last == runtimeError) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "device BLAS status " << status << ", runtime error " << last
                                         << ", expected " << CUBLAS_STATUS_EXECUTION_FAILED << " and " << runtimeError;
}

void failDeviceWork(cudaStream_t stream) {
    gpusim::submit(stream, [] { throw std::runtime_error("device work failed"); });
}

TEST_F(CublasStateTest, CallsAfterAFaultOfTheDeviceRecordAnExecutionFailure) {
    using gpusim::control::Executor;
    for (Executor executor : {Executor::Concurrent, Executor::Deferred, Executor::Eager}) {
        SCOPED_TRACE(testing::Message() << "executor " << int(executor));
        gpusim::control::setExecutor(executor);
        ASSERT_EQ(cublasInit(), CUBLAS_STATUS_SUCCESS);
        failDeviceWork(nullptr);
        ASSERT_EQ(cudaThreadSynchronize(), cudaErrorLaunchFailure);
        for (auto& [what, call] : oneCallPerFamily(c_.get(), d_.get())) {
            SCOPED_TRACE(what);
            call();
            EXPECT_TRUE(refusedAsExecutionFailure(cudaErrorLaunchFailure));
        }
        // Nothing ran; the device's reset ends the refusals.
        ASSERT_EQ(cudaThreadExit(), cudaSuccess);
        EXPECT_EQ(c_.download(), original_);
        cublasSscal(16, 2, c_.get(), 1);
        EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
        EXPECT_NE(c_.download(), original_);
        c_.upload(original_);
        EXPECT_EQ(cublasShutdown(), CUBLAS_STATUS_SUCCESS);
    }
}

// Under the deferred executor a call on the default stream first runs the work queued on
// every stream: when that fails, the call's own work is refused too.
TEST_F(CublasStateTest, ACallRefusedForTheFailureOfWorkBeforeItRecordsAnExecutionFailure) {
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    ASSERT_EQ(cublasInit(), CUBLAS_STATUS_SUCCESS);
    cudaStream_t s;
    ASSERT_EQ(cudaStreamCreate(&s), cudaSuccess);
    failDeviceWork(s);
    ASSERT_EQ(gpusim::control::queuedOperations(), 1u);
    cublasSscal(16, 2, c_.get(), 1);
    EXPECT_TRUE(refusedAsExecutionFailure(cudaErrorLaunchFailure));
    ASSERT_EQ(cudaThreadExit(), cudaSuccess);
    EXPECT_EQ(c_.download(), original_);
    EXPECT_EQ(cudaStreamDestroy(s), cudaSuccess);
    EXPECT_EQ(cublasShutdown(), CUBLAS_STATUS_SUCCESS);
}

// A child forked after the device was in use is refused the device: every routine records
// an execution failure beside the runtime's initialisation error, and start-up, shut-down
// and the kernel stream are refused as not initialised.
TEST_F(CublasStateTest, InAForkedChildEveryCallIsRefused) {
    ASSERT_EQ(cublasInit(), CUBLAS_STATUS_SUCCESS);
    std::vector<childprocess::Step> steps;
    for (auto& [what, call] : oneCallPerFamily(c_.get(), d_.get()))
        steps.push_back({what, [call = call] {
                             call();
                             return static_cast<bool>(refusedAsExecutionFailure(cudaErrorInitializationError));
                         }});
    const auto notInitialized = [](cublasStatus status) {
        return status == CUBLAS_STATUS_NOT_INITIALIZED && cudaGetLastError() == cudaErrorInitializationError &&
               cublasGetError() == CUBLAS_STATUS_SUCCESS;
    };
    steps.push_back({"cublasSetKernelStream", [&] { return notInitialized(cublasSetKernelStream(nullptr)); }});
    steps.push_back({"cublasShutdown", [&] { return notInitialized(cublasShutdown()); }});
    steps.push_back({"cublasInit", [&] { return notInitialized(cublasInit()); }});
    childprocess::expectChildPasses(steps);

    cublasSscal(16, 2, c_.get(), 1);
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
    EXPECT_EQ(cudaThreadSynchronize(), cudaSuccess);
    EXPECT_EQ(cublasShutdown(), CUBLAS_STATUS_SUCCESS);
}

TEST_F(CublasStateTest, CallsBeforeStartUpOrAfterShutDownRecordNotInitialized) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "before start-up" : "after shut-down");
        for (auto& [what, call] : oneCallPerFamily(c_.get(), d_.get())) {
            SCOPED_TRACE(what);
            call();
            EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_NOT_INITIALIZED);
        }
        EXPECT_EQ(c_.download(), original_);
        EXPECT_EQ(cublasSetKernelStream(nullptr), CUBLAS_STATUS_NOT_INITIALIZED);
        ASSERT_EQ(cublasInit(), CUBLAS_STATUS_SUCCESS);
        ASSERT_EQ(cublasShutdown(), CUBLAS_STATUS_SUCCESS);
    }
    EXPECT_EQ(cublasShutdown(), CUBLAS_STATUS_NOT_INITIALIZED);
}

TEST_F(CublasStateTest, InjectedStartUpResultLeavesTheBlasStopped) {
    gpusim::control::setNextCublasInitResult(CUBLAS_STATUS_ALLOC_FAILED);
    EXPECT_EQ(cublasInit(), CUBLAS_STATUS_ALLOC_FAILED);
    cublasSscal(16, 2, c_.get(), 1);
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_NOT_INITIALIZED);
    // The injection holds once.
    ASSERT_EQ(cublasInit(), CUBLAS_STATUS_SUCCESS);
    cublasSscal(16, 2, c_.get(), 1);
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
    EXPECT_EQ(gpusim::control::cublasCalls("cublasInit"), 2);
}

TEST_F(CublasStateTest, PendingStatusBelongsToTheCallingThread) {
    ASSERT_EQ(cublasInit(), CUBLAS_STATUS_SUCCESS);
    cublasSgemm('N', 'N', -1, 4, 4, 1, c_.get(), 4, c_.get(), 4, 0, c_.get(), 4);
    cublasStatus seenByOther = 99;
    std::thread([&] {
        seenByOther = cublasGetError();
        gpusim::control::setPendingCublasStatus(CUBLAS_STATUS_EXECUTION_FAILED);
    }).join();
    EXPECT_EQ(seenByOther, CUBLAS_STATUS_SUCCESS);
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_INVALID_VALUE);
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);

    gpusim::control::setPendingCublasStatus(CUBLAS_STATUS_INTERNAL_ERROR);
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_INTERNAL_ERROR);
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
    cublasShutdown();
}

TEST_F(CublasStateTest, ResetStopsTheBlasAndClearsCountersAndStatus) {
    ASSERT_EQ(cublasInit(), CUBLAS_STATUS_SUCCESS);
    gpusim::control::setPendingCublasStatus(CUBLAS_STATUS_MAPPING_ERROR);
    gpusim::control::setNextCublasInitResult(CUBLAS_STATUS_NOT_INITIALIZED);
    gpusim::control::resetCublas();
    EXPECT_TRUE(gpusim::control::cublasCalls().empty());
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
    cublasSscal(16, 2, c_.get(), 1);
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_NOT_INITIALIZED);
    EXPECT_EQ(cublasInit(), CUBLAS_STATUS_SUCCESS);
    cublasShutdown();
}

}  // namespace
}  // namespace cublastest
