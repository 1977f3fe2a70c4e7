// geev where balancing and scaling matter: a permuted block-triangular matrix whose
// balancing isolates eigenvalues (ilo > 1, ihi < n), a graded matrix whose balancing
// scales rows and columns by far from 1, and matrices scaled towards the overflow and
// underflow thresholds. Balancing against the host xGEBAL; eigenvalues, eigenvectors
// and residuals against the host xGEEV.
#include "ev/EvTestSupport.h"
#include "ev/Gebal.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace evtest {
namespace {

template <class T>
class GeevBalanceTest : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(GeevBalanceTest, ElementTypes);

// P [U1 X Y; 0 B Z; 0 0 U2] P^T with U1 (3 x 3) and U2 (2 x 2) upper triangular, B the
// 5 x 5 matrix of known spectrum and P a random permutation: balancing isolates the
// five eigenvalues of U1 and U2, ilo = 4 and ihi = 8.
template <class T>
Matrix<T> permutedBlockTriangular() {
    const int n = 10;
    const KnownSpectrum<T> b(5, 5, 17);
    const double u1[] = {-2, 5, 0.3}, u2[] = {7, -4};
    Matrix<T> t(n, n, n, 19);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            if (i >= 3 && i < 8 && j >= 3 && j < 8)
                t(i, j) = b.a(i - 3, j - 3);
            else if (i > j)
                t(i, j) = T(0);
            else if (i == j)
                t(i, j) = T(Real<T>(i < 3 ? u1[i] : u2[i - 8]));
        }
    std::vector<int> p(n);
    std::iota(p.begin(), p.end(), 0);
    std::shuffle(p.begin(), p.end(), std::mt19937(23));
    Matrix<T> a(n, n, n + 2);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) a(p[i], p[j]) = t(i, j);
    return a;
}

// D B D^-1 for the matrix B of known spectrum and D = diag(2^(k j)): entries spread
// over 2^(2k(n-1)), the same eigenvalues as B.
template <class T>
Matrix<T> gradedMatrix(int n, int k) {
    const KnownSpectrum<T> b(n, n, 29);
    Matrix<T> a = b.a;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) a(i, j) = a(i, j) * Real<T>(std::ldexp(1.0, k * (i - j)));
    return a;
}

template <class T>
struct Fixture {
    const char* name;
    Matrix<T> a;
    bool isolates;  // balancing gives ilo > 1 and ihi < n
    bool scales;    // balancing scales by factors far from 1
};

template <class T>
std::vector<Fixture<T>> fixtures() {
    const int k = std::is_same_v<Real<T>, float> ? 2 : 4;
    return {{"permuted block triangular", permutedBlockTriangular<T>(), true, false},
            {"graded", gradedMatrix<T>(12, k), false, true}};
}

TYPED_TEST(GeevBalanceTest, BalancingIsTheHostBalancing) {
    using T = TypeParam;
    using R = Real<T>;
    for (const Fixture<T>& f : fixtures<T>()) {
        SCOPED_TRACE(f.name);
        const int n = f.a.rows;
        Matrix<T> want = f.a;
        int wantIlo = 0, wantIhi = 0;
        std::vector<R> wantScale(n);
        lapackGebal<T>('B', n, want, &wantIlo, &wantIhi, wantScale.data());
        DeviceMatrix<T> dA(f.a);
        basictest::DeviceArray<R> dScale(std::vector<R>(n, R(-1)));
        int ilo = 0, ihi = 0;
        vexa::gebal<T>('B', n, dA.data(), dA.ld(), &ilo, &ihi, dScale.get());
        EXPECT_EQ(ilo, wantIlo);
        EXPECT_EQ(ihi, wantIhi);
        EXPECT_EQ(dScale.download(), wantScale);
        EXPECT_EQ(dA.download(n, n).values, want.values);
        // the fixture reaches what it is there for
        if (f.isolates) {
            EXPECT_GT(ilo, 1);
            EXPECT_LT(ihi, n);
        }
        if (f.scales) {
            const auto [low, high] = std::minmax_element(wantScale.begin() + (ilo - 1), wantScale.begin() + ihi);
            EXPECT_GE(double(*high) / double(*low), 1e3);
        }
    }
}

// Each eigenvector of a result against the host's for the same (well separated)
// eigenvalue: |x^H y| = 1 for unit vectors that agree up to a unit factor.
template <class T>
void expectSameVectors(const Matrix<T>& v, const std::vector<std::complex<double>>& w, const Matrix<T>& hostV,
                       const std::vector<std::complex<double>>& hostW, int n) {
    const double eps = double(basictest::eps<T>());
    for (int j = 0; j < n; ++j) {
        int k = 0;
        for (int i = 1; i < n; ++i)
            if (std::abs(hostW[i] - w[j]) < std::abs(hostW[k] - w[j])) k = i;
        const auto x = eigenvectorOf(v, w, n, j), y = eigenvectorOf(hostV, hostW, n, k);
        std::complex<double> dot = 0;
        for (int i = 0; i < n; ++i) dot += std::conj(x[i]) * y[i];
        EXPECT_NEAR(std::abs(dot), norm2(x) * norm2(y), 1e3 * n * eps) << "eigenvalue " << j;
    }
}

TYPED_TEST(GeevBalanceTest, BalancedMatricesAgreeWithTheHost) {
    using T = TypeParam;
    bool device = false;
    for (const Fixture<T>& f : fixtures<T>()) {
        device = !device;
        SCOPED_TRACE(testing::Message() << f.name << (device ? " device" : " host"));
        const int n = f.a.rows;
        const HostGeev<T> want = lapackGeev<T>(f.a, n);
        const GeevResult<T> got = runGeev<T>(device, 'V', 'V', f.a, n, n + 1);
        ASSERT_EQ(got.status, vexaNoError);
        const auto w = eigenvalues(got.w1, got.w2, n);
        // the balanced matrix's norm sets the size of the eigenvalues' rounding errors
        Matrix<T> balanced = f.a;
        int ilo = 0, ihi = 0;
        std::vector<Real<T>> scale(n);
        lapackGebal<T>('B', n, balanced, &ilo, &ihi, scale.data());
        EXPECT_LT(multisetDistance(w, want.w, double(basictest::eps<T>()) * n * maxNorm(balanced, n, n)), 100.0);
        const double tolerance = 100 * maxNorm(f.a, n, n);
        expectEigenvectors(f.a, got.vr, w, n, false, tolerance);
        expectEigenvectors(f.a, got.vl, w, n, true, tolerance);
        expectSameVectors(got.vr, w, want.vr, want.w, n);
        expectSameVectors(got.vl, w, want.vl, want.w, n);
    }
}

// A matrix of known spectrum times s near the overflow or underflow threshold: the
// eigenvalues are s times those of the matrix, its eigenvectors the same.
TYPED_TEST(GeevBalanceTest, MatricesNearTheOverflowAndUnderflowThresholds) {
    using T = TypeParam;
    using R = Real<T>;
    const bool single = std::is_same_v<R, float>;
    const double big = single ? 1e30 : 1e300;
    bool device = false;
    for (int n : {2, 3, 30})
        for (double s : {big, 1 / big}) {
            device = !device;
            SCOPED_TRACE(testing::Message() << "n=" << n << " s=" << s << (device ? " device" : " host"));
            const KnownSpectrum<T> fixture(n, n, 31 + n);
            Matrix<T> a = fixture.a;
            for (T& x : a.values) x = x * R(s);
            const HostGeev<T> host = lapackGeev<T>(a, n);
            const GeevResult<T> got = runGeev<T>(device, 'V', 'V', a, n, n);
            ASSERT_EQ(got.status, vexaNoError);
            // eigenvalues brought back to the size of the unscaled matrix
            auto unscaled = [&](std::vector<std::complex<double>> w) {
                for (auto& x : w) x /= s;
                return w;
            };
            const auto w = unscaled(eigenvalues(got.w1, got.w2, n));
            const double unit = double(basictest::eps<T>()) * n * maxNorm(fixture.a, n, n);
            EXPECT_LT(multisetDistance(w, unscaled(host.w), unit), 100.0);
            EXPECT_LT(multisetDistance(w, fixture.values, unit), 100.0);
            const double tolerance = 100 * maxNorm(fixture.a, n, n);
            expectEigenvectors(fixture.a, got.vr, w, n, false, tolerance);
            expectEigenvectors(fixture.a, got.vl, w, n, true, tolerance);
        }
}

}  // namespace
}  // namespace evtest
