// Band LU factorisation: factors against the host LAPACK and by their product, both
// paths and both forms, zero pivots, argument checks and the deferred executor.
#include "solvers/GbtrfPbtrfTestSupport.h"

#include <cmath>
#include <string>

namespace bandtest {
namespace {

template <class T>
struct Factored {
    vexaStatus status;
    int info;
    std::vector<T> ab;
    std::vector<int> ipiv;
};

// gbtrf on the fixture through the device or the host form.
template <class T>
Factored<T> factor(bool device, const GeneralBand<T>& g) {
    const int mn = std::min(g.m, g.n);
    Factored<T> r{vexaNoError, 0, g.ab, std::vector<int>(std::size_t(mn), 0)};
    if (device) {
        DeviceArray<T> dAB(g.ab);
        DeviceArray<int> dPiv(std::vector<int>(std::size_t(std::max(mn, 1)), 0));
        r.status = callGbtrf(true, g.m, g.n, g.kl, g.ku, dAB.get(), g.ldab, dPiv.get());
        r.info = vexaGetErrorInfo();
        r.ab = dAB.download();
        r.ipiv = dPiv.download();
        r.ipiv.resize(std::size_t(mn));
    } else {
        r.status = callGbtrf(false, g.m, g.n, g.kl, g.ku, r.ab.data(), g.ldab, r.ipiv.data());
        r.info = vexaGetErrorInfo();
    }
    return r;
}

// The host GBTRF on the same band.
template <class T>
Factored<T> reference(const GeneralBand<T>& g) {
    Factored<T> r{vexaNoError, 0, g.lapackBand(), std::vector<int>(std::size_t(std::min(g.m, g.n)), 0)};
    r.info = hostGbtrf(g.m, g.n, g.kl, g.ku, r.ab.data(), g.ldab, r.ipiv.data());
    return r;
}

// The band positions that hold an element of U or a multiplier of L.
template <class T>
std::vector<T> factorPositions(const GeneralBand<T>& g, const std::vector<T>& ab) {
    const int kv = g.kl + g.ku, h = 2 * g.kl + g.ku + 1;
    std::vector<T> v;
    for (int c = 0; c < g.n; ++c)
        for (int r = 0; r < h; ++r)
            if (r - kv + c >= 0 && r - kv + c < g.m) v.push_back(ab[r + std::size_t(g.ldab) * c]);
    return v;
}

// The factors satisfy P L U = A; pivots agree exactly with the host GBTRF where no near
// tie can turn the choice (the host path, and the blocked path in double precision), and
// then the factors agree up to a forward error that carries the conditioning.
template <class T>
void expectAgreesWithHost(const GeneralBand<T>& g, const Factored<T>& got, const Factored<T>& want) {
    EXPECT_LT(factorResidual(g, got.ab, got.ipiv), 30);
    const bool exactPivots = std::is_same_v<Real<T>, double> || g.kl < vexa::gbtrfBlockSize<T>();
    if (exactPivots) {
        EXPECT_EQ(got.ipiv, want.ipiv);
        const std::vector<T> a = factorPositions(g, got.ab), b = factorPositions(g, want.ab);
        EXPECT_LT(scaledDifference(a, b, maxAbs(b), std::max(g.m, g.n)), 1e4);
    }
    for (int i = 0; i < int(got.ipiv.size()); ++i) {
        ASSERT_GE(got.ipiv[i], i + 1);
        ASSERT_LE(got.ipiv[i], std::min(g.m, i + 1 + g.kl));
    }
    // rows beyond 2 kl + ku + 1 keep their values
    const int h = 2 * g.kl + g.ku + 1;
    for (int c = 0; c < g.n; ++c)
        for (int r = h; r < g.ldab; ++r)
            ASSERT_TRUE(got.ab[r + std::size_t(g.ldab) * c] == g.ab[r + std::size_t(g.ldab) * c]) << r << "," << c;
}

struct Shape {
    int m, n, kl, ku;  // kl and ku as multiples of nb: value = nbFactor * nb + offset
    const char* what;
};

template <class T>
class GbtrfTyped : public BandTest {};
TYPED_TEST_SUITE(GbtrfTyped, ElementTypes);

// Host-only and blocked paths, square and rectangular, both forms.
TYPED_TEST(GbtrfTyped, GbtrfFactorsAsHostLapack) {
    using T = TypeParam;
    const int nb = vexa::gbtrfBlockSize<T>();
    const Shape shapes[] = {
        {150, 150, 1, 1, "narrow band: host path"},
        {nb - 1 + 40, nb + 40, nb - 1, 2, "kl = nb - 1: host path"},
        {3 * nb + 17, 3 * nb + 17, nb, nb / 2, "kl = nb, ku < nb: next panel reaches A13"},
        {3 * nb + 5, 3 * nb + 5, nb + 7, 2 * nb + 3, "wide band: early fetch with A13"},
        {2 * nb + 30, 3 * nb, nb, 5, "n > m"},
        {3 * nb, 2 * nb + 11, nb + 3, nb, "m > n"},
        {50, 40, nb, 3, "one block"},
    };
    for (const Shape& s : shapes)
        for (const bool device : {true, false}) {
            SCOPED_TRACE(std::string(s.what) + (device ? " (device form)" : " (host form)"));
            const GeneralBand<T> g(s.m, s.n, s.kl, s.ku, device ? 0 : 2 * s.kl + s.ku + 4);
            const Factored<T> got = factor(device, g);
            ASSERT_EQ(got.status, vexaNoError);
            const Factored<T> want = reference(g);
            ASSERT_EQ(want.info, 0);
            expectAgreesWithHost(g, got, want);
        }
}

// A zero column: both paths finish the factorisation, write all pivots and the factored
// band (as the host GBTRF does, so that a caller may use them), then report the column.
TYPED_TEST(GbtrfTyped, GbtrfZeroPivot) {
    using T = TypeParam;
    const int nb = vexa::gbtrfBlockSize<T>();
    for (const bool blocked : {true, false}) {
        SCOPED_TRACE(blocked ? "blocked path" : "host path");
        const int n = blocked ? 2 * nb + 20 : 60, kl = blocked ? nb + 2 : 2, ku = blocked ? nb / 2 : 3;
        const int zero = blocked ? nb + 10 : 17;  // one-based column
        GeneralBand<T> g(n, n, kl, ku);
        const int kv = kl + ku;
        for (int i = 0; i < n; ++i) {
            g.a(i, zero - 1) = T(0);
            const int r = kv + i - (zero - 1);
            if (r >= kl && r <= kv + kl) g.ab[r + std::size_t(g.ldab) * (zero - 1)] = T(0);
        }
        const Factored<T> want = reference(g);
        ASSERT_EQ(want.info, zero);
        for (const bool device : {true, false}) {
            SCOPED_TRACE(device ? "device form" : "host form");
            const Factored<T> got = factor(device, g);
            EXPECT_EQ(got.status, vexaDataError);
            EXPECT_EQ(got.info, zero);
            expectAgreesWithHost(g, got, want);
        }
    }
}

// The host path of a 2 x 10 band (kl = 1, ku = 0) with a zero first column: the pivots
// LAPACK writes, (1, 2), reach the caller in both forms.
TEST_F(BandTest, GbtrfHostPathWritesPivotsBeforeAZeroPivotIsReported) {
    const int m = 2, n = 10, kl = 1, ku = 0, ldab = 2 * kl + ku + 1;
    std::vector<double> band(std::size_t(ldab) * n, 1.0);
    band[1] = band[2] = 0;  // A(0, 0) and A(1, 0)
    for (const bool device : {true, false}) {
        std::vector<double> ab = band;
        std::vector<int> ipiv{-1, -1};
        if (device) {
            DeviceArray<double> dAB(ab);
            DeviceArray<int> dPiv(ipiv);
            EXPECT_EQ(callGbtrf(true, m, n, kl, ku, dAB.get(), ldab, dPiv.get()), vexaDataError);
            ipiv = dPiv.download();
        } else {
            EXPECT_EQ(callGbtrf(false, m, n, kl, ku, ab.data(), ldab, ipiv.data()), vexaDataError);
        }
        EXPECT_EQ(vexaGetErrorInfo(), 1);
        EXPECT_EQ(ipiv, (std::vector<int>{1, 2}));
    }
}

// A band scaled near the ends of the range is factored as at scale one: the panel's
// reciprocals are formed with scaling (the complex types would otherwise overflow or
// underflow and report a zero pivot).
TYPED_TEST(GbtrfTyped, GbtrfScaledBandsFactorAsAtScaleOne) {
    using T = TypeParam;
    const bool single = std::is_same_v<Real<T>, float>;
    const double tiny = std::ldexp(1.0, single ? -83 : -560), huge = std::ldexp(1.0, single ? 66 : 520);
    const GeneralBand<T> g(100, 100, 74, 25);
    const Factored<T> atOne = factor(true, g);
    ASSERT_EQ(atOne.status, vexaNoError);
    for (const double scale : {tiny, huge}) {
        SCOPED_TRACE(scale);
        GeneralBand<T> s = g;
        for (T& v : s.ab) v = v * Real<T>(scale);
        const Factored<T> got = factor(true, s);
        EXPECT_EQ(got.status, vexaNoError);
        EXPECT_EQ(got.ipiv, atOne.ipiv);
    }
}

// A NaN pivot is not a zero pivot.
TEST_F(BandTest, GbtrfNanPivotIsNoDataError) {
    const int nb = vexa::gbtrfBlockSize<float>();
    GeneralBand<float> g(nb + 30, nb + 30, nb, 4);
    g.ab[(g.kl + g.ku) + std::size_t(g.ldab) * 3] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(factor(true, g).status, vexaNoError);
}

struct ArgumentCase {
    int m, n, kl, ku;
    bool nullAb;
    int ldab;  // 0: 2 kl + ku + 1
    bool nullPiv;
    int info;
};

TEST_F(BandTest, GbtrfArgumentChecks) {
    const ArgumentCase cases[] = {
        {-1, 5, 1, 1, false, 0, false, -1}, {5, -1, 1, 1, false, 0, false, -2}, {5, 5, -1, 1, false, 0, false, -3},
        {5, 5, 1, -1, false, 0, false, -4}, {5, 5, 1, 1, true, 0, false, -5},   {5, 5, 1, 1, false, 3, false, -6},
        {5, 5, 1, 1, false, 0, true, -7},   {0, 5, 1, 1, true, 0, true, 0},     {5, 0, 1, 1, true, 0, true, 0},
        {0, 0, 2, 1, true, 4, true, -6},    {5, 5, 1, 1, true, 3, true, -5},
    };
    DeviceArray<float> dAB(64);
    DeviceArray<int> dPiv(8);
    std::vector<float> hAB(64, 1.f);
    std::vector<int> hPiv(8, 0);
    for (const ArgumentCase& c : cases)
        for (const bool device : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "m " << c.m << " n " << c.n << " info " << c.info
                                              << (device ? " device" : " host"));
            const int ldab = c.ldab ? c.ldab : std::max(1, 2 * c.kl + c.ku + 1);
            float* ab = c.nullAb ? nullptr : (device ? dAB.get() : hAB.data());
            int* piv = c.nullPiv ? nullptr : (device ? dPiv.get() : hPiv.data());
            const vexaStatus status = callGbtrf(device, c.m, c.n, c.kl, c.ku, ab, ldab, piv);
            EXPECT_EQ(status, c.info == 0 ? vexaNoError : vexaArgumentError);
            EXPECT_EQ(vexaGetErrorInfo(), c.info);
        }
}

// With the deferred executor the panel downloads run only when waited for: a missing wait
// or a download issued too early shows as wrong factors.
TEST_F(BandTest, GbtrfDeferredExecutor) {
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    const int nb = vexa::gbtrfBlockSize<double>();
    for (const Shape& s : {Shape{3 * nb + 5, 3 * nb + 5, nb + 7, 2 * nb + 3, "early fetch"},
                           Shape{3 * nb + 17, 3 * nb + 17, nb, nb / 2, "late fetch"}}) {
        SCOPED_TRACE(s.what);
        const GeneralBand<double> g(s.m, s.n, s.kl, s.ku);
        const Factored<double> got = factor(true, g);
        ASSERT_EQ(got.status, vexaNoError);
        EXPECT_EQ(gpusim::control::queuedOperations(), 0u);
        expectAgreesWithHost(g, got, reference(g));
    }
}

// A failing device allocation is status 5, and nothing is left allocated.
TEST_F(BandTest, GbtrfAllocationFailure) {
    const int nb = vexa::gbtrfBlockSize<float>();
    const GeneralBand<float> g(nb + 20, nb + 20, nb, 3);
    gpusim::control::failNextHostAllocations(1);
    EXPECT_EQ(factor(true, g).status, vexaInsufficientMemory);
    EXPECT_EQ(factor(true, g).status, vexaNoError);
}

}  // namespace
}  // namespace bandtest
