// syevx/heevx: an index range and value windows of a matrix of known spectrum with their
// eigenvectors, unselected columns of Z zero, an empty window, all eigenpairs with ifail
// cleared, eigenvalues only, one-element problems, the argument table.
#include "syev/Syevx.h"
#include "syev/SyevTestSupport.h"

#include <gtest/gtest.h>

namespace syevtest {
namespace {

template <class T>
class SyevxTest : public TypedSyevTest<T> {};
TYPED_TEST_SUITE(SyevxTest, ElementTypes);

TYPED_TEST(SyevxTest, IndexRangeWithEigenvectors) {
    using T = TypeParam;
    const int n = 150;
    const Matrix<T> a0 = hermitianMatrix<T>(n, n + 2, 61);
    Matrix<T> ref = a0;
    std::vector<Real<T>> all(static_cast<std::size_t>(n));
    lapackSyev('N', 'L', n, ref.data(), ref.ld, all.data());
    const std::vector<Real<T>> want(all.begin() + 9, all.begin() + 20);
    for (bool device : {true, false}) {
        SCOPED_TRACE(device ? "device" : "host");
        const Selected<T> s = runSyevx<T>(device, 'V', 'I', device ? 'U' : 'l', a0, n, 0, 0, 10, 20, 11);
        expectSelectedPairs(s, a0, want, n, 11);
    }
}

TYPED_TEST(SyevxTest, ValueWindowOfAKnownSpectrum) {
    using T = TypeParam;
    using R = Real<T>;
    const int n = 60;
    std::vector<R> lambda;
    for (int i = 0; i < n; ++i) lambda.push_back(R(i + 1));
    const Matrix<T> a0 = matrixWithSpectrum<T>(lambda, 3);
    const std::vector<R> want(lambda.begin() + 20, lambda.begin() + 30);  // 21 ... 30
    const Selected<T> s = runSyevx<T>(true, 'V', 'V', 'L', a0, n, R(20.5), R(30.5), 0, 0, n);
    expectSelectedPairs(s, a0, want, n, n);
    // eigenvalues only
    const Selected<T> values = runSyevx<T>(false, 'n', 'v', 'u', a0, n, R(20.5), R(30.5), 0, 0, n);
    ASSERT_EQ(values.m, 10);
    EXPECT_LT(eigenvalueAgreement(values.w, want, 10, n), 50.0);
    // a window without eigenvalues: m = 0, Z and ifail not written
    const Selected<T> empty = runSyevx<T>(true, 'V', 'V', 'L', a0, n, R(70), R(80), 0, 0, n);
    EXPECT_EQ(empty.status, vexaNoError);
    EXPECT_EQ(empty.m, 0);
    for (const T& x : empty.z.values) EXPECT_EQ(x, T(5));
    for (int f : empty.ifail) EXPECT_EQ(f, -7);
    // vl = vu is refused
    const Selected<T> same = runSyevx<T>(true, 'V', 'V', 'L', a0, n, R(3), R(3), 0, 0, n);
    EXPECT_EQ(same.status, vexaArgumentError);
    EXPECT_EQ(vexaGetErrorInfo(), -8);
}

// All eigenpairs through the QL/QR iteration: ifail is cleared, as LAPACK reports it.
TYPED_TEST(SyevxTest, AllEigenpairsClearIfail) {
    using T = TypeParam;
    const int n = 45;
    const Matrix<T> a0 = hermitianMatrix<T>(n, n, 67);
    Matrix<T> ref = a0;
    std::vector<Real<T>> want(static_cast<std::size_t>(n));
    lapackSyev('N', 'U', n, ref.data(), ref.ld, want.data());
    for (bool device : {true, false}) {
        const Selected<T> s = runSyevx<T>(device, 'V', 'A', 'U', a0, n, 0, 0, 0, 0, n);
        expectSelectedPairs(s, a0, want, n, n);
    }
}

TYPED_TEST(SyevxTest, SingleElement) {
    using T = TypeParam;
    using R = Real<T>;
    Matrix<T> a0(1, 1);
    a0(0, 0) = basictest::makeElement<T>(4.0, 0.5);
    Selected<T> s = runSyevx<T>(false, 'V', 'I', 'L', a0, 1, 0, 0, 1, 1, 1);
    EXPECT_EQ(s.m, 1);
    EXPECT_EQ(s.w[0], R(4));
    EXPECT_EQ(s.z(0, 0), T(1));
    // a window that leaves the eigenvalue out, and one that takes it
    s = runSyevx<T>(true, 'V', 'V', 'L', a0, 1, R(4), R(5), 0, 0, 1);
    EXPECT_EQ(s.m, 0);
    s = runSyevx<T>(true, 'V', 'V', 'L', a0, 1, R(3), R(4), 0, 0, 1);
    EXPECT_EQ(s.m, 1);
    EXPECT_EQ(s.w[0], R(4));
    // n = 0: m = 0, nothing else
    int m = -1;
    int ifail = 0;
    EXPECT_EQ(callSyevx(false, 'V', 'A', 'L', 0, static_cast<T*>(nullptr), 1, R(0), R(0), 0, 0, R(0), &m,
                        static_cast<R*>(nullptr), static_cast<T*>(nullptr), 1, &ifail),
              vexaNoError);
    EXPECT_EQ(m, 0);
}

TYPED_TEST(SyevxTest, DeferredExecutor) {
    using T = TypeParam;
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    const int n = 50;
    const Matrix<T> a0 = hermitianMatrix<T>(n, n, 71);
    Matrix<T> ref = a0;
    std::vector<Real<T>> all(static_cast<std::size_t>(n));
    lapackSyev('N', 'L', n, ref.data(), ref.ld, all.data());
    const Selected<T> s = runSyevx<T>(true, 'V', 'I', 'L', a0, n, 0, 0, 3, 9, 7);
    expectSelectedPairs(s, a0, std::vector<Real<T>>(all.begin() + 2, all.begin() + 9), n, 7);
}

TEST(SyevxCheck, ArgumentTable) {
    const double* p = reinterpret_cast<const double*>(kValid);
    const int* q = reinterpret_cast<const int*>(kValid);
    const struct {
        char jobz, range, uplo;
        int n;
        const double* a;
        int lda;
        double vl, vu;
        int il, iu;
        const int* m;
        const double* w;
        const double* z;
        int ldz;
        const int* ifail;
        int info;
    } cases[] = {
        {'X', 'A', 'L', 3, p, 3, 0, 1, 1, 1, q, p, p, 3, q, -1},
        {'V', 'X', 'L', 3, p, 3, 0, 1, 1, 1, q, p, p, 3, q, -2},
        {'V', 'A', 'X', 3, p, 3, 0, 1, 1, 1, q, p, p, 3, q, -3},
        {'V', 'A', 'L', -1, p, 3, 0, 1, 1, 1, q, p, p, 3, q, -4},
        {'V', 'A', 'L', 3, nullptr, 3, 0, 1, 1, 1, q, p, p, 3, q, -5},
        {'V', 'A', 'L', 3, p, 2, 0, 1, 1, 1, q, p, p, 3, q, -6},
        {'V', 'V', 'L', 3, p, 3, 1, 1, 1, 1, q, p, p, 3, q, -8},
        {'V', 'V', 'L', 3, p, 3, std::nan(""), 1, 1, 1, q, p, p, 3, q, 0},
        {'V', 'V', 'L', 0, p, 1, 1, 1, 1, 1, q, p, p, 3, q, 0},
        {'V', 'I', 'L', 3, p, 3, 0, 1, 0, 1, q, p, p, 3, q, -9},
        {'V', 'I', 'L', 3, p, 3, 0, 1, 4, 4, q, p, p, 3, q, -9},
        {'V', 'I', 'L', 3, p, 3, 0, 1, 2, 1, q, p, p, 3, q, -10},
        {'V', 'I', 'L', 3, p, 3, 0, 1, 2, 4, q, p, p, 3, q, -10},
        {'V', 'A', 'L', 3, p, 3, 0, 1, 1, 1, nullptr, p, p, 3, q, -12},
        {'V', 'A', 'L', 3, p, 3, 0, 1, 1, 1, q, nullptr, p, 3, q, -13},
        {'V', 'A', 'L', 3, p, 3, 0, 1, 1, 1, q, p, nullptr, 3, q, -14},
        {'V', 'A', 'L', 3, p, 3, 0, 1, 1, 1, q, p, p, 2, q, -15},
        {'N', 'A', 'L', 3, p, 3, 0, 1, 1, 1, q, p, nullptr, 0, nullptr, 0},
        {'V', 'A', 'L', 0, nullptr, 1, 0, 1, 1, 1, q, nullptr, nullptr, 0, nullptr, -16},
        {'v', 'a', 'u', 0, nullptr, 1, 0, 1, 1, 1, q, nullptr, nullptr, 0, q, 0},
    };
    for (const auto& c : cases) {
        char jobz = c.jobz, range = c.range, uplo = c.uplo;
        expectArgumentCheck(statusOf([&] {
                                vexa::syevxCheckArgs<double>(&jobz, &range, &uplo, c.n, c.a, c.lda, c.vl, c.vu, c.il,
                                                             c.iu, 0.0, c.m, c.w, c.z, c.ldz, c.ifail);
                            }),
                            c.info);
    }
}

}  // namespace
}  // namespace syevtest
