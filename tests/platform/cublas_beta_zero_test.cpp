// With beta = 0 the output is written, never read: NaN or infinity in C or y must not
// reach the result, and for the rank updates the triangle not selected stays as it was.
#include "cublas_test_support.h"

#include <string>

namespace cublastest {
namespace {

namespace host = gpusim::hostblas;

// Each BLAS call here runs twice with a zero beta, once on the device over an output full of NaN
// and once on the host over an output full of zeros. A single helper prepares both sets of
// operands, makes the two calls and compares the results, so a NaN that leaks through the device
// call shows up as a mismatch. The typed test feeds it matrix products, matrix-vector products and
// rank updates as pairs of lambdas, each with a predicate that tells which output elements lie
// outside the call's reach. Those elements must still be NaN afterwards.
TYPED_TEST_SUITE(TypedCublasTest, ElementTypes);

// Runs `device` on operands whose output (operand `out`) is all NaN and `hostCall` on the
// same inputs with a zero output; the two must agree. `keep` marks output elements that
// the call must leave alone (still NaN afterwards).
template <class T, class Device, class Host, class Keep>
void expectNanNeverRead(std::vector<std::vector<T>> inputs, std::size_t out, Device device, Host hostCall, Keep keep,
                        int scale) {
    // The copy is taken before the NaN fill, so both sides share identical inputs and differ only
    // in the output operand.
    std::vector<std::vector<T>> hostOperands = inputs;
    // Starting from zeros keeps the reference finite even if the host routine were to multiply its
    // output by beta.
    std::fill(hostOperands[out].begin(), hostOperands[out].end(), T(0));
    std::fill(inputs[out].begin(), inputs[out].end(), nan<T>());
    // The device operands are built after the fill, so that the NaN is in the output when the call
    // starts.
    Operands<T> ops(inputs);
    std::vector<T*> d, h;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        d.push_back(ops.d(i));
        h.push_back(hostOperands[i].data());
    }
    device(d);
    hostCall(h);
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
    std::vector<T> result = ops.download(out);
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (keep(i)) {
            // std::abs gives one real number for real and complex elements alike, so a single
            // isnan test serves every type.
            EXPECT_TRUE(std::isnan(std::abs(result[i]))) << "element " << i << " was written";
            // The host's value replaces the checked NaN, which would otherwise spoil the
            // comparison of the whole array below.
            result[i] = hostOperands[out][i];
        }
    }
    EXPECT_LE(scaledDifference(result, hostOperands[out], scale), 4.0);
}

TYPED_TEST(TypedCublasTest, BetaZeroNeverReadsTheOutput) {
    using T = TypeParam;
    // ld exceeds m by 2, so each column ends in padding that the calls must not write: index 27 is
    // row 12 of column 1, inside the block, while index 28 is row 13, outside it.
    const int m = 13, n = 9, k = 6, ld = 15;
    const T alpha = T(Real<T>(0.5)), zero = T(0);
    // Returns false for every index: no element is kept, so the whole output must match the host.
    const auto all = [](std::size_t) { return false; };
    // Elements of an ld x 16 array outside its leading m x n block.
    const auto outsideBlock = [&](std::size_t idx) { return idx % ld >= std::size_t(m) || idx / ld >= std::size_t(n); };
    auto input = [&](unsigned seed) { return randomVector<T>(ld * 16, seed); };
    {
        SCOPED_TRACE("gemm");
        expectNanNeverRead<T>(
            {input(1), input(2), input(3)}, 2,
            [&](auto d) { Blas<T>::gemm('N', 'T', m, n, k, alpha, d[0], ld, d[1], ld, zero, d[2], ld); },
            [&](auto h) { host::gemm('N', 'T', m, n, k, alpha, h[0], ld, h[1], ld, zero, h[2], ld); }, outsideBlock, k);
    }
    {
        // With k = 0 there are no products to add, yet the m x n block must still turn from NaN to
        // zero. The scale is 1 because no terms are summed.
        SCOPED_TRACE("gemm k = 0");
        expectNanNeverRead<T>(
            {input(1), input(2), input(3)}, 2,
            [&](auto d) { Blas<T>::gemm('N', 'N', m, n, 0, alpha, d[0], ld, d[1], ld, zero, d[2], ld); },
            [&](auto h) { host::gemm('N', 'N', m, n, 0, alpha, h[0], ld, h[1], ld, zero, h[2], ld); }, outsideBlock, 1);
    }
    {
        // With alpha = 0 as well, the block must again become zero rather than be left alone by an
        // early return.
        SCOPED_TRACE("gemm alpha = 0");
        expectNanNeverRead<T>(
            {input(1), input(2), input(3)}, 2,
            [&](auto d) { Blas<T>::gemm('N', 'N', m, n, k, zero, d[0], ld, d[1], ld, zero, d[2], ld); },
            [&](auto h) { host::gemm('N', 'N', m, n, k, zero, h[0], ld, h[1], ld, zero, h[2], ld); }, outsideBlock, 1);
    }
    {
        // The conjugate transpose makes x m long and y n long. With increment -2, y occupies the
        // even indices 0 to 16 of 18, so the odd ones are gaps that must stay NaN.
        SCOPED_TRACE("gemv");
        expectNanNeverRead<T>(
            {input(4), input(5), randomVector<T>(2 * n, 6)}, 2,
            [&](auto d) { Blas<T>::gemv('C', m, n, alpha, d[0], ld, d[1], 1, zero, d[2], -2); },
            [&](auto h) { host::gemv(hostLetter<T>('C'), m, n, alpha, h[0], ld, h[1], 1, zero, h[2], -2); },
            [](std::size_t i) { return i % 2 == 1; }, m);
    }
    {
        SCOPED_TRACE("hemv");
        expectNanNeverRead<T>(
            {input(7), input(8), randomVector<T>(n, 9)}, 2,
            [&](auto d) { Blas<T>::hemv('L', n, alpha, d[0], ld, d[1], 1, zero, d[2], 1); },
            [&](auto h) { host::hemv('L', n, alpha, h[0], ld, h[1], 1, zero, h[2], 1); }, all, n);
    }
    for (char side : std::string("LR")) {
        SCOPED_TRACE(std::string("symm and hemm side ") + side);
        // A is 13 x 13 on the left and 9 x 9 on the right, and both fit the 15 x 16 array. Scale m
        // covers either side, since m is larger than n.
        expectNanNeverRead<T>(
            {input(10), input(11), input(12)}, 2,
            [&](auto d) { Blas<T>::symm(side, 'U', m, n, alpha, d[0], ld, d[1], ld, zero, d[2], ld); },
            [&](auto h) { host::symm(side, 'U', m, n, alpha, h[0], ld, h[1], ld, zero, h[2], ld); }, outsideBlock, m);
        expectNanNeverRead<T>(
            {input(10), input(11), input(12)}, 2,
            [&](auto d) { Blas<T>::hemm(side, 'L', m, n, alpha, d[0], ld, d[1], ld, zero, d[2], ld); },
            [&](auto h) { host::hemm(side, 'L', m, n, alpha, h[0], ld, h[1], ld, zero, h[2], ld); }, outsideBlock, m);
    }
    for (char uplo : std::string("UL")) {
        SCOPED_TRACE(std::string("rank updates uplo ") + uplo);
        // Elements of C outside the uplo triangle of the leading n x n block, or below row n.
        const auto outside = [&](std::size_t idx) {
            // Index 15 is row 0, column 1: written for 'U', kept for 'L'. Index 16 is on the
            // diagonal, which is written for both.
            const std::size_t i = idx % ld, j = idx / ld;
            return i >= std::size_t(n) || j >= std::size_t(n) || (uplo == 'U' ? i > j : i < j);
        };
        const Real<T> realAlpha = Real<T>(0.5), realZero = Real<T>(0);
        // syrk ignores the second operand, which is passed only so that C stays at position 2 as
        // in the other calls.
        expectNanNeverRead<T>(
            {input(13), input(14), randomVector<T>(ld * n, 15)}, 2,
            [&](auto d) { Blas<T>::syrk(uplo, 'N', n, k, alpha, d[0], ld, zero, d[2], ld); },
            [&](auto h) { host::syrk(uplo, 'N', n, k, alpha, h[0], ld, zero, h[2], ld); }, outside, k);
        expectNanNeverRead<T>(
            {input(13), input(14), randomVector<T>(ld * n, 15)}, 2,
            [&](auto d) { Blas<T>::herk(uplo, 'C', n, k, realAlpha, d[0], ld, realZero, d[2], ld); },
            [&](auto h) { host::herk(uplo, hostLetter<T>('C'), n, k, realAlpha, h[0], ld, realZero, h[2], ld); },
            outside, k);
        // Each element sums two products of k terms, hence the scale of 2 * k.
        expectNanNeverRead<T>(
            {input(13), input(14), randomVector<T>(ld * n, 15)}, 2,
            [&](auto d) { Blas<T>::syr2k(uplo, 'T', n, k, alpha, d[0], ld, d[1], ld, zero, d[2], ld); },
            [&](auto h) { host::syr2k(uplo, 'T', n, k, alpha, h[0], ld, h[1], ld, zero, h[2], ld); }, outside, 2 * k);
        // Here alpha has the element type while beta is real, unlike herk, where both are real.
        expectNanNeverRead<T>(
            {input(13), input(14), randomVector<T>(ld * n, 15)}, 2,
            [&](auto d) { Blas<T>::her2k(uplo, 'N', n, k, alpha, d[0], ld, d[1], ld, realZero, d[2], ld); },
            [&](auto h) { host::her2k(uplo, 'N', n, k, alpha, h[0], ld, h[1], ld, realZero, h[2], ld); }, outside,
            2 * k);
    }
}

}  // namespace
}  // namespace cublastest
