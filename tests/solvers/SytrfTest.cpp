// sytrf and hetrf, upper and lower: solves through the host LAPACK's SYTRS with the
// factors, pivots of the real types against the host LAPACK, exact cases, zero pivots,
// the argument table, both forms and the frame.
#include "blas/BlasFrameTestSupport.h"
#include "solvers/Sytrf.h"
#include "solvers/SytrfEntryPoints.h"
#include "vexa.h"

#include <cmath>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

extern "C" {
void ssytrf_(const char*, const int*, float*, const int*, int*, float*, const int*, int*, std::size_t);
void dsytrf_(const char*, const int*, double*, const int*, int*, double*, const int*, int*, std::size_t);
void ssytrs_(const char*, const int*, const int*, const float*, const int*, const int*, float*, const int*, int*,
             std::size_t);
void dsytrs_(const char*, const int*, const int*, const double*, const int*, const int*, double*, const int*, int*,
             std::size_t);
void csytrs_(const char*, const int*, const int*, const void*, const int*, const int*, void*, const int*, int*,
             std::size_t);
void zsytrs_(const char*, const int*, const int*, const void*, const int*, const int*, void*, const int*, int*,
             std::size_t);
}

namespace {

using namespace level3test;

int lapackSytrs(char uplo, int n, int nrhs, const float* a, int lda, const int* ipiv, float* b, int ldb) {
    int info = 0;
    ssytrs_(&uplo, &n, &nrhs, a, &lda, ipiv, b, &ldb, &info, 1);
    return info;
}
int lapackSytrs(char uplo, int n, int nrhs, const double* a, int lda, const int* ipiv, double* b, int ldb) {
    int info = 0;
    dsytrs_(&uplo, &n, &nrhs, a, &lda, ipiv, b, &ldb, &info, 1);
    return info;
}
int lapackSytrs(char uplo, int n, int nrhs, const Complex<float>* a, int lda, const int* ipiv, Complex<float>* b, int ldb) {
    int info = 0;
    csytrs_(&uplo, &n, &nrhs, a, &lda, ipiv, b, &ldb, &info, 1);
    return info;
}
int lapackSytrs(char uplo, int n, int nrhs, const Complex<double>* a, int lda, const int* ipiv, Complex<double>* b,
                int ldb) {
    int info = 0;
    zsytrs_(&uplo, &n, &nrhs, a, &lda, ipiv, b, &ldb, &info, 1);
    return info;
}

// Host LAPACK pivots of the upper factorisation (real types only).
template <class T>
std::vector<int> lapackPivots(Matrix<T> a, int n, char uplo) {
    std::vector<int> ipiv(n);
    int info = 0, lwork = -1;
    T query{};
    if constexpr (std::is_same_v<T, float>) {
        ssytrf_(&uplo, &n, a.data(), &a.ld, ipiv.data(), &query, &lwork, &info, 1);
        lwork = int(query);
        std::vector<T> work(lwork);
        ssytrf_(&uplo, &n, a.data(), &a.ld, ipiv.data(), work.data(), &lwork, &info, 1);
    } else {
        dsytrf_(&uplo, &n, a.data(), &a.ld, ipiv.data(), &query, &lwork, &info, 1);
        lwork = int(query);
        std::vector<T> work(lwork);
        dsytrf_(&uplo, &n, a.data(), &a.ld, ipiv.data(), work.data(), &lwork, &info, 1);
    }
    return ipiv;
}

// The entry points of every slot, device or host form; hetrf for `hermitianNamed`.
#define VEXA_TEST_SYTRF_FORMS(P, T)                                                                  \
    vexaStatus callSytrf(bool device, char uplo, int n, T* a, int lda, int* ipiv) {                 \
        return (device ? vexaDevice##P##sytrf : vexa##P##sytrf)(uplo, n, toPublic(a), lda, ipiv);  \
    }
VEXA_TEST_SYTRF_FORMS(S, float)
VEXA_TEST_SYTRF_FORMS(D, double)
VEXA_TEST_SYTRF_FORMS(C, Complex<float>)
VEXA_TEST_SYTRF_FORMS(Z, Complex<double>)
#undef VEXA_TEST_SYTRF_FORMS
vexaStatus callHetrf(bool device, char uplo, int n, Complex<float>* a, int lda, int* ipiv) {
    return (device ? vexaDeviceChetrf : vexaChetrf)(uplo, n, toPublic(a), lda, ipiv);
}
vexaStatus callHetrf(bool device, char uplo, int n, Complex<double>* a, int lda, int* ipiv) {
    return (device ? vexaDeviceZhetrf : vexaZhetrf)(uplo, n, toPublic(a), lda, ipiv);
}

// The full symmetric matrix held in the uplo triangle of a.
template <class T>
Matrix<T> symmetricFrom(const Matrix<T>& a, int n, char uplo) {
    Matrix<T> s(n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) s(i, j) = (i <= j) == (uplo == 'U') ? a(i, j) : a(j, i);
    return s;
}

// What one factorisation call returned: status, error info, factor and pivots.
template <class T>
struct Factored {
    vexaStatus status;
    int info;
    Matrix<T> factor;
    std::vector<int> ipiv;
    char uplo;
};

// Runs a sytrf slot in the device or the host form on a copy of a.
template <class T>
Factored<T> factor(const Matrix<T>& a, int n, bool device, bool hermitianNamed = false, char uplo = 'U') {
    const auto call = [&](T* pa, int lda, int* ipiv) {
        if constexpr (vexa::isComplex<T>) {
            if (hermitianNamed) return callHetrf(device, uplo, n, pa, lda, ipiv);
        }
        return callSytrf(device, uplo, n, pa, lda, ipiv);
    };
    Factored<T> r{vexaNoError, 0, a, std::vector<int>(std::max(n, 1), -99), uplo};
    if (device) {
        DeviceMatrix<T> dA(a);
        basictest::DeviceArray<int> dPiv(r.ipiv);
        r.status = call(dA.data(), dA.ld(), dPiv.get());
        r.factor = dA.download(a.rows, a.cols);
        r.ipiv = dPiv.download();
    } else {
        r.status = call(r.factor.data(), r.factor.ld, r.ipiv.data());
    }
    r.info = vexaGetErrorInfo();
    return r;
}

// max |A X - B| / (n max|A| max|X| eps) for X solved with the factors by the host SYTRS.
template <class T>
double solveResidualThroughFactor(const Matrix<T>& a, const Factored<T>& f, int n) {
    const int nrhs = 3;
    const Matrix<T> s = symmetricFrom(a, n, f.uplo);
    Matrix<T> b(n, nrhs, 0, 7), x = b;
    EXPECT_EQ(lapackSytrs(f.uplo, n, nrhs, f.factor.data(), f.factor.ld, f.ipiv.data(), x.data(), x.ld), 0);
    Matrix<T> r = b;
    hostGemm('N', 'N', n, nrhs, n, T(1), s.data(), s.ld, x.data(), x.ld, T(-1), r.data(), r.ld);
    return maxNorm(r, n, nrhs) / (double(eps<T>()) * n * std::max(maxNorm(s, n, n) * maxNorm(x, n, nrhs), 1e-300));
}

template <class T>
class SytrfTest : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(SytrfTest, basictest::ElementTypes);

// Orders for one panel (2, 50, 96), two panels (97) and several (300), leading dimension
// beyond n; both triangles, both forms.
TYPED_TEST(SytrfTest, FactorSolvesAndKeepsTheRest) {
    using T = TypeParam;
    for (const char uplo : {'U', 'L'})
        for (const int n : {2, 50, 96, 97, 300})
            for (const bool device : {true, false}) {
                SCOPED_TRACE(testing::Message() << uplo << " n " << n << (device ? " device" : " host"));
                const Matrix<T> a(n, n, n + 3, unsigned(n));
                const Factored<T> f = factor(a, n, device, false, uplo);
                ASSERT_EQ(f.status, vexaNoError);
                EXPECT_LT(solveResidualThroughFactor(a, f, n), 30.0);
                EXPECT_TRUE(outsideUnchanged(a, f.factor, n, n)) << "rows beyond n changed";
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i) {
                        if (i != j && (i > j) == (uplo == 'U')) {
                            ASSERT_EQ(f.factor(i, j), a(i, j)) << "other triangle changed";
                        }
                    }
                for (int k = 0; k < n; ++k) ASSERT_TRUE(f.ipiv[k] != 0 && std::abs(f.ipiv[k]) <= n);
                if constexpr (!vexa::isComplex<T>) {
                    EXPECT_EQ(f.ipiv, lapackPivots(a, n, uplo)) << "pivots differ";
                }
            }
}

// Identity: D = I, U = I, no interchanges; [[0, 1], [1, 0]]: one 2 x 2 block.
TYPED_TEST(SytrfTest, ExactSmallCases) {
    using T = TypeParam;
    for (const bool device : {true, false}) {
        Matrix<T> eye(5, 5);
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i) eye(i, j) = T(i == j ? 1 : 0);
        const Factored<T> f = factor(eye, 5, device);
        EXPECT_EQ(f.status, vexaNoError);
        EXPECT_EQ(f.factor.values, eye.values);
        EXPECT_EQ(f.ipiv, (std::vector<int>{1, 2, 3, 4, 5}));

        Matrix<T> swap(2, 2);
        swap.values = {T(0), T(1), T(1), T(0)};
        const Factored<T> g = factor(swap, 2, device);
        EXPECT_EQ(g.status, vexaNoError);
        EXPECT_EQ(g.ipiv, (std::vector<int>{-1, -1}));
        EXPECT_EQ(g.factor.values, swap.values);
    }
}

// Matrices scaled near the ends of the range are factored as at scale one: moduli and
// quotients do not overflow or underflow where their results are representable.
TYPED_TEST(SytrfTest, ScaledMatricesAreFactoredAsAtScaleOne) {
    using T = TypeParam;
    // powers of two whose squares leave the range: scaling by them is exact
    const bool single = std::is_same_v<Real<T>, float>;
    const double tiny = std::ldexp(1.0, single ? -83 : -560), huge = std::ldexp(1.0, single ? 66 : 520);
    for (const bool device : {true, false}) {
        Matrix<T> one(1, 1);
        one(0, 0) = makeElement<T>(single ? 1e-25 : 1e-170, single ? 1e-25 : 1e-170);
        const Factored<T> f = factor(one, 1, device);
        EXPECT_EQ(f.status, vexaNoError);
        EXPECT_EQ(f.ipiv[0], 1);
        const int n = 40;
        const Matrix<T> a(n, n, n, 17);
        const Factored<T> atOne = factor(a, n, device);
        ASSERT_EQ(atOne.status, vexaNoError);
        for (const double scale : {tiny, huge}) {
            SCOPED_TRACE(scale);
            Matrix<T> scaled = a;
            for (T& v : scaled.values) v = v * Real<T>(scale);
            const Factored<T> g = factor(scaled, n, device);
            EXPECT_EQ(g.status, vexaNoError);
            EXPECT_EQ(g.ipiv, atOne.ipiv);
            EXPECT_LT(solveResidualThroughFactor(scaled, g, n), 50.0);
        }
    }
}

// Order 1 is factored too: the pivot is written, a zero element is a zero pivot.
TYPED_TEST(SytrfTest, OrderOneWritesItsPivot) {
    using T = TypeParam;
    gpusim::control::setPoison(true);
    for (const bool device : {true, false}) {
        Matrix<T> a(1, 1);
        a(0, 0) = T(4);
        Factored<T> f = factor(a, 1, device);
        EXPECT_EQ(f.status, vexaNoError);
        EXPECT_EQ(f.ipiv[0], 1);
        EXPECT_EQ(f.factor(0, 0), T(4));
        a(0, 0) = T(0);
        f = factor(a, 1, device);
        EXPECT_EQ(f.status, vexaDataError);
        EXPECT_EQ(f.info, 1);
        EXPECT_EQ(f.ipiv[0], 1);
    }
}

// A zero matrix of order 3: data error at column 3, no interchanges, A unchanged.
// All ones of order 200 (several panels): after the first pivot every column is zero;
// the factor holds the updated (zero) columns, so U D U^T is still A.
TYPED_TEST(SytrfTest, ZeroPivotsAreReportedAfterTheWholeFactorisation) {
    using T = TypeParam;
    for (const bool device : {true, false}) {
        Matrix<T> zero(3, 3);
        std::fill(zero.values.begin(), zero.values.end(), T(0));
        const Factored<T> f = factor(zero, 3, device);
        EXPECT_EQ(f.status, vexaDataError);
        EXPECT_EQ(f.info, 3);
        EXPECT_EQ(f.ipiv, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(f.factor.values, zero.values);

        const int n = 200;
        Matrix<T> ones(n, n);
        std::fill(ones.values.begin(), ones.values.end(), T(1));
        const Factored<T> g = factor(ones, n, device);
        EXPECT_EQ(g.status, vexaDataError);
        EXPECT_EQ(g.info, n - 1);
        for (int k = 0; k < n; ++k) ASSERT_EQ(g.ipiv[k], k + 1);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i <= j; ++i)
                ASSERT_EQ(g.factor(i, j), T(j == n - 1 ? 1 : 0)) << "U D U^T must reproduce A at " << i << "," << j;
    }
}

// The complex symmetric factorisation: hetrf gives sytrf's result bit for bit, and no
// element is conjugated (the solve through the symmetric SYTRS holds).
TYPED_TEST(SytrfTest, HetrfIsTheComplexSymmetricFactorisation) {
    using T = TypeParam;
    if constexpr (vexa::isComplex<T>) {
        const int n = 130;
        const Matrix<T> a(n, n, n, 3);
        for (const bool device : {true, false}) {
            const Factored<T> s = factor(a, n, device), h = factor(a, n, device, true);
            EXPECT_EQ(h.status, s.status);
            EXPECT_EQ(h.ipiv, s.ipiv);
            EXPECT_TRUE(h.factor.values == s.factor.values);
            EXPECT_LT(solveResidualThroughFactor(a, h, n), 30.0);
        }
    }
}

// The checks, in both forms: status 7 with the position, nothing touched.
TYPED_TEST(SytrfTest, ArgumentTable) {
    using T = TypeParam;
    struct Case {
        char uplo;
        int n, lda;
        bool nullA, nullPiv;
        int info;
    };
    const Case cases[] = {
        {'X', 4, 4, false, false, -1}, {'\0', 4, 4, false, false, -1}, {'U', -1, 4, false, false, -2},
        {'U', 4, 3, false, false, -4}, {'U', 0, 0, false, false, -4},  {'U', 4, 4, true, true, -5},
        {'U', 4, 4, true, false, -3},  {'U', 4, 4, false, true, -5},   {'u', 1, 1, true, true, -5},
        {'U', 0, 1, true, true, 0},
    };
    Matrix<T> a(4, 4);
    std::vector<int> ipiv(4, -7);
    basictest::DeviceArray<T> dA(16);
    basictest::DeviceArray<int> dPiv(4);
    for (const bool device : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "uplo " << int(c.uplo) << " n " << c.n << " lda " << c.lda);
            T* pa = c.nullA ? nullptr : device ? dA.get() : a.data();
            int* pp = c.nullPiv ? nullptr : device ? dPiv.get() : ipiv.data();
            EXPECT_EQ(callSytrf(device, c.uplo, c.n, pa, c.lda, pp), c.info == 0 ? vexaNoError : vexaArgumentError);
            EXPECT_EQ(vexaGetErrorInfo(), c.info);
        }
    EXPECT_EQ(ipiv, std::vector<int>(4, -7));
}

// The lower form: a zero matrix reports its first column; all ones of order 200 (several
// panels) has its only non-zero pivot in column 1 and zero columns after it.
TYPED_TEST(SytrfTest, LowerZeroPivots) {
    using T = TypeParam;
    for (const bool device : {true, false}) {
        Matrix<T> zero(3, 3);
        std::fill(zero.values.begin(), zero.values.end(), T(0));
        const Factored<T> f = factor(zero, 3, device, false, 'L');
        EXPECT_EQ(f.status, vexaDataError);
        EXPECT_EQ(f.info, 1);
        EXPECT_EQ(f.ipiv, (std::vector<int>{1, 2, 3}));

        const int n = 200;
        Matrix<T> ones(n, n);
        std::fill(ones.values.begin(), ones.values.end(), T(1));
        const Factored<T> g = factor(ones, n, device, false, 'L');
        EXPECT_EQ(g.status, vexaDataError);
        EXPECT_EQ(g.info, 2);
        for (int k = 0; k < n; ++k) ASSERT_EQ(g.ipiv[k], k + 1);
        for (int j = 0; j < n; ++j)
            for (int i = j; i < n; ++i)
                ASSERT_EQ(g.factor(i, j), T(j == 0 ? 1 : 0)) << "L D L^T must reproduce A at " << i << "," << j;
    }
}

// Under the deferred executor the factorisation still sees the caller's data and
// leaves nothing queued.
TYPED_TEST(SytrfTest, DeferredExecutor) {
    using T = TypeParam;
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    const int n = 150;
    const Matrix<T> a(n, n, n, 11);
    const Factored<T> f = factor(a, n, true);
    ASSERT_EQ(f.status, vexaNoError);
    EXPECT_EQ(gpusim::control::queuedOperations(), 0u);
    EXPECT_LT(solveResidualThroughFactor(a, f, n), 30.0);
}

// A failed copy is the call's failure (status 10 with the CUDA code); nothing is left on
// the device (the fixture checks).
TYPED_TEST(SytrfTest, FailedCopyIsReported) {
    using T = TypeParam;
    const Matrix<T> a(40, 40, 40, 2);
    DeviceMatrix<T> dA(a);
    basictest::DeviceArray<int> dPiv(40);
    gpusim::control::failNextCopy(cudaErrorLaunchFailure);
    EXPECT_EQ(callSytrf(true, 'U', 40, dA.data(), dA.ld(), dPiv.get()), vexaRuntimeError);
    EXPECT_EQ(vexaGetErrorInfo(), int(cudaErrorLaunchFailure));
}

class SytrfFrameTest : public StartedLibrary {
protected:
    void configureDevice() override { gpusim::control::setDevices({deviceOfCapability(1, 2)}); }
};

// D and Z slots need double precision; single ones run.
TEST_F(SytrfFrameTest, DoubleSlotsNeedDoublePrecision) {
    std::vector<double> d(4, 1.0);
    std::vector<Complex<double>> z(4, Complex<double>(1));
    std::vector<int> ipiv(2);
    EXPECT_EQ(callSytrf(false, 'U', 2, d.data(), 2, ipiv.data()), vexaComputeCapabilityTooLow);
    EXPECT_EQ(callSytrf(true, 'U', 2, z.data(), 2, ipiv.data()), vexaComputeCapabilityTooLow);
    EXPECT_EQ(callHetrf(false, 'U', 2, z.data(), 2, ipiv.data()), vexaComputeCapabilityTooLow);
    std::vector<float> s = {2, 1, 1, 2};
    EXPECT_EQ(callSytrf(false, 'U', 2, s.data(), 2, ipiv.data()), vexaNoError);
}

}  // namespace
