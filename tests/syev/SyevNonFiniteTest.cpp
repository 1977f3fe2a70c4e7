// syev/heev and syevx/heevx on matrices whose stored triangle holds a NaN or an infinity:
// every jobz and range, both triangles, both forms, orders 1, 4 and 40 (past the band
// of the reduction). The eigenvalues are undefined: the call ends in the data error
// n + 1 with NaN eigenvalues and eigenvectors, never with finite values and status 0.
// The same value in the triangle that is not stored (or in the imaginary part of a
// diagonal entry) is not read: the host LAPACK's results, status 0.
#include "syev/SyevTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace syevtest {
namespace {

template <class T>
class SyevNonFiniteTest : public TypedSyevTest<T> {};
TYPED_TEST_SUITE(SyevNonFiniteTest, ElementTypes);

enum class Spot {
    Stored,         // the entry (i, j) of the stored triangle
    Mirror,         // its mirror (j, i) in the triangle that is not stored
    DiagonalImag,   // the imaginary part of the diagonal entry (i, i)
};

struct Placement {
    const char* name;
    int n, i, j;  // the entry, in the lower triangle (i >= j); the upper gets (j, i)
    Spot spot;
};

// A fixture of order n with diagonal 2 and off-diagonal 0.5 (n > 32: a random
// Hermitian matrix), `bad` placed as p says for the triangle uplo.
template <class T>
Matrix<T> fixture(const Placement& p, char uplo, Real<T> bad) {
    const int n = p.n;
    Matrix<T> a = n > 32 ? hermitianMatrix<T>(n, n, 61) : Matrix<T>(n, n);
    if (n <= 32)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) a(i, j) = T(i == j ? Real<T>(2) : Real<T>(0.5));
    const int r = uplo == 'L' ? p.i : p.j, c = uplo == 'L' ? p.j : p.i;  // (r, c) is stored
    if (p.spot == Spot::Stored) a(r, c) = T(bad);
    if (p.spot == Spot::Mirror) a(c, r) = T(bad);
    if constexpr (vexa::isComplex<T>) {
        if (p.spot == Spot::DiagonalImag) a(p.i, p.i) = T(vexa::realPart(a(p.i, p.i)), bad);
    }
    return a;
}

// What one call returned: status, error info, m, w and the eigenvectors (A for syev).
template <class T>
struct Outcome {
    vexaStatus status;
    int info, m;
    std::vector<Real<T>> w;
    Matrix<T> z;
    std::vector<int> ifail;
};

template <class T>
Outcome<T> run(const Call& c, bool device, char uplo, const Matrix<T>& a0, int il, int iu) {
    using R = Real<T>;
    const int n = a0.rows;
    if (c.selected) {
        const int columns = c.range == 'I' ? iu - il + 1 : n;
        const Selected<T> s = runSyevx<T>(device, c.jobz, c.range, uplo, a0, n, R(1), R(3), il, iu, columns);
        return {s.status, vexaGetErrorInfo(), s.m, s.w, s.z, s.ifail};
    }
    Outcome<T> o{vexaNoError, 0, n, std::vector<R>(std::size_t(n), R(-9)), a0, {}};
    if (device) {
        DeviceMatrix<T> dA(a0);
        basictest::DeviceArray<R> dW(o.w);
        o.status = callSyev(true, c.jobz, uplo, n, dA.data(), dA.ld(), dW.get());
        o.info = vexaGetErrorInfo();
        o.z = dA.download(n, n);
        o.w = dW.download();
    } else {
        o.status = callSyev(false, c.jobz, uplo, n, o.z.data(), o.z.ld, o.w.data());
        o.info = vexaGetErrorInfo();
    }
    return o;
}

TYPED_TEST(SyevNonFiniteTest, NaNOrInfinityInTheStoredTriangle) {
    using T = TypeParam;
    using R = Real<T>;
    const R inf = std::numeric_limits<R>::infinity(), nan = std::numeric_limits<R>::quiet_NaN();
    const Placement placements[] = {
        {"off-diagonal", 4, 2, 0, Spot::Stored},  {"diagonal", 4, 1, 1, Spot::Stored},
        {"last entry", 4, 3, 3, Spot::Stored},    {"order 1", 1, 0, 0, Spot::Stored},
        {"order 40, in the band's first panel", 40, 39, 1, Spot::Stored},
    };
    const Call calls[] = {{false, 'N', 'A'}, {false, 'V', 'A'}, {true, 'N', 'A'}, {true, 'V', 'A'},
                          {true, 'N', 'I'},  {true, 'V', 'I'},  {true, 'N', 'V'}, {true, 'V', 'V'}};
    for (const Placement& p : placements)
        for (R bad : {nan, inf, -inf})
            for (char uplo : {'L', 'U'})
                for (const Call& c : calls)
                    for (bool device : {false, true}) {
                        SCOPED_TRACE(testing::Message() << p.name << " " << bad << ": "
                                                        << (c.selected ? "syevx" : "syev") << " jobz " << c.jobz
                                                        << " range " << c.range << " uplo " << uplo
                                                        << (device ? " device" : " host"));
                        const int n = p.n, il = std::min(2, n), iu = std::min(3, n);
                        const Outcome<T> o = run<T>(c, device, uplo, fixture<T>(p, uplo, bad), il, iu);
                        EXPECT_EQ(o.status, vexaDataError);
                        EXPECT_EQ(o.info, n + 1);
                        // the values the call would select where the arguments name them
                        const int m = !c.selected || c.range == 'A' ? n : c.range == 'I' ? iu - il + 1 : 0;
                        ASSERT_EQ(o.m, m);
                        for (int k = 0; k < m; ++k) EXPECT_TRUE(std::isnan(o.w[std::size_t(k)])) << "w(" << k << ")";
                        if (c.jobz == 'V') {
                            for (int k = 0; k < m; ++k)
                                for (int i = 0; i < n; ++i)
                                    EXPECT_TRUE(std::isnan(double(vexa::realPart(o.z(i, k))))) << i << "," << k;
                        }
                        if (c.selected && c.jobz == 'V' && m > 0) {
                            for (int i = 0; i < n; ++i) EXPECT_EQ(o.ifail[std::size_t(i)], 0);
                        }
                    }
}

TYPED_TEST(SyevNonFiniteTest, ValuesOutsideTheStoredTriangleAreNotRead) {
    using T = TypeParam;
    using R = Real<T>;
    const R nan = std::numeric_limits<R>::quiet_NaN(), inf = std::numeric_limits<R>::infinity();
    std::vector<Placement> placements = {{"mirror of an off-diagonal entry", 4, 2, 0, Spot::Mirror},
                                         {"order 40, mirror", 40, 39, 1, Spot::Mirror}};
    if (vexa::isComplex<T>) placements.push_back({"imaginary part of the diagonal", 4, 1, 1, Spot::DiagonalImag});
    const Call calls[] = {{false, 'N', 'A'}, {false, 'V', 'A'}, {true, 'N', 'A'}, {true, 'V', 'A'}};
    for (const Placement& p : placements)
        for (R bad : {nan, inf})
            for (char uplo : {'L', 'U'}) {
                const int n = p.n;
                const Matrix<T> a = fixture<T>(p, uplo, bad);
                // the matrix as the stored triangle defines it, for the host and the residual
                Matrix<T> full = a;
                for (int j = 0; j < n; ++j) {
                    full(j, j) = T(vexa::realPart(a(j, j)));
                    for (int i = j + 1; i < n; ++i) {
                        if (uplo == 'L') full(j, i) = vexa::conj(a(i, j));
                        if (uplo == 'U') full(i, j) = vexa::conj(a(j, i));
                    }
                }
                Matrix<T> host = a;
                std::vector<R> want(static_cast<std::size_t>(n));
                lapackSyev('N', uplo, n, host.data(), host.ld, want.data());
                for (const Call& c : calls)
                    for (bool device : {false, true}) {
                        SCOPED_TRACE(testing::Message() << p.name << " " << bad << ": "
                                                        << (c.selected ? "syevx" : "syev") << " jobz " << c.jobz
                                                        << " uplo " << uplo << (device ? " device" : " host"));
                        const Outcome<T> o = run<T>(c, device, uplo, a, 1, n);
                        ASSERT_EQ(o.status, vexaNoError);
                        ASSERT_EQ(o.m, n);
                        EXPECT_LT(eigenvalueAgreement(o.w, want, n, n, maxNorm(full, n, n)), 50.0);
                        if (c.jobz == 'V') {
                            EXPECT_LT(eigenResidual(full, o.z, o.w, n, n), 100.0);
                            EXPECT_LT(orthogonality(o.z, n, n), 100.0);
                        }
                    }
            }
}

}  // namespace
}  // namespace syevtest
