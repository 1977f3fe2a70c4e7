// Start-up, shut-down and the pending status of the device BLAS: calls before start-up
// record CUBLAS_STATUS_NOT_INITIALIZED, the status is kept per host thread, and the test
// controls inject start-up results and pending statuses.
#include "cublas_test_support.h"

#include <functional>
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
