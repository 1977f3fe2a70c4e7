// The device BLAS, called through the legacy cuBLAS interface in a program that defines
// the Fortran BLAS routines itself: the device's results are the products of the host's
// OpenBLAS (checked against products computed here) and the program's routines are never
// called.
#include "ProgramBlas.h"
#include "Reference.h"
#include "platform/cublas_test_support.h"

#include "cublas_host_blas.h"

#include <gtest/gtest.h>

#include <complex>
#include <vector>

namespace {

using cublastest::Blas;
using cublastest::DeviceArray;
using reference::productErrors;

// Every routine the device BLAS may call is the program's own in the process's global
// scope; otherwise the other tests here would prove nothing.
TEST(InterposedBlas, ProgramDefinesEveryRoutineOfTheDeviceBlas) {
#define INTERPOSED_EXPECT_DEFINED(name) EXPECT_TRUE(programblas::definedByProgram(#name)) << #name;
    GPUSIM_HOST_BLAS_ROUTINES(INTERPOSED_EXPECT_DEFINED)
#undef INTERPOSED_EXPECT_DEFINED
}

template <class T>
class LegacyBlas : public cublastest::CublasTest {
protected:
    void SetUp() override {
        programblas::resetCalls();
        cublastest::CublasTest::SetUp();
    }
    void TearDown() override {
        EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
        cublastest::CublasTest::TearDown();
        EXPECT_EQ(programblas::calledRoutines(), "") << "the device called the program's BLAS";
    }
};
TYPED_TEST_SUITE(LegacyBlas, cublastest::ElementTypes);

// C := alpha A^H B + beta C
TYPED_TEST(LegacyBlas, Gemm) {
    using T = TypeParam;
    const int m = 150, n = 130, k = 170;
    const T alpha(0.75), beta(-1.25);
    const auto a = reference::random<T>(std::size_t(k) * m, 1), b = reference::random<T>(std::size_t(k) * n, 2),
               c0 = reference::random<T>(std::size_t(m) * n, 3);
    DeviceArray<T> dA(a), dB(b), dC(c0);
    Blas<T>::gemm('C', 'N', m, n, k, alpha, dA.get(), k, dB.get(), k, beta, dC.get(), m);
    EXPECT_LE(productErrors('C', 'N', m, n, k, alpha, a, k, b, k, beta, c0, dC.download()), 4.0);
}

// y := alpha op(A) x + beta y, for op = N and C
TYPED_TEST(LegacyBlas, Gemv) {
    using T = TypeParam;
    const int rows = 300, cols = 200;
    const T alpha(1.5), beta(0.5);
    const auto a = reference::random<T>(std::size_t(rows) * cols, 4);
    for (char op : {'N', 'C'}) {
        const int m = op == 'N' ? rows : cols, k = op == 'N' ? cols : rows;
        const auto x = reference::random<T>(k, 5), y0 = reference::random<T>(m, 6);
        DeviceArray<T> dA(a), dx(x), dy(y0);
        Blas<T>::gemv(op, rows, cols, alpha, dA.get(), rows, dx.get(), 1, beta, dy.get(), 1);
        EXPECT_LE(productErrors(op, 'N', m, 1, k, alpha, a, rows, x, k, beta, y0, dy.download()), 4.0) << op;
    }
}

// Solve L X = alpha B; the residual L X - alpha B is rounding
TYPED_TEST(LegacyBlas, Trsm) {
    using T = TypeParam;
    const int m = 160, n = 90;
    const T alpha(2);
    auto l = reference::random<T>(std::size_t(m) * m, 7);
    for (int j = 0; j < m; ++j) {
        for (int i = 0; i < j; ++i) l[i + std::size_t(j) * m] = T(0);
        l[j + std::size_t(j) * m] += T(m);
    }
    const auto b = reference::random<T>(std::size_t(m) * n, 8);
    DeviceArray<T> dL(l), dB(b);
    Blas<T>::trsm('L', 'L', 'N', 'N', m, n, alpha, dL.get(), m, dB.get(), m);
    const std::vector<T> zero(std::size_t(m) * n, T(0));
    EXPECT_LE(productErrors('N', 'N', m, n, m, T(1), l, m, dB.download(), m, -alpha, b, zero), 4.0);
}

// C := alpha A A^H + beta C on the upper triangle (syrk for real types); C Hermitian
TYPED_TEST(LegacyBlas, Herk) {
    using T = TypeParam;
    using R = reference::Real<T>;
    const int n = 140, k = 120;
    const R alpha(0.5), beta(1.5);
    const auto a = reference::random<T>(std::size_t(n) * k, 9);
    auto c0 = reference::random<T>(std::size_t(n) * n, 10);
    for (int j = 0; j < n; ++j) {
        c0[j + std::size_t(j) * n] = T(std::real(c0[j + std::size_t(j) * n]));
        for (int i = j + 1; i < n; ++i) c0[i + std::size_t(j) * n] = reference::conjugate(c0[j + std::size_t(i) * n]);
    }
    DeviceArray<T> dA(a), dC(c0);
    Blas<T>::herk('U', 'N', n, k, alpha, dA.get(), n, beta, dC.get(), n);
    auto c = dC.download();
    for (int j = 0; j < n; ++j)
        for (int i = j + 1; i < n; ++i) c[i + std::size_t(j) * n] = reference::conjugate(c[j + std::size_t(i) * n]);
    EXPECT_LE(productErrors('N', 'C', n, n, k, T(alpha), a, n, a, n, T(beta), c0, c), 4.0);
}

}  // namespace
