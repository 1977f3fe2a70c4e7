// syev/heev against the host LAPACK: eigenpairs for sizes around the band width, both
// triangles, a padded leading dimension, both forms; the eigenvalues-only path
// (bisection) gives the same eigenvalues; repeated and clustered eigenvalues; empty and
// one-element problems; a capability 1.3 device; the argument table.
#include "syev/Syev.h"
#include "syev/SyevTestSupport.h"

#include <gtest/gtest.h>

namespace syevtest {
namespace {

template <class T>
class SyevTest : public TypedSyevTest<T> {};
TYPED_TEST_SUITE(SyevTest, ElementTypes);

template <class T>
void expectEigenpairs(bool device, char uplo, int n) {
    SCOPED_TRACE(testing::Message() << (device ? "device" : "host") << " uplo=" << uplo << " n=" << n);
    const Matrix<T> a0 = hermitianMatrix<T>(n, n + 5, 100 + n);
    Matrix<T> z(n, n);
    const std::vector<Real<T>> w = runSyev<T>(device, 'V', uplo, a0, n, z);
    Matrix<T> ref = a0;
    std::vector<Real<T>> want(static_cast<std::size_t>(n));
    lapackSyev('N', uplo, n, ref.data(), ref.ld, want.data());
    EXPECT_LT(eigenvalueAgreement(w, want, n, n), 50.0);
    EXPECT_TRUE(ascending(w, n));
    EXPECT_LT(eigenResidual(a0, z, w, n, n), 100.0);
    EXPECT_LT(orthogonality(z, n, n), 100.0);
    // eigenvalues only: the bisection path
    Matrix<T> untouched(n, n);
    const std::vector<Real<T>> values = runSyev<T>(device, 'n', uplo, a0, n, untouched);
    EXPECT_LT(eigenvalueAgreement(values, want, n, n), 50.0);
    if (!device) {
        EXPECT_EQ(untouched.values, a0.values);  // A is not copied back for 'N'
    }
}

TYPED_TEST(SyevTest, EigenpairsAroundTheBandWidth) {
    for (int n : {1, 33, 34, 65, 200})
        for (char uplo : {'L', 'U'}) expectEigenpairs<TypeParam>(true, uplo, n);
}

// Eigenvalues repeated three times and pairs closer than the precision can tell apart:
// the QL/QR path and the bisection path give the spectrum, the vectors stay orthonormal.
TYPED_TEST(SyevTest, RepeatedAndClusteredEigenvalues) {
    using T = TypeParam;
    using R = Real<T>;
    const std::vector<R> lambda = {1, 1, 1, 2, R(2 + 1e-10), 3, 4, 4, R(4 + 1e-9), 5, 5, 6, 7, 7, 7, 7};
    const int n = int(lambda.size());
    const Matrix<T> a0 = matrixWithSpectrum<T>(lambda, 37);
    for (bool device : {true, false}) {
        SCOPED_TRACE(device ? "device" : "host");
        Matrix<T> z(n, n), untouched(n, n);
        const std::vector<R> w = runSyev<T>(device, 'V', device ? 'L' : 'U', a0, n, z);
        EXPECT_LT(eigenvalueAgreement(w, lambda, n, n), 50.0);
        EXPECT_LT(eigenResidual(a0, z, w, n, n), 100.0);
        EXPECT_LT(orthogonality(z, n, n), 100.0);
        EXPECT_LT(eigenvalueAgreement(runSyev<T>(device, 'N', 'L', a0, n, untouched), lambda, n, n), 50.0);
    }
}

TYPED_TEST(SyevTest, HostForm) {
    expectEigenpairs<TypeParam>(false, 'u', 40);
    expectEigenpairs<TypeParam>(false, 'L', 1);
}

TYPED_TEST(SyevTest, EmptyProblemTouchesNothing) {
    using T = TypeParam;
    for (bool device : {true, false}) {
        EXPECT_EQ(callSyev(device, 'V', 'L', 0, static_cast<T*>(nullptr), 1, static_cast<Real<T>*>(nullptr)),
                  vexaNoError);
    }
}

TYPED_TEST(SyevTest, DeferredExecutor) {
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    expectEigenpairs<TypeParam>(true, 'U', 50);
}

class SyevCapability13 : public vexatest::StartedLibrary {
protected:
    void configureDevice() override { gpusim::control::setDevices({deviceOfCapability(1, 3)}); }
};

TEST_F(SyevCapability13, EveryPrecisionRuns) {
    expectEigenpairs<float>(true, 'L', 70);
    expectEigenpairs<double>(true, 'U', 70);
    expectEigenpairs<Complex<float>>(true, 'L', 45);
    expectEigenpairs<Complex<double>>(true, 'U', 45);
}

TEST(SyevCheck, ArgumentTable) {
    const void* p = kValid;
    const struct {
        char jobz, uplo;
        int n;
        const void* a;
        int lda;
        const void* w;
        int info;
    } cases[] = {
        {'X', 'L', 3, p, 3, p, -1}, {'V', 'X', 3, p, 3, p, -2},       {'V', 'L', -1, p, 3, p, -3},
        {'V', 'L', 3, nullptr, 3, p, -4}, {'V', 'L', 3, p, 2, p, -5}, {'V', 'L', 3, p, 3, nullptr, -6},
        {'n', 'u', 0, nullptr, 1, nullptr, 0}, {'N', 'U', 0, nullptr, 0, nullptr, -5},
    };
    for (const auto& c : cases) {
        char jobz = c.jobz, uplo = c.uplo;
        expectArgumentCheck(statusOf([&] { vexa::syevCheckArgs(&jobz, &uplo, c.n, c.a, c.lda, c.w); }), c.info);
    }
}

}  // namespace
}  // namespace syevtest
