// The device BLAS's blocked triangular solve against the host BLAS called directly on
// padded copies: every side, uplo, transposition and diagonal letter, for the four element
// types, with triangles at and around the order of the blocks solved whole, halved into
// blocks of even and uneven orders, and right-hand sides too few and enough to be cut
// over the device's four threads. The same call made twice gives the same bits.
#include "cublas_test_support.h"
#include "cublas_triangular_blocks.h"

#include <algorithm>
#include <string>

namespace cublastest {
namespace {

namespace host = gpusim::hostblas;
using gpusim::cublas::kSolveBlock;

// The triangle's order and the number of right-hand sides (columns of B for side 'L',
// rows for 'R').
struct SolveShape {
    int order, free;
};
const SolveShape kShapes[] = {
    {kSolveBlock, 300},      {kSolveBlock + 1, 127},       {2 * kSolveBlock + 1, 128},     {4 * kSolveBlock, 129},
    {192, 256},              {512, 40},                    {513, 24},                      {40, 1027},
};

TYPED_TEST_SUITE(TypedCublasTest, ElementTypes);

TYPED_TEST(TypedCublasTest, BlockedSolveMatchesHostAndRepeats) {
    using T = TypeParam;
    const T alpha = scalarValue<T>(1.5, -0.5);
    gpusim::control::setDeviceThreads(4);
    for (const SolveShape& shape : kShapes)
        for (char side : std::string("LR"))
            for (char uplo : std::string("UL"))
                for (char trans : std::string("NTC"))
                    for (char diag : std::string("NU")) {
                        SCOPED_TRACE(testing::Message() << "order " << shape.order << " free " << shape.free << " side "
                                                        << side << " uplo " << uplo << " trans " << trans << " diag "
                                                        << diag);
                        const int m = side == 'L' ? shape.order : shape.free;
                        const int n = side == 'L' ? shape.free : shape.order;
                        const int lda = shape.order + 2, ldb = m + 3;
                        std::vector<T> a = triangularMatrix<T>(shape.order, lda, 30);
                        std::vector<T> b = randomVector<T>(static_cast<std::size_t>(ldb) * n, 31);
                        Operands<T> ops({a, b, b});
                        Blas<T>::trsm(side, uplo, trans, diag, m, n, alpha, ops.d(0), lda, ops.d(1), ldb);
                        Blas<T>::trsm(side, uplo, trans, diag, m, n, alpha, ops.d(0), lda, ops.d(2), ldb);
                        EXPECT_EQ(ops.download(1), ops.download(2)) << "a repeated solve differs";
                        withRoom<T>({{a.data(), a.size()}, {b.data(), b.size()}}, [&](T* const* p) {
                            host::trsm(side, uplo, hostLetter<T>(trans), diag, m, n, alpha, p[0], lda, p[1], ldb);
                        });
                        std::copy(b.begin(), b.end(), ops.h(1));
                        std::copy(b.begin(), b.end(), ops.h(2));
                        ops.expectMatchesHost(4 * shape.order);
                    }
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

}  // namespace
}  // namespace cublastest
