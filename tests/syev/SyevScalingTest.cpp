// syev/heev and syevx/heevx on matrices with a known spectrum, scaled by powers of two
// from the underflow threshold to the overflow threshold: every jobz and range, both
// triangles (the other one holding a huge value that must not be read), both forms.
// Among them a pair whose coupling is small beside its diagonal, yet not negligible.
// The eigenvalues divided by the scale are the spectrum, the eigenvectors those of the
// unscaled matrix; a diagonal matrix keeps its entries as eigenvalues, exactly. The
// absolute tolerance of syevx at every scale, from the least positive value to infinity.
#include "syev/SyevTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace syevtest {
namespace {

template <class T>
class SyevScalingTest : public TypedSyevTest<T> {};
TYPED_TEST_SUITE(SyevScalingTest, ElementTypes);

template <class T>
struct KnownSpectrum {
    const char* name;
    Matrix<T> b;                  // Hermitian, both triangles
    std::vector<Real<T>> lambda;  // its eigenvalues, ascending
    bool diagonal;                // its eigenvalues are its entries, exactly
};

// The 2 x 2 block [[2, c], [conj c, 2]] (eigenvalues 1 and 3) with c = 1, or -i for the
// complex types.
template <class T>
T offDiagonal() {
    if constexpr (vexa::isComplex<T>)
        return T(0, -1);
    else
        return T(1);
}

// Blocks [[2, c], [conj c, 2]], 0.5 and 4 (eigenvalues 0.5, 1, 3, 4), rows and columns
// permuted by p so that the blocks interleave.
template <class T>
Matrix<T> permutedBlocks() {
    const int p[] = {2, 0, 3, 1};  // row k of the block matrix is row p[k]
    Matrix<T> a(4, 4);
    std::fill(a.values.begin(), a.values.end(), T(0));
    a(p[0], p[0]) = a(p[1], p[1]) = T(2);
    a(p[1], p[0]) = offDiagonal<T>();
    a(p[0], p[1]) = vexa::conj(offDiagonal<T>());
    a(p[2], p[2]) = T(Real<T>(0.5));
    a(p[3], p[3]) = T(4);
    return a;
}

template <class T>
std::vector<KnownSpectrum<T>> fixtures() {
    using R = Real<T>;
    Matrix<T> pair(2, 2);
    pair(0, 0) = pair(1, 1) = T(2);
    pair(1, 0) = offDiagonal<T>();
    pair(0, 1) = vexa::conj(offDiagonal<T>());
    std::vector<R> spread;  // -3.9, -3.7, ..., 3.9: 40 values
    for (int k = 0; k < 40; ++k) spread.push_back(R(-3.9 + 0.2 * k));
    Matrix<T> diagonal(5, 5);
    std::fill(diagonal.values.begin(), diagonal.values.end(), T(0));
    const std::vector<R> entries = {3, R(-1.5), R(0.25), 7, R(-0.75)};
    for (int i = 0; i < 5; ++i) diagonal(i, i) = T(entries[std::size_t(i)]);
    // [[1, delta c], [delta conj c, 1]], delta = sqrt(eps) / 2 to / 4 (a power of two):
    // eigenvalues 1 - delta and 1 + delta; scaled near the underflow threshold's root,
    // the square of its off-diagonal underflows while the entry is far from negligible
    const R delta = std::ldexp(R(1), int(std::floor(std::log2(double(eps<T>())) / 2)) - 1);
    Matrix<T> coupled = pair;
    coupled(0, 0) = coupled(1, 1) = T(1);
    coupled(1, 0) = offDiagonal<T>() * delta;
    coupled(0, 1) = vexa::conj(offDiagonal<T>()) * delta;
    return {
        {"2 x 2 block", pair, {1, 3}, false},
        {"2 x 2 block with a weak coupling", coupled, {1 - delta, 1 + delta}, false},
        {"permuted blocks", permutedBlocks<T>(), {R(0.5), 1, 3, 4}, false},
        {"dense, n = 40", matrixWithSpectrum<T>(spread, 53), spread, false},
        {"diagonal", diagonal, {R(-1.5), R(-0.75), R(0.25), 3, 7}, true},
    };
}

// Exponents k of the scales 2^k: the least that keeps every nonzero entry of b at or
// above the underflow threshold, the greatest that keeps twice its row sums below the
// overflow threshold, and points across the range between, where the squares of the
// entries under- or overflow.
template <class T>
std::vector<int> scaleExponents(const Matrix<T>& b) {
    using R = Real<T>;
    using limits = std::numeric_limits<R>;
    double smallest = INFINITY, rowSum = 0;
    for (int i = 0; i < b.rows; ++i) {
        double sum = 0;
        for (int j = 0; j < b.rows; ++j) {
            const double x = double(vexa::absValue(b(i, j)));
            if (x > 0) smallest = std::min(smallest, x);
            sum += x;
        }
        rowSum = std::max(rowSum, sum);
    }
    const int least = int(std::ceil(std::log2(double(limits::min()) / smallest)));
    const int greatest = int(std::floor(std::log2(double(limits::max()) / (2 * rowSum))));
    const int lo = limits::min_exponent, hi = limits::max_exponent;
    return {least,          3 * lo / 4, 11 * lo / 20, 3 * lo / 10, 0, 3 * hi / 10, 11 * hi / 20, 3 * hi / 4,
            greatest};
}

// b 2^k with the triangle that uplo leaves out holding a huge value.
template <class T>
Matrix<T> scaled(const Matrix<T>& b, int k, char uplo) {
    const Real<T> huge = std::numeric_limits<Real<T>>::max() / 4;
    Matrix<T> a = b;
    for (int j = 0; j < b.rows; ++j)
        for (int i = 0; i < b.rows; ++i) {
            const bool stored = uplo == 'L' ? i >= j : i <= j;
            a(i, j) = stored ? b(i, j) * std::ldexp(Real<T>(1), k) : T(huge);
        }
    return a;
}

// The values and vectors one call returned; the eigenvalues divided by 2^k.
template <class T>
struct Result {
    vexaStatus status;
    int m;
    std::vector<Real<T>> w;
    Matrix<T> z;
};

template <class T>
Result<T> run(const Call& c, bool device, char uplo, const Matrix<T>& a, int n, int k, int il, int iu,
              Real<T> vl, Real<T> vu, Real<T> abstol = 0) {
    using R = Real<T>;
    Result<T> r{vexaNoError, n, {}, Matrix<T>(n, n)};
    if (c.selected) {
        const int columns = c.range == 'I' ? iu - il + 1 : n;
        const Selected<T> s = runSyevx<T>(device, c.jobz, c.range, uplo, a, n, std::ldexp(vl, k),
                                          std::ldexp(vu, k), il, iu, columns, abstol);
        r = {s.status, s.m, s.w, s.z};
        if (c.jobz == 'V') {
            for (int i = 0; i < n; ++i) EXPECT_EQ(s.ifail[std::size_t(i)], 0);
        }
    } else {
        r.w = runSyev<T>(device, c.jobz, uplo, a, n, r.z);
    }
    r.w.resize(std::size_t(std::max(r.m, 0)));
    for (R& x : r.w) x = std::ldexp(x, -k);
    return r;
}

TYPED_TEST(SyevScalingTest, KnownSpectrumAtEveryScale) {
    using T = TypeParam;
    using R = Real<T>;
    const Call calls[] = {{false, 'N', 'A'}, {false, 'V', 'A'}, {true, 'N', 'A'}, {true, 'V', 'A'},
                          {true, 'N', 'I'},  {true, 'V', 'I'},  {true, 'N', 'V'}, {true, 'V', 'V'}};
    bool device = false;
    for (const KnownSpectrum<T>& f : fixtures<T>()) {
        const int n = f.b.rows;
        // indices il ... iu, and the window (vl, vu] around the same eigenvalues (unscaled)
        const int il = 1 + n / 4, iu = n - n / 4;
        const std::vector<R>& l = f.lambda;
        const R vl = il == 1 ? l.front() - 1 : (l[std::size_t(il - 2)] + l[std::size_t(il - 1)]) / 2;
        const R vu = iu == n ? l.back() + 1 : (l[std::size_t(iu - 1)] + l[std::size_t(iu)]) / 2;
        for (int k : scaleExponents(f.b))
            for (const Call& c : calls) {
                device = !device;
                const char uplo = device ? 'L' : 'U';
                SCOPED_TRACE(testing::Message() << f.name << ", scale 2^" << k << ": "
                                                << (c.selected ? "syevx" : "syev") << " jobz " << c.jobz
                                                << " range " << c.range << " uplo " << uplo
                                                << (device ? " device" : " host"));
                const Matrix<T> a = scaled(f.b, k, uplo);
                const Result<T> got = run<T>(c, device, uplo, a, n, k, il, iu, vl, vu);
                const bool all = c.range == 'A';
                const std::vector<R> want(l.begin() + (all ? 0 : il - 1), l.begin() + (all ? n : iu));
                ASSERT_EQ(got.status, vexaNoError);
                ASSERT_EQ(got.m, int(want.size()));
                EXPECT_LT(eigenvalueAgreement(got.w, want, got.m, n, double(l.back() - l.front())), 50.0);
                if (f.diagonal && c.selected) {
                    EXPECT_EQ(got.w, want);
                }
                if (c.jobz == 'V') {
                    EXPECT_LT(eigenResidual(f.b, got.z, got.w, n, got.m), 100.0);
                    EXPECT_LT(orthogonality(got.z, n, got.m), 100.0);
                }
            }
    }
}

// syevx's abstol is absolute: scaled with the matrix into the safe range, it must keep
// its meaning. A tolerance down to the least positive value (or <= 0, the default) gives
// full accuracy; one of 1/64 is met; one beyond the spectrum's width, up to infinity,
// locates the values only within their Gershgorin bounds (and the window), finite.
// Eigenvectors tighten any tolerance to what inverse iteration needs.
TYPED_TEST(SyevScalingTest, AbsoluteToleranceAtEveryScale) {
    using T = TypeParam;
    using R = Real<T>;
    using limits = std::numeric_limits<R>;
    const Call calls[] = {{true, 'N', 'A'}, {true, 'N', 'I'}, {true, 'N', 'V'}, {true, 'V', 'I'}};
    // tolerances as given, or relative to the unscaled matrix where `scaled` says so
    struct Tolerance {
        R value;
        bool scaled;
    };
    const Tolerance tolerances[] = {{0, false},           {-1, false},           {limits::denorm_min(), false},
                                    {limits::min(), false}, {R(1) / 64, true},    {limits::max() / 1024, false},
                                    {limits::max(), false}, {limits::infinity(), false}};
    const KnownSpectrum<T> f = fixtures<T>()[3];  // dense, n = 40
    const int n = f.b.rows, il = 11, iu = 30;
    const std::vector<R>& l = f.lambda;
    const R vl = (l[std::size_t(il - 2)] + l[std::size_t(il - 1)]) / 2, vu = (l[std::size_t(iu - 1)] + l[std::size_t(iu)]) / 2;
    double rowSum = 0;  // bounds the Gershgorin discs
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        for (int j = 0; j < n; ++j) sum += double(vexa::absValue(f.b(i, j)));
        rowSum = std::max(rowSum, sum);
    }
    bool device = false;
    for (int k : scaleExponents(f.b))
        for (const Tolerance& t : tolerances)
            for (const Call& c : calls) {
                device = !device;
                const char uplo = device ? 'L' : 'U';
                const R abstol = t.scaled ? std::ldexp(t.value, k) : t.value;
                SCOPED_TRACE(testing::Message() << "scale 2^" << k << ", abstol " << abstol << ": jobz " << c.jobz
                                                << " range " << c.range << (device ? " device" : " host"));
                const Result<T> got = run<T>(c, device, uplo, scaled(f.b, k, uplo), n, k, il, iu, vl, vu, abstol);
                const bool all = c.range == 'A';
                const std::vector<R> want(l.begin() + (all ? 0 : il - 1), l.begin() + (all ? n : iu));
                ASSERT_EQ(got.status, vexaNoError);
                ASSERT_EQ(got.m, int(want.size()));
                if (c.jobz == 'V' || !(abstol > 0)) {
                    EXPECT_LT(eigenvalueAgreement(got.w, want, got.m, n, double(l.back() - l.front())), 50.0);
                }
                // within the tolerance (as the unscaled matrix sees it), the Gershgorin
                // bounds and the window
                const double within = std::ldexp(std::fmax(double(abstol), 0), -k) + 50 * n * double(eps<T>()) * rowSum;
                for (int i = 0; i < got.m; ++i) {
                    const double x = double(got.w[std::size_t(i)]);
                    EXPECT_LE(std::fabs(x - double(want[std::size_t(i)])), within) << i;
                    EXPECT_LE(std::fabs(x), rowSum * (1 + 100 * n * double(eps<T>()))) << i;
                    if (c.range == 'V') {
                        EXPECT_TRUE(double(vl) < x && x <= double(vu)) << i << ": " << x;
                    }
                }
                if (c.jobz == 'V') {
                    EXPECT_LT(eigenResidual(f.b, got.z, got.w, n, got.m), 100.0);
                    EXPECT_LT(orthogonality(got.z, n, got.m), 100.0);
                }
            }
}

}  // namespace
}  // namespace syevtest
