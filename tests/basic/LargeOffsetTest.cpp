// Element offsets beyond 2^31 elements: a matrix whose third column starts past 2^31
// elements (the device memory is reserved, only the touched pages are used).
#include "BasicTestSupport.h"

#include "basic/LACPY.h"
#include "basic/LASCL.h"
#include "basic/LASWP.h"

#include <gtest/gtest.h>

namespace basictest {
namespace {

using LargeOffsetTest = PlatformTest;

TEST_F(LargeOffsetTest, ColumnsPast2To31ElementsAreReached) {
    const std::size_t lda = (std::size_t(1) << 30) + 16;  // column 2 starts at 2^31 + 32
    const int n = 3, m = 2;
    gpusim::control::setMemoryBudget(0, std::size_t(16) << 30);
    void* p = nullptr;
    ASSERT_EQ(cudaMalloc(&p, (lda * n) * sizeof(float)), cudaSuccess);
    float* a = static_cast<float*>(p);
    // A(i, j) = 10 j + i in the first two rows of each column
    auto put = [&](int i, int j, float v) {
        ASSERT_EQ(cudaMemcpy(a + i + j * lda, &v, sizeof v, cudaMemcpyHostToDevice), cudaSuccess);
    };
    auto get = [&](int i, int j) {
        float v = 0;
        EXPECT_EQ(cudaMemcpy(&v, a + i + j * lda, sizeof v, cudaMemcpyDeviceToHost), cudaSuccess);
        return v;
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) put(i, j, float(10 * j + i));

    const int ipiv[] = {2};
    laswp<float>(n, a, int(lda), 1, 1, ipiv, 1);                    // swap rows 0 and 1
    lascl<float>('G', 0, 0, 1.0f, 2.0f, m, n, a, int(lda));          // double everything
    lacpy<float>('U', 1, n, a + 1, int(lda), a, int(lda));           // row 0 = row 1 on and above the diagonal
    ASSERT_EQ(closingCheck().status, vexaNoError);
    for (int j = 0; j < n; ++j) {
        EXPECT_EQ(get(0, j), float(2 * (10 * j))) << j;  // row 1 after the swap was the old row 0
        EXPECT_EQ(get(1, j), float(2 * (10 * j))) << j;
    }
    cudaFree(p);
}

}  // namespace
}  // namespace basictest
