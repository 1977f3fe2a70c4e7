// lag2 and lat2 (conversion to the other precision) through both entry forms: exact
// against the host LAPACK's xLAG2y and xLAT2y where it has them, the overflow report of
// the narrowing conversions, and the argument checks.
#include "AuxTestSupport.h"

#include "basic/Precision.h"

#include <limits>

namespace auxtest {
namespace {

template <class S>
using Other = typename vexa::OtherPrecision<S>::type;

// The host LAPACK conversion of a whole matrix; its info (1: overflow).
int hostLag2(int m, int n, const double* a, int lda, float* b, int ldb) { int info = 0; dlag2s_(&m, &n, a, &lda, b, &ldb, &info); return info; }
int hostLag2(int m, int n, const float* a, int lda, double* b, int ldb) { int info = 0; slag2d_(&m, &n, a, &lda, b, &ldb, &info); return info; }
int hostLag2(int m, int n, const Complex<double>* a, int lda, Complex<float>* b, int ldb) { int info = 0; zlag2c_(&m, &n, a, &lda, b, &ldb, &info); return info; }
int hostLag2(int m, int n, const Complex<float>* a, int lda, Complex<double>* b, int ldb) { int info = 0; clag2z_(&m, &n, a, &lda, b, &ldb, &info); return info; }

// The triangle: the host LAPACK narrows only (xLAT2S, xLAT2C); widening is exact.
template <class S>
int hostLat2(char uplo, int n, const S* a, int lda, Other<S>* b, int ldb) {
    int info = 0;
    if constexpr (std::is_same_v<S, double>)
        dlat2s_(&uplo, &n, a, &lda, b, &ldb, &info, 1);
    else if constexpr (std::is_same_v<S, Complex<double>>)
        zlat2c_(&uplo, &n, a, &lda, b, &ldb, &info, 1);
    else
        for (int j = 0; j < n; ++j)
            for (int i = uplo == 'U' ? 0 : j; i <= (uplo == 'U' ? j : n - 1); ++i)
                b[i + std::size_t(j) * ldb] = static_cast<Other<S>>(a[i + std::size_t(j) * lda]);
    return info;
}

template <class S>
using ConversionEntries = AuxTest<S>;
TYPED_TEST_SUITE(ConversionEntries, ElementTypes);

// Random values with full mantissas, so that narrowing rounds.
template <class S>
std::vector<S> sourceMatrix(std::size_t count, unsigned seed) {
    std::vector<S> a = randomVector<S>(count, seed);
    for (S& x : a) x = x * Real<S>(1e3) + makeElement<S>(1.0 / 3, -1.0 / 7);
    return a;
}

TYPED_TEST(ConversionEntries, MatrixConversionIsExactlyTheHosts) {
    using S = TypeParam;
    using D = Other<S>;
    const int m = 9, n = 6, lda = 11, ldb = 10;
    for (bool device : {false, true}) {
        SCOPED_TRACE(formName(device));
        const std::vector<S> a0 = sourceMatrix<S>(std::size_t(lda) * n, 1);
        const std::vector<D> b0 = randomVector<D>(std::size_t(ldb) * n, 2);
        Array<S> a(a0, device);
        Array<D> b(b0, device);
        ASSERT_EQ((call<family::lag2, S>(device, m, n, a.get(), lda, b.get(), ldb)), vexaNoError);
        std::vector<D> want = b0;
        ASSERT_EQ(hostLag2(m, n, a0.data(), lda, want.data(), ldb), 0);
        EXPECT_EQ(b.values(), want);  // the rows between m and ldb keep their values too
    }
}

TYPED_TEST(ConversionEntries, TriangleConversionKeepsTheOtherTriangle) {
    using S = TypeParam;
    using D = Other<S>;
    const int n = 7, lda = 8, ldb = 9;
    for (bool device : {false, true})
        for (char uplo : {'U', 'l'}) {
            SCOPED_TRACE(testing::Message() << formName(device) << " uplo " << uplo);
            const std::vector<S> a0 = sourceMatrix<S>(std::size_t(lda) * n, 3);
            const std::vector<D> b0 = randomVector<D>(std::size_t(ldb) * n, 4);
            Array<S> a(a0, device);
            Array<D> b(b0, device);
            ASSERT_EQ((call<family::lat2, S>(device, uplo, n, a.get(), lda, b.get(), ldb)), vexaNoError);
            std::vector<D> want = b0;
            ASSERT_EQ(hostLat2<S>(char(std::toupper(uplo)), n, a0.data(), lda, want.data(), ldb), 0);
            EXPECT_EQ(b.values(), want);
        }
}

// An element beyond the single-precision range is reported as the host reports it (info
// 1), as a data error; in the triangle conversion only the converted triangle counts.
TYPED_TEST(ConversionEntries, NarrowingReportsOverflow) {
    using S = TypeParam;
    using D = Other<S>;
    if constexpr (std::is_same_v<Real<S>, double>) {
        const int n = 4;
        for (bool device : {false, true}) {
            SCOPED_TRACE(formName(device));
            std::vector<S> a0 = sourceMatrix<S>(std::size_t(n) * n, 5);
            a0[2 + 1 * n] = makeElement<S>(-1e39, 1.0);  // below the diagonal
            a0[3 + 2 * n] = makeElement<S>(1.0, 1e39);   // (complex: an imaginary part)
            std::vector<D> want(a0.size());
            ASSERT_EQ(hostLag2(n, n, a0.data(), n, want.data(), n), 1);

            Array<S> a(a0, device);
            Array<D> b(std::vector<D>(a0.size()), device);
            EXPECT_EQ((call<family::lag2, S>(device, n, n, a.get(), n, b.get(), n)), vexaDataError);
            EXPECT_EQ(vexaGetErrorInfo(), 1);
            EXPECT_EQ((call<family::lat2, S>(device, 'L', n, a.get(), n, b.get(), n)), vexaDataError);
            EXPECT_EQ(vexaGetErrorInfo(), 1);
            EXPECT_EQ((call<family::lat2, S>(device, 'U', n, a.get(), n, b.get(), n)), vexaNoError);
            // the largest single-precision value itself is in range; NaN is not an overflow
            std::vector<S> edge(4, S(std::numeric_limits<float>::max()));
            edge[1] = S(std::numeric_limits<double>::quiet_NaN());
            Array<S> e(edge, device);
            EXPECT_EQ((call<family::lag2, S>(device, 2, 2, e.get(), 2, b.get(), 2)), vexaNoError);
        }
    } else {
        // widening never overflows
        std::vector<S> a0(4, S(std::numeric_limits<float>::max()));
        std::vector<D> b(4);
        EXPECT_EQ((call<family::lag2, S>(false, 2, 2, a0.data(), 2, b.data(), 2)), vexaNoError);
        EXPECT_EQ(b[3], D(std::numeric_limits<float>::max()));
    }
}

TYPED_TEST(ConversionEntries, ArgumentChecks) {
    using S = TypeParam;
    using D = Other<S>;
    for (bool device : {false, true}) {
        Array<S> source(std::vector<S>(16), device);
        Array<D> destination(std::vector<D>(16), device);
        S* a = source.get();
        D* b = destination.get();
        struct Case {
            char uplo;
            int m, n;
            S* a;
            int lda;
            D* b;
            int ldb, info;
        };
        // lag2 ignores uplo; lat2 ignores m (n is the order)
        const Case lag2Cases[] = {
            {0, 0, -1, nullptr, 0, nullptr, 0, 0},  // the emptiness test comes first
            {0, -1, 3, a, 1, b, 1, -1}, {0, 3, -1, a, 3, b, 3, -2}, {0, 3, 3, nullptr, 3, b, 3, -3},
            {0, 3, 3, a, 2, b, 3, -4},  {0, 3, 3, a, 3, nullptr, 3, -5}, {0, 3, 3, a, 3, b, 2, -6},
            {0, 3, 3, a, 3, b, 3, 0},
        };
        for (const Case& c : lag2Cases) {
            SCOPED_TRACE(testing::Message() << formName(device) << " lag2 info " << c.info);
            expectEntryCheck(call<family::lag2, S>(device, c.m, c.n, c.a, c.lda, c.b, c.ldb), c.info);
        }
        const Case lat2Cases[] = {
            {'X', 0, 0, nullptr, 0, nullptr, 0, 0},  // n = 0 is tested before the letter
            {'X', 0, 2, a, 2, b, 2, -1}, {'U', 0, -2, a, 2, b, 2, -2}, {'u', 0, 2, nullptr, 2, b, 2, -3},
            {'L', 0, 3, a, 2, b, 3, -4}, {'L', 0, 2, a, 2, nullptr, 2, -5}, {'l', 0, 3, a, 3, b, 2, -6},
            {'l', 0, 3, a, 3, b, 3, 0},
        };
        for (const Case& c : lat2Cases) {
            SCOPED_TRACE(testing::Message() << formName(device) << " lat2 info " << c.info);
            expectEntryCheck(call<family::lat2, S>(device, c.uplo, c.n, c.a, c.lda, c.b, c.ldb), c.info);
        }
    }
}

}  // namespace
}  // namespace auxtest
