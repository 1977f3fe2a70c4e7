// Device pointer checks of the device BLAS: every operand must lie inside one live device
// allocation over the exact extent the call touches, formed in 64 bits; otherwise
// CUBLAS_STATUS_MAPPING_ERROR is recorded and nothing runs.
#include "cublas_test_support.h"

#include <functional>
#include <string>

namespace cublastest {
namespace {

class CublasPointerTest : public CublasTest {};

TEST_F(CublasPointerTest, OperandsOutsideDeviceMemoryAreRefused) {
    const int n = 8;
    DeviceArray<float> a(randomVector<float>(n * n, 4)), c(randomVector<float>(n * n, 5));
    void* freed = nullptr;
    ASSERT_EQ(cudaMalloc(&freed, n * n * sizeof(float)), cudaSuccess);
    ASSERT_EQ(cudaFree(freed), cudaSuccess);
    float* dangling = static_cast<float*>(freed);
    std::vector<float> host = randomVector<float>(n * n, 6);
    const std::vector<float> cBefore = c.download(), hostBefore = host;
    const std::vector<std::pair<std::string, float*>> bad = {
        {"host memory", host.data()}, {"null", nullptr}, {"freed", dangling}};
    for (const auto& [what, p] : bad) {
        SCOPED_TRACE(what);
        cublasSgemm('N', 'N', n, n, n, 1, p, n, a.get(), n, 0, c.get(), n);  // as A
        EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_MAPPING_ERROR);
        cublasSgemm('N', 'N', n, n, n, 1, a.get(), n, a.get(), n, 0, p, n);  // as C
        EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_MAPPING_ERROR);
        cublasSaxpy(n, 1, a.get(), 1, p, 1);
        EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_MAPPING_ERROR);
        EXPECT_EQ(cublasSdot(n, p, 1, a.get(), 1), 0.0f);
        EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_MAPPING_ERROR);
    }
    EXPECT_EQ(c.download(), cBefore);
    EXPECT_EQ(host, hostBefore);
}

// Each call's extent is exactly what it touches: an allocation that ends at its last
// element is accepted, one element shorter is refused.
TEST_F(CublasPointerTest, ExtentIsExactlyWhatTheCallTouches) {
    struct Shape {
        std::string what;
        std::size_t elements;                // elements the call touches in the operand
        std::function<void(float* p)> call;  // the operand under test is p
    };
    DeviceArray<float> big(randomVector<float>(4096, 7));
    float* g = big.get();
    const int m = 5, n = 7, ld = 9, k = 2;
    const std::vector<Shape> shapes = {
        {"gemm C", std::size_t(n - 1) * ld + m,
         [=](float* p) { cublasSgemm('N', 'N', m, n, 3, 1, g, ld, g, ld, 1, p, ld); }},
        {"gemm A transposed", std::size_t(m - 1) * ld + 3,
         [=](float* p) { cublasSgemm('T', 'N', m, n, 3, 1, p, ld, g, ld, 1, g + 1000, ld); }},
        {"gemv y, negative increment", std::size_t(m - 1) * 3 + 1,
         [=](float* p) { cublasSgemv('N', m, n, 1, g, ld, g + 500, 1, 1, p, -3); }},
        {"gemv x transposed", std::size_t(m - 1) * 2 + 1,
         [=](float* p) { cublasSgemv('T', m, n, 1, g, ld, p, 2, 1, g + 500, 1); }},
        {"trsm A upper", std::size_t(m - 1) * ld + m,
         [=](float* p) { cublasStrsm('L', 'U', 'N', 'U', m, n, 1, p, ld, g + 1000, ld); }},
        {"syrk C lower", std::size_t(n - 1) * ld + n,
         [=](float* p) { cublasSsyrk('L', 'N', n, 3, 1, g, ld, 1, p, ld); }},
        {"tbsv band", std::size_t(n - 1) * ld + k + 1,
         [=](float* p) { cublasStbsv('U', 'N', 'U', n, k, p, ld, g + 1000, 1); }},
        {"swap x", std::size_t(n - 1) * 4 + 1, [=](float* p) { cublasSswap(n, p, -4, g + 1000, 1); }},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.what);
        DeviceArray<float> exact(randomVector<float>(s.elements, 8));
        s.call(exact.get());
        EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
        DeviceArray<float> shorter(randomVector<float>(s.elements - 1, 9));
        const std::vector<float> before = shorter.download();
        s.call(shorter.get());
        EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_MAPPING_ERROR);
        EXPECT_EQ(shorter.download(), before);
    }
}

// (n - 1) * lda = 2^32 wraps to 0 in 32 bits; in 64 bits the extent is far past the
// allocation.
TEST_F(CublasPointerTest, ExtentIsFormedIn64Bits) {
    const int n = 5, lda = 1 << 30;
    DeviceArray<float> a(randomVector<float>(64, 10)), x(randomVector<float>(64, 11));
    const std::vector<float> before = x.download();
    cublasStrmv('L', 'N', 'N', n, a.get(), lda, x.get(), 1);
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_MAPPING_ERROR);
    cublasSgemv('N', n, n, 1, a.get(), lda, x.get(), 1, 0, x.get() + 8, 1);
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_MAPPING_ERROR);
    cublasSaxpy(n, 1, a.get(), lda, x.get(), 1);
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_MAPPING_ERROR);
    EXPECT_EQ(x.download(), before);
}

}  // namespace
}  // namespace cublastest
