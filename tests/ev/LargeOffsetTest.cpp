// gehrd and orghr on a matrix whose columns lie more than 2^31 elements apart: the
// offset of A(ilo + 1, ilo + 1) and every column address are formed in 64 bits (the
// device memory is reserved, only the touched pages are used).
#include "ev/EvTestSupport.h"
#include "ev/Gehrd.h"
#include "ev/Orghr.h"
#include "qr/QrTestSupport.h"

#include <gtest/gtest.h>

namespace evtest {
namespace {

using LargeOffsetTest = vexatest::StartedLibrary;

TEST_F(LargeOffsetTest, HessenbergReductionAndFactorPast2To31Elements) {
    const std::size_t lda = (std::size_t(1) << 30) + 16;  // ilo * lda > 2^31 for ilo = 2
    const int n = 4, ilo = 2, ihi = 4;
    gpusim::control::setMemoryBudget(0, std::size_t(20) << 30);
    void* p = nullptr;
    ASSERT_EQ(cudaMalloc(&p, lda * n * sizeof(float)), cudaSuccess);
    basictest::DeviceArray<float> tau(n - 1);
    float* a = static_cast<float*>(p);
    // a compact copy with column 1 upper triangular, as balancing leaves it
    Matrix<float> want(n, n, n, 17);
    for (int i = 1; i < n; ++i) want(i, 0) = 0;
    for (int j = 0; j < n; ++j)
        ASSERT_EQ(cudaMemcpy(a + j * lda, &want(0, j), n * sizeof(float), cudaMemcpyHostToDevice), cudaSuccess);

    std::vector<float> wantTau(n - 1, 0.0f);
    lapackGehrd(n, ilo, ihi, want.data(), n, wantTau.data());
    lapackOrghr(n, ilo, ihi, want.data(), n, wantTau.data());

    EXPECT_EQ(statusOf([&] {
                  vexa::gehrd<float>(n, ilo, ihi, a, int(lda), tau.get());
                  vexa::orghr<float>(n, ilo, ihi, a, int(lda), tau.get());
                  vexa::syncAndCheck();
              }).status,
              vexaNoError);
    Matrix<float> got(n, n, n);
    for (int j = 0; j < n; ++j)
        ASSERT_EQ(cudaMemcpy(&got(0, j), a + j * lda, n * sizeof(float), cudaMemcpyDeviceToHost), cudaSuccess);
    EXPECT_LT(qrtest::agreement(got, want, n, n, n), 30.0);
    cudaFree(p);
}

}  // namespace
}  // namespace evtest
