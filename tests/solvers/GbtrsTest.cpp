// Band LU solve: residuals of A X = B and A^T X = B with the factors of the library's own
// gbtrf and of the host GBTRF, both forms, argument checks and empty calls.
#include "solvers/GbtrfPbtrfTestSupport.h"

#include <string>

namespace bandtest {
namespace {

// ||op(A) X - B|| / (n ||A|| ||X|| eps), op(A) = A or A^T (no conjugation).
template <class T>
double solveResidual(const Dense<T>& a, char trans, const Dense<T>& x, const Dense<T>& b) {
    // A is taken as square: n serves as the row count of A, X and B, and as the leading dimension
    // of the product.
    const int n = a.rows;
    std::vector<T> ax(b.v.size(), T(0));
    for (int c = 0; c < x.cols; ++c)
        for (int k = 0; k < n; ++k)
            for (int i = 0; i < n; ++i) ax[i + std::size_t(n) * c] += (trans == 'N' ? a(i, k) : a(k, i)) * x(k, c);
    // The scale is ||A|| ||X||, since the rounding error of a backward stable solve grows with
    // both. The 1e-300 floor keeps the divisor positive when X is all zero.
    const double d = scaledDifference(ax, b.v, maxAbs(a.v) * std::max(maxAbs(x.v), 1e-300), n);
    return d;
}

struct SolveCase {
    int n, kl, ku, nrhs;
    char trans;
    bool ownFactors;  // factored by the library's gbtrf (blocked when kl >= nb), else by the host
    const char* what;
};

template <class T>
class GbtrsTyped : public BandTest {};
TYPED_TEST_SUITE(GbtrsTyped, ElementTypes);

TYPED_TEST(GbtrsTyped, GbtrsSolves) {
    using T = TypeParam;
    // The block size depends on the element type, so the first two cases derive n, kl and ku from
    // it; kl = nb + 7 keeps them at or above the blocked threshold for each type.
    const int nb = vexa::gbtrfBlockSize<T>();
    const SolveCase cases[] = {
        {2 * nb + 40, nb + 7, nb / 2, 3, 'N', true, "blocked factors"},
        {2 * nb + 40, nb + 7, nb / 2, 3, 'T', true, "blocked factors, transposed"},
        {120, 2, 3, 4, 'n', false, "narrow band, lower-case trans"},
        {80, 0, 4, 2, 'N', false, "kl = 0: the triangular solve only"},
        {80, 3, 1, 2, 't', false, "lower-case transposed"},
        {1, 0, 0, 2, 'N', false, "n = 1"},
    };
    for (const SolveCase& s : cases)
        for (const bool device : {true, false}) {
            SCOPED_TRACE(std::string(s.what) + (device ? " (device form)" : " (host form)"));
            // The device form gets the tightest ldab, the host form two spare rows: with kl = 2
            // and ku = 3 that is 8 against 10. A solve that assumed ldab = 2 kl + ku + 1 would
            // fail in the host form.
            const GeneralBand<T> g(s.n, s.n, s.kl, s.ku, device ? 0 : 2 * s.kl + s.ku + 3);
            // The factorisation overwrites this copy; g.a keeps the original matrix, which the
            // residual needs at the end.
            std::vector<T> ab = g.lapackBand();
            std::vector<int> ipiv(std::size_t(s.n), 0);
            if (s.ownFactors) {
                // The factors come from the device form even when the host form of the solve is
                // tested, and are downloaded so that both branches below start from the same host
                // vectors.
                DeviceArray<T> dAB(ab);
                DeviceArray<int> dPiv(ipiv);
                ASSERT_EQ(callGbtrf(true, s.n, s.n, s.kl, s.ku, dAB.get(), g.ldab, dPiv.get()), vexaNoError);
                ab = dAB.download();
                ipiv = dPiv.download();
            } else {
                ASSERT_EQ(hostGbtrf(s.n, s.n, s.kl, s.ku, ab.data(), g.ldab, ipiv.data()), 0);
            }
            Dense<T> b(s.n, s.nrhs);
            b.v = basictest::randomVector<T>(b.v.size(), 11);
            const int ldb = s.n + 2;  // a leading dimension beyond n
            // The two rows below each column hold 7 as a marker. For n = 1 and nrhs = 2, ldb is 3
            // and the storage reads b, 7, 7, b, 7, 7.
            std::vector<T> bStored(std::size_t(ldb) * s.nrhs, T(7));
            for (int c = 0; c < s.nrhs; ++c)
                for (int i = 0; i < s.n; ++i) bStored[i + std::size_t(ldb) * c] = b(i, c);
            std::vector<T> xStored = bStored;
            const std::vector<T> abBefore = ab;
            const std::vector<int> pivBefore = ipiv;
            if (device) {
                DeviceArray<T> dAB(ab), dB(bStored);
                DeviceArray<int> dPiv(ipiv);
                ASSERT_EQ(callGbtrs(true, s.trans, s.n, s.kl, s.ku, s.nrhs, dAB.get(), g.ldab, dPiv.get(), dB.get(),
                                    ldb),
                          vexaNoError);
                xStored = dB.download();
            } else {
                ASSERT_EQ(callGbtrs(false, s.trans, s.n, s.kl, s.ku, s.nrhs, ab.data(), g.ldab, ipiv.data(),
                                    xStored.data(), ldb),
                          vexaNoError);
                // The host form works on the caller's own arrays, so a solve that altered the
                // factors or pivots, even temporarily without restoring them, shows here.
                EXPECT_TRUE(ab == abBefore);
                EXPECT_EQ(ipiv, pivBefore);
            }
            Dense<T> x(s.n, s.nrhs);
            for (int c = 0; c < s.nrhs; ++c) {
                for (int i = 0; i < s.n; ++i) x(i, c) = xStored[i + std::size_t(ldb) * c];
                // An exact comparison is right here: the marker must come back untouched, not
                // merely close.
                for (int i = s.n; i < ldb; ++i) EXPECT_TRUE(xStored[i + std::size_t(ldb) * c] == T(7));
            }
            // solveResidual compares with upper-case 'N' alone, so a raw 'n' would be checked
            // against the transposed matrix.
            const char trans = s.trans == 'n' || s.trans == 'N' ? 'N' : 'T';
            EXPECT_LT(solveResidual(g.a, trans, x, b), 30);
        }
}

// Factors of a singular matrix: the solve succeeds and leaves non-finite values.
TEST_F(BandTest, GbtrsSingularFactors) {
    const int n = 20, kl = 2, ku = 1;
    GeneralBand<double> g(n, n, kl, ku);
    std::vector<double> ab = g.lapackBand();
    // Zeroing all of stored column 5 (zero-based) makes U(5, 5) exactly zero: row interchanges and
    // updates only combine zeros within that column. The host therefore reports the one-based
    // column 6, yet completes the factors and pivots.
    for (int r = 0; r < g.ldab; ++r) ab[r + std::size_t(g.ldab) * 5] = 0;
    std::vector<int> ipiv(n, 0);
    ASSERT_EQ(hostGbtrf(n, n, kl, ku, ab.data(), g.ldab, ipiv.data()), 6);
    std::vector<double> b(n, 1.0);
    ASSERT_EQ(callGbtrs(false, 'N', n, kl, ku, 1, ab.data(), g.ldab, ipiv.data(), b.data(), n), vexaNoError);
    // Dividing by the zero pivot gives an infinity or a NaN depending on the numerator, and
    // isfinite rejects both.
    EXPECT_TRUE(std::any_of(b.begin(), b.end(), [](double v) { return !std::isfinite(v); }));
}

// A negative info is the position of the rejected argument, counting trans as 1, ab as 6 and ldb
// as 10.
struct ArgumentCase {
    char trans;
    int n, kl, ku, nrhs, ldab, ldb;
    bool nullAb, nullPiv, nullB;
    int info;
};

TEST_F(BandTest, GbtrsArgumentChecks) {
    // With kl = ku = 1 the smallest valid ldab is 4, so 3 gives -7. The last rows fix the order of
    // checks: null pointers are accepted when n or nrhs is 0, but a bad ldab or ldb is still
    // reported for such an empty call.
    const ArgumentCase cases[] = {
        {'C', 4, 1, 1, 1, 4, 4, false, false, false, -1}, {'x', 4, 1, 1, 1, 4, 4, false, false, false, -1},
        {'N', -1, 1, 1, 1, 4, 4, false, false, false, -2}, {'N', 4, -1, 1, 1, 4, 4, false, false, false, -3},
        {'N', 4, 1, -1, 1, 4, 4, false, false, false, -4}, {'N', 4, 1, 1, -1, 4, 4, false, false, false, -5},
        {'N', 4, 1, 1, 1, 3, 4, false, false, false, -7},  {'N', 4, 1, 1, 1, 4, 3, false, false, false, -10},
        {'N', 4, 1, 1, 1, 4, 4, true, false, false, -6},   {'N', 4, 1, 1, 1, 4, 4, false, true, false, -8},
        {'N', 4, 1, 1, 1, 4, 4, false, false, true, -9},   {'N', 0, 1, 1, 1, 4, 1, true, true, true, 0},
        {'T', 4, 1, 1, 0, 4, 4, true, true, true, 0},      {'N', 0, 1, 1, 1, 3, 1, true, true, true, -7},
        {'N', 4, 1, 1, 0, 4, 3, true, true, true, -10},
    };
    DeviceArray<float> dAB(64), dB(64);
    // One-based pivots that name their own row, so they are valid and request no interchange.
    DeviceArray<int> dPiv(std::vector<int>{1, 2, 3, 4});
    std::vector<float> hAB(64, 1.f), hB(64, 1.f);
    std::vector<int> hPiv{1, 2, 3, 4};
    for (const ArgumentCase& c : cases)
        for (const bool device : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "trans " << c.trans << " n " << c.n << " info " << c.info
                                              << (device ? " device" : " host"));
            float* ab = c.nullAb ? nullptr : (device ? dAB.get() : hAB.data());
            int* piv = c.nullPiv ? nullptr : (device ? dPiv.get() : hPiv.data());
            float* b = c.nullB ? nullptr : (device ? dB.get() : hB.data());
            const vexaStatus status = callGbtrs(device, c.trans, c.n, c.kl, c.ku, c.nrhs, ab, c.ldab, piv, b, c.ldb);
            EXPECT_EQ(status, c.info == 0 ? vexaNoError : vexaArgumentError);
            // Successful rows follow failing ones, so an info left over from an earlier call would
            // show here.
            EXPECT_EQ(vexaGetErrorInfo(), c.info);
        }
}

}  // namespace
}  // namespace bandtest
