// Double precision on the device BLAS needs compute capability 1.3: below it every D and
// Z routine records CUBLAS_STATUS_ARCH_MISMATCH and does no work, while S and C routines
// run.
#include "cublas_test_support.h"

namespace cublastest {
namespace {

void useDeviceOfCapability(int major, int minor) {
    cudaDeviceProp prop = gpusim::control::defaultDeviceProperties();
    prop.major = major;
    prop.minor = minor;
    gpusim::control::setDeviceProperties(0, prop);
}

template <class T>
class CublasArchTest : public ::testing::Test {
protected:
    void SetUp() override {
        gpusim::control::reset();
        gpusim::control::resetCublas();
    }
    void TearDown() override { cublasShutdown(); }

    // One routine of each level on T; returns whether any operand changed.
    bool runOneOfEachLevel() {
        DeviceArray<T> a(randomVector<T>(64, 1)), b(randomVector<T>(64, 2)), c(randomVector<T>(64, 3));
        const auto before = c.download();
        const T one = T(1);
        Blas<T>::axpy(8, one, a.get(), 1, c.get(), 1);
        Blas<T>::gemv('N', 4, 4, one, a.get(), 4, b.get(), 1, one, c.get() + 16, 1);
        Blas<T>::gemm('N', 'N', 4, 4, 4, one, a.get(), 4, b.get(), 4, one, c.get() + 32, 4);
        const T dot = fromApi(Blas<T>::dotc(8, a.get(), 1, b.get(), 1));
        return c.download() != before || dot != T(0);
    }
};
TYPED_TEST_SUITE(CublasArchTest, ElementTypes);

TYPED_TEST(CublasArchTest, DoublePrecisionNeedsCapability13) {
    using T = TypeParam;
    useDeviceOfCapability(1, 2);
    ASSERT_EQ(cublasInit(), CUBLAS_STATUS_SUCCESS);
    if (std::is_same_v<Real<T>, double>) {
        EXPECT_FALSE(this->runOneOfEachLevel());
        EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_ARCH_MISMATCH);
    } else {
        EXPECT_TRUE(this->runOneOfEachLevel());
        EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
    }
}

TYPED_TEST(CublasArchTest, Capability13RunsEveryPrecision) {
    useDeviceOfCapability(1, 3);
    ASSERT_EQ(cublasInit(), CUBLAS_STATUS_SUCCESS);
    EXPECT_TRUE(this->runOneOfEachLevel());
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

}  // namespace
}  // namespace cublastest
