// With alpha = 0 a product is not formed: its operands are not read, so NaN and infinity
// there must not reach the result, and the output is only scaled by beta (zeros when beta
// is 0; a Hermitian update also makes its diagonal real). The host BLAS's kernels for some
// processors multiply anyway, so the device BLAS must not hand such calls to it.
#include "cublas_test_support.h"

#include <functional>

namespace cublastest {
namespace {

template <class T>
class AlphaZero : public CublasTest {};
TYPED_TEST_SUITE(AlphaZero, ElementTypes);

constexpr int kN = 40, kLd = 45;

// A(k) alternates NaN and infinity, in both parts for complex types.
template <class T>
std::vector<T> poisoned(std::size_t count) {
    const Real<T> nan = std::numeric_limits<Real<T>>::quiet_NaN(), inf = std::numeric_limits<Real<T>>::infinity();
    std::vector<T> a(count);
    for (std::size_t k = 0; k < count; ++k) a[k] = k % 2 == 0 ? scalarValue<T>(nan, nan) : scalarValue<T>(inf, -inf);
    return a;
}

// What element (i, j) of a kLd x kN output becomes, given what it held.
template <class T>
using Expected = std::function<T(int i, int j, T held)>;

// Runs `call` on poisoned inputs and a random output, and checks every element of the
// output against `expected`.
template <class T>
void expectOutput(int inputs, const std::function<void(const std::vector<T*>&, T* out)>& call,
                  const Expected<T>& expected) {
    std::vector<std::vector<T>> values(inputs, poisoned<T>(std::size_t(kLd) * kN));
    const std::vector<T> held = randomVector<T>(std::size_t(kLd) * kN, 7);
    values.push_back(held);
    Operands<T> ops(values);
    std::vector<T*> in;
    for (int i = 0; i < inputs; ++i) in.push_back(ops.d(i));
    call(in, ops.d(inputs));
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
    const std::vector<T> out = ops.download(inputs);
    for (int j = 0; j < kN; ++j)
        for (int i = 0; i < kLd; ++i) {
            const std::size_t at = i + std::size_t(j) * kLd;
            ASSERT_EQ(out[at], expected(i, j, held[at])) << "element (" << i << ", " << j << ")";
        }
}

// beta * held inside the rows x cols block (zero when beta is 0), held outside it.
template <class T, class S>
Expected<T> scaledBlock(S beta, int rows, int cols) {
    return [=](int i, int j, T held) { return i >= rows || j >= cols ? held : beta == S(0) ? T(0) : held * beta; };
}

// The same on the uplo triangle of the n x n block; a Hermitian update makes the diagonal
// real unless beta is 1.
template <class T, class S>
Expected<T> scaledTriangle(char uplo, bool hermitian, S beta) {
    return [=](int i, int j, T held) {
        if (i >= kN || (uplo == 'L' ? i < j : i > j)) return held;
        if (beta == S(0)) return T(0);
        if (beta == S(1)) return held;
        const T value = held * beta;
        return hermitian && i == j ? T(std::real(value)) : value;
    };
}

TYPED_TEST(AlphaZero, OperandsAreNotReadAndTheOutputIsScaledByBeta) {
    using T = TypeParam;
    using R = Real<T>;
    const T zero(0);
    for (const T beta : {T(0), T(1), scalarValue<T>(2, 0.5)}) {
        SCOPED_TRACE(::testing::Message() << "beta " << beta);
        const R realBeta = std::real(beta);
        using Ins = const std::vector<T*>&;
        {
            SCOPED_TRACE("gemm");
            expectOutput<T>(2, [&](Ins d, T* c) { Blas<T>::gemm('N', 'T', kN, 30, 20, zero, d[0], kLd, d[1], kLd, beta, c, kLd); },
                            scaledBlock<T>(beta, kN, 30));
        }
        for (bool hermitian : {false, true}) {
            SCOPED_TRACE(hermitian ? "hemm" : "symm");
            expectOutput<T>(2,
                            [&](Ins d, T* c) {
                                if (hermitian)
                                    Blas<T>::hemm('L', 'U', kN, 30, zero, d[0], kLd, d[1], kLd, beta, c, kLd);
                                else
                                    Blas<T>::symm('R', 'L', kN, 30, zero, d[0], kLd, d[1], kLd, beta, c, kLd);
                            },
                            scaledBlock<T>(beta, kN, 30));
        }
        {
            SCOPED_TRACE("syrk, syr2k");
            expectOutput<T>(1, [&](Ins d, T* c) { Blas<T>::syrk('L', 'N', kN, 20, zero, d[0], kLd, beta, c, kLd); },
                            scaledTriangle<T>('L', false, beta));
            expectOutput<T>(2,
                            [&](Ins d, T* c) { Blas<T>::syr2k('U', 'T', kN, 20, zero, d[0], kLd, d[1], kLd, beta, c, kLd); },
                            scaledTriangle<T>('U', false, beta));
        }
        {
            SCOPED_TRACE("herk, her2k");
            expectOutput<T>(1, [&](Ins d, T* c) { Blas<T>::herk('U', 'N', kN, 20, R(0), d[0], kLd, realBeta, c, kLd); },
                            scaledTriangle<T>('U', true, realBeta));
            expectOutput<T>(
                2, [&](Ins d, T* c) { Blas<T>::her2k('L', 'N', kN, 20, zero, d[0], kLd, d[1], kLd, realBeta, c, kLd); },
                scaledTriangle<T>('L', true, realBeta));
        }
        {
            SCOPED_TRACE("gemv, hemv");
            expectOutput<T>(2, [&](Ins d, T* y) { Blas<T>::gemv('C', kN, 30, zero, d[0], kLd, d[1], 1, beta, y, 1); },
                            scaledBlock<T>(beta, 30, 1));
            expectOutput<T>(2, [&](Ins d, T* y) { Blas<T>::hemv('U', kN, zero, d[0], kLd, d[1], 1, beta, y, 1); },
                            scaledBlock<T>(beta, kN, 1));
        }
    }
    const auto unchanged = [](int, int, T held) { return held; };
    {
        SCOPED_TRACE("ger, her2");
        expectOutput<T>(2, [&](const std::vector<T*>& d, T* a) { Blas<T>::geru(kN, 30, zero, d[0], 1, d[1], 1, a, kLd); },
                        unchanged);
        expectOutput<T>(2, [&](const std::vector<T*>& d, T* a) { Blas<T>::her2('L', kN, zero, d[0], 1, d[1], 1, a, kLd); },
                        unchanged);
    }
    {
        SCOPED_TRACE("trmm, trsm");
        const Expected<T> zeroBlock = scaledBlock<T>(zero, kN, 30);
        expectOutput<T>(1, [&](const std::vector<T*>& d, T* b) { Blas<T>::trmm('L', 'L', 'N', 'N', kN, 30, zero, d[0], kLd, b, kLd); },
                        zeroBlock);
        expectOutput<T>(1, [&](const std::vector<T*>& d, T* b) { Blas<T>::trsm('R', 'U', 'C', 'U', kN, 30, zero, d[0], kLd, b, kLd); },
                        zeroBlock);
    }
}

}  // namespace
}  // namespace cublastest
