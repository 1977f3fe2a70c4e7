// A short product may run at once on the calling thread, but only when nothing issued
// before it is still queued or running: one that reads the output of a long product
// queued just before it sees that output.
#include "cublas_test_support.h"

namespace cublastest {
namespace {

namespace host = gpusim::hostblas;

TEST_F(CublasTest, ShortProductWaitsForTheWorkIssuedBeforeIt) {
    gpusim::control::setExecutor(gpusim::control::Executor::Concurrent);
    const int n = 600, s = 24;
    // C := A B (long), then D := C(0:s, 0:s) E (short), each on the default stream
    Operands<double> ops({randomVector<double>(std::size_t(n) * n, 1), randomVector<double>(std::size_t(n) * n, 2),
                          std::vector<double>(std::size_t(n) * n, 0.0), randomVector<double>(std::size_t(s) * s, 3),
                          std::vector<double>(std::size_t(s) * s, 0.0)});
    cublasDgemm('N', 'N', n, n, n, 1, ops.d(0), n, ops.d(1), n, 0, ops.d(2), n);
    cublasDgemm('N', 'N', s, s, s, 1, ops.d(2), n, ops.d(3), s, 0, ops.d(4), s);
    ASSERT_EQ(cudaThreadSynchronize(), cudaSuccess);
    host::gemm('N', 'N', n, n, n, 1.0, ops.h(0), n, ops.h(1), n, 0.0, ops.h(2), n);
    host::gemm('N', 'N', s, s, s, 1.0, ops.h(2), n, ops.h(3), s, 0.0, ops.h(4), s);
    ops.expectMatchesHost(n);
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

}  // namespace
}  // namespace cublastest
