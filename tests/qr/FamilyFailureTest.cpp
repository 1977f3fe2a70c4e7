// Failures on the way out and on the way in: a failed copy back of a host form's arrays
// after a successful computation is the call's failure (status 10 with the CUDA code, 5
// for an allocation code), never a success; ormlq takes an error left pending by
// earlier GPU work before it reads C.
#include "qr/LeastSquaresTestSupport.h"
#include "runtime/LibraryState.h"

#include <gtest/gtest.h>

namespace qrtest {
namespace {

// Fails the first copy after the device frame has finished: the host form's copy back.
class FailedCopyBack {
public:
    explicit FailedCopyBack(cudaError_t error) {
        vexa::setDeviceExitHook([error] { gpusim::control::failNextCopy(error); });
    }
    ~FailedCopyBack() { vexa::clearApiHooks(); }
    FailedCopyBack(const FailedCopyBack&) = delete;
    FailedCopyBack& operator=(const FailedCopyBack&) = delete;
};

template <class T>
class FamilyFailureTest : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(FamilyFailureTest, ElementTypes);

TYPED_TEST(FamilyFailureTest, FailedCopyBackIsReported) {
    using T = TypeParam;
    const struct {
        cudaError_t error;
        vexaStatus status;
        int info;
    } cases[] = {
        {cudaErrorLaunchFailure, vexaRuntimeError, int(cudaErrorLaunchFailure)},
        {cudaErrorMemoryAllocation, vexaInsufficientMemory, 0},
    };
    for (const auto& c : cases) {
        Matrix<T> a(12, 5), b(12, 2);
        std::vector<T> tau(5);
        {
            FailedCopyBack failing(c.error);
            EXPECT_EQ(callGels(false, 'N', 12, 5, 2, a.data(), a.ld, b.data(), b.ld), c.status);
            if (c.info != 0) {
                EXPECT_EQ(vexaGetErrorInfo(), c.info);
            }
            for (Family f : kFamilies) {
                EXPECT_EQ(callFactor(f, false, 12, 5, a.data(), a.ld, tau.data()), c.status) << familyName(f);
                EXPECT_EQ(callApply(f, false, 'L', 'N', 12, 2, 5, a.data(), a.ld, tau.data(), b.data(), b.ld), c.status)
                    << familyName(f);
            }
        }
        // The next call succeeds.
        EXPECT_EQ(callGels(false, 'N', 12, 5, 2, a.data(), a.ld, b.data(), b.ld), vexaNoError);
    }
}

TYPED_TEST(FamilyFailureTest, OrmlqTakesAPendingErrorBeforeReadingC) {
    using T = TypeParam;
    Matrix<T> a(1, 1);
    std::vector<T> tau;
    reflectorsOf(Family::LQ, 3, 8, 3, a, tau);
    const Matrix<T> c(8, 4);
    DeviceMatrix<T> dA(a), dC(c);
    basictest::DeviceArray<T> dTau(tau);
    gpusim::control::setPendingError(cudaErrorLaunchFailure);
    EXPECT_EQ(callApply(Family::LQ, true, 'L', 'N', 8, 4, 3, dA.data(), dA.ld(), dTau.get(), dC.data(), dC.ld()),
              vexaRuntimeError);
    EXPECT_EQ(vexaGetErrorInfo(), int(cudaErrorLaunchFailure));
    EXPECT_EQ(dC.download(8, 4).values, c.values);
}

}  // namespace
}  // namespace qrtest
