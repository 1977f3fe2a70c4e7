// syevx/heevx with eigenvectors where the tridiagonal form splits into blocks (the zero
// matrix, diagonal, block-diagonal and graded matrices) and on repeated and clustered
// eigenvalues: index ranges and value windows against the host xSYEVX/xHEEVX, checked
// by eigenvalues, residual and orthogonality; orthonormal eigenvectors with a loose
// tolerance; the exact eigenvalues of 1 x 1 blocks.
#include "syev/SyevTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace syevtest {
namespace {

template <class T>
class SyevxBlocksTest : public TypedSyevTest<T> {};
TYPED_TEST_SUITE(SyevxBlocksTest, ElementTypes);

template <class T>
Matrix<T> zeroMatrix(int n) {
    Matrix<T> a(n, n, n + 1);
    std::fill(a.values.begin(), a.values.end(), T(0));
    return a;
}

// The Hermitian blocks b placed along the diagonal, zeros elsewhere.
template <class T>
Matrix<T> blockDiagonal(const std::vector<Matrix<T>>& blocks) {
    int n = 0;
    for (const Matrix<T>& b : blocks) n += b.rows;
    Matrix<T> a = zeroMatrix<T>(n);
    int at = 0;
    for (const Matrix<T>& b : blocks) {
        for (int j = 0; j < b.rows; ++j)
            for (int i = 0; i < b.rows; ++i) a(at + i, at + j) = b(i, j);
        at += b.rows;
    }
    return a;
}

template <class T>
Matrix<T> diagonalMatrix(const std::vector<double>& values) {
    std::vector<Matrix<T>> blocks;
    for (double v : values) {
        Matrix<T> b(1, 1);
        b(0, 0) = T(Real<T>(v));
        blocks.push_back(b);
    }
    return blockDiagonal<T>(blocks);
}

// g^(i + j) H(i, j) for a random Hermitian H: entries from 1 down to g^(2n - 2).
template <class T>
Matrix<T> gradedMatrix(int n, double g) {
    Matrix<T> a = hermitianMatrix<T>(n, n + 1, 29);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) a(i, j) = a(i, j) * Real<T>(std::pow(g, i + j));
    return a;
}

// Q diag(1, 1, 1, 2, 2 + 1e-10, 3, 4, 4, 4 + 1e-9, 5, 5, 6) Q^H.
template <class T>
Matrix<T> clusteredMatrix() {
    return matrixWithSpectrum<T>({1, 1, 1, 2, Real<T>(2 + 1e-10), 3, 4, 4, Real<T>(4 + 1e-9), 5, 5, 6}, 41);
}

template <class T>
struct Fixture {
    const char* name;
    Matrix<T> a;
};

// Tridiagonal matrices with zero (or tiny) diagonal entries beside tiny couplings: tiny's
// square underflows, root's falls below the underflow threshold times eps. A coupling
// negligible beside one of its rows must split the matrix there, and a block of tiny
// norm keep its own eigenvectors.
template <class T>
std::vector<Fixture<T>> tinyCouplings() {
    using R = Real<T>;
    const R tiny = 8 * std::numeric_limits<R>::min(), root = std::sqrt(std::numeric_limits<R>::min()) * eps<T>();
    auto make = [](std::vector<R> d, std::vector<R> e) { return tridiagonal<T>(d, e, int(d.size())); };
    return {
        {"zero beside tiny, n = 7", make({2, 0, -1, 1, 1, 0, 0}, {R(-1e-8), -tiny, R(-0.5), 0, -tiny, R(0.5)})},
        {"tiny and root blocks, n = 8",
         make({root, 0, 0, root, tiny, 2, 0, root}, {root, R(-0.0), R(-1e-8), -root, R(-1e-20), R(-1e-16), root})},
        {"a block of root norm beside 2, n = 5", make({root, 0, tiny, 2, tiny}, {root, root * 1024, R(1e-8), -root})},
        {"zeros coupled by root and tiny, n = 5", make({0, 0, 0, 1, 3}, {root, 0, tiny, 0})},
        {"zeros beside 1 + eps, n = 5", make({1, 0, 1 + 4 * eps<T>(), 0, 3}, {tiny, -tiny, root, root})},
    };
}

template <class T>
std::vector<Fixture<T>> fixtures() {
    const bool single = std::is_same_v<Real<T>, float>;
    const Matrix<T> b3 = hermitianMatrix<T>(3, 3, 7), b4 = hermitianMatrix<T>(4, 4, 8);
    return {
        {"zero, n = 2", zeroMatrix<T>(2)},
        {"zero, n = 3", zeroMatrix<T>(3)},
        {"diagonal with repeated values", diagonalMatrix<T>({2, -1, 0.5, -1, 3, 2, 0})},
        {"block diagonal with a repeated block", blockDiagonal<T>({b3, diagonalMatrix<T>({0.25}), b4, b3})},
        {"graded", gradedMatrix<T>(8, single ? 1e-2 : 1e-3)},
        {"repeated and clustered", clusteredMatrix<T>()},
    };
}

// The first gap from index k on that the bisection resolves (n if none).
template <class R>
std::size_t resolvedGap(const std::vector<R>& w, std::size_t k) {
    const double scale = std::max(std::fabs(double(w.front())), std::fabs(double(w.back())));
    for (; k + 1 < w.size(); ++k)
        if (double(w[k + 1]) - double(w[k]) > 1e3 * double(w.size()) * double(eps<R>()) * scale) return k;
    return w.size();
}

struct Selection {
    char range;
    double vl, vu;
    int il, iu;
};

// Index ranges at both ends and inside, the whole spectrum as a window, and a window
// between resolvable gaps.
template <class R>
std::vector<Selection> selections(const std::vector<R>& w) {
    const int n = int(w.size());
    std::vector<Selection> s = {{'I', 0, 0, 1, 1}, {'I', 0, 0, 1, n}, {'I', 0, 0, n, n},
                                {'V', double(w.front()) - 1, double(w.back()) + 1, 0, 0}};
    if (n > 2) s.push_back({'I', 0, 0, 2, n - 1});
    // a window from halfway across one gap to halfway across a later one
    const std::size_t low = resolvedGap(w, 0), high = resolvedGap(w, std::max(low + 1, std::size_t(n / 2)));
    auto cut = [&](std::size_t k) { return (double(w[k]) + double(w[k + 1])) / 2; };
    if (high < w.size()) s.push_back({'V', cut(low), cut(high), 0, 0});
    return s;
}

// The eigenvalues of a, by the host xSYEV / xHEEV.
template <class T>
std::vector<Real<T>> hostEigenvalues(const Matrix<T>& a) {
    Matrix<T> copy = a;
    std::vector<Real<T>> all(static_cast<std::size_t>(a.rows));
    lapackSyev('N', 'L', a.rows, copy.data(), copy.ld, all.data());
    return all;
}

// syevx with eigenvectors on f for each selection, in both triangles and by turns in both
// forms, against the host xSYEVX / xHEEVX on the same call: its eigenvalues, and
// residual and orthogonality below bound (in units of n eps |A|).
template <class T>
void agreeWithTheHost(const Fixture<T>& f, const std::vector<Selection>& chosen, double bound, bool& device) {
    using R = Real<T>;
    const int n = f.a.rows;
    for (const Selection& s : chosen)
        for (char uplo : {'L', 'U'}) {
            device = !device;
            SCOPED_TRACE(testing::Message() << f.name << ": range " << s.range << " (" << s.vl << ", " << s.vu
                                            << "] " << s.il << ":" << s.iu << " uplo " << uplo
                                            << (device ? " device" : " host"));
            const HostSelected<T> want = lapackSyevx<T>(s.range, uplo, f.a, n, R(s.vl), R(s.vu), s.il, s.iu, R(0));
            const int columns = s.range == 'I' ? s.iu - s.il + 1 : n;
            const Selected<T> got =
                runSyevx<T>(device, 'V', s.range, uplo, f.a, n, R(s.vl), R(s.vu), s.il, s.iu, columns);
            expectSelectedPairs(got, f.a, std::vector<R>(want.w.begin(), want.w.begin() + want.m), n, columns,
                                bound);
        }
}

TYPED_TEST(SyevxBlocksTest, SplitTridiagonalsAgreeWithTheHost) {
    using T = TypeParam;
    bool device = true;
    for (const Fixture<T>& f : fixtures<T>()) agreeWithTheHost(f, selections(hostEigenvalues(f.a)), 100, device);
}

// The tridiagonals with zero diagonal entries beside tiny couplings, as dense matrices:
// syevx with eigenvectors over every range, and syev, within 50 n eps |A| in residual
// and orthogonality, status 0, and the eigenvalues the host xSYEVX / xHEEVX finds on the
// same call.
TYPED_TEST(SyevxBlocksTest, ZeroDiagonalBesideTinyCouplings) {
    using T = TypeParam;
    using R = Real<T>;
    bool device = true;
    for (const Fixture<T>& f : tinyCouplings<T>()) {
        const int n = f.a.rows;
        const std::vector<R> all = hostEigenvalues(f.a);
        std::vector<Selection> chosen = selections(all);
        chosen.push_back({'A', 0, 0, 0, 0});
        agreeWithTheHost(f, chosen, 50, device);
        for (bool form : {true, false}) {
            SCOPED_TRACE(testing::Message() << f.name << ": syev" << (form ? " device" : " host"));
            Matrix<T> z(n, n);
            const std::vector<R> w = runSyev<T>(form, 'V', 'L', f.a, n, z);
            EXPECT_LT(eigenvalueAgreement(w, all, n, n, maxNorm(f.a, n, n)), 50.0);
            EXPECT_LT(eigenResidual(f.a, z, w, n, n), 50.0);
            EXPECT_LT(orthogonality(z, n, n), 50.0);
        }
    }
}

// Random Hermitian blocks of the given orders along the diagonal, rows and columns then
// permuted by i -> 7 i mod n (n not a multiple of 7), so that the blocks interleave.
template <class T>
Matrix<T> permutedBlocks(const std::vector<int>& orders, unsigned seed) {
    std::vector<Matrix<T>> blocks;
    for (int k : orders) blocks.push_back(hermitianMatrix<T>(k, k, seed++));
    const Matrix<T> b = blockDiagonal<T>(blocks);
    const int n = b.rows;
    Matrix<T> a = zeroMatrix<T>(n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) a(7 * i % n, 7 * j % n) = b(i, j);
    return a;
}

// An abstol of 1e-3 to 0.4 of the matrix's norm: the eigenvalues lie within it, and the
// eigenvectors stay orthonormal and converge, as they would not from shifts that loose
// (inverse iteration from them mixes neighbouring eigenvectors, or gives up).
TYPED_TEST(SyevxBlocksTest, LooseToleranceKeepsEigenvectorsOrthonormal) {
    using T = TypeParam;
    using R = Real<T>;
    const std::vector<int> shapes[] = {{2, 2, 1}, {3, 1, 4, 2, 3, 2}, {1, 2, 2, 3, 1, 2, 4}, {5, 3, 4, 6}};
    bool device = false;
    unsigned seed = 60;
    for (const std::vector<int>& orders : shapes) {
        const Matrix<T> a = permutedBlocks<T>(orders, seed += 10);
        const int n = a.rows;
        Matrix<T> copy = a;
        std::vector<R> all(static_cast<std::size_t>(n));
        lapackSyev('N', 'L', n, copy.data(), copy.ld, all.data());
        const double norm = maxNorm(a, n, n);
        const Selection selections[] = {{'I', 0, 0, 1, (n + 1) / 2},
                                        {'I', 0, 0, n / 3 + 1, n},
                                        {'V', double(all[std::size_t(n / 4)]) - 1e-3, double(all.back()) / 2, 0, 0}};
        for (double fraction : {1e-3, 1e-2, 0.1, 0.4})
            for (const Selection& s : selections) {
                device = !device;
                const R abstol = R(fraction * norm);
                SCOPED_TRACE(testing::Message() << "blocks of " << orders.size() << ", n = " << n << ": range "
                                                << s.range << " (" << s.vl << ", " << s.vu << "] " << s.il << ":"
                                                << s.iu << " abstol " << abstol << (device ? " device" : " host"));
                const int columns = s.range == 'I' ? s.iu - s.il + 1 : n;
                const Selected<T> got = runSyevx<T>(device, 'V', s.range, 'L', a, n, R(s.vl), R(s.vu), s.il, s.iu,
                                                    columns, abstol);
                ASSERT_EQ(got.status, vexaNoError);
                // the selected indices first ... last - 1 of the ascending spectrum
                auto above = [&](double v) {
                    return int(std::upper_bound(all.begin(), all.end(), R(v)) - all.begin());
                };
                const int first = s.range == 'I' ? s.il - 1 : above(s.vl);
                const int last = s.range == 'I' ? s.iu : above(s.vu);
                ASSERT_EQ(got.m, last - first);
                const double slack = 50 * n * double(eps<T>()) * norm;
                for (int j = 0; j < got.m; ++j)
                    EXPECT_LE(std::fabs(double(got.w[std::size_t(j)]) - double(all[std::size_t(first + j)])),
                              double(abstol) + slack)
                        << "w(" << j + 1 << ")";
                // |A z - w z| within the eigenvalue's error
                EXPECT_LE(eigenResidual(a, got.z, got.w, n, got.m) * n * double(eps<T>()) * norm,
                          double(abstol) + slack);
                EXPECT_LT(orthogonality(got.z, n, got.m), 100.0);
                for (int i = 0; i < n; ++i) EXPECT_EQ(got.ifail[std::size_t(i)], 0);
            }
    }
}

// A matrix whose tridiagonal form splits into 1 x 1 blocks has its diagonal entries as
// eigenvalues, exactly: with a positive abstol (here 2 safmin, where a bisection would stop
// at the underflow threshold) a zero entry still gives 0, whatever the selection, with
// eigenvectors orthonormal and the residual small. In both forms, with and without
// eigenvectors.
TYPED_TEST(SyevxBlocksTest, OneByOneBlocksGiveTheirDiagonalEntriesExactly) {
    using T = TypeParam;
    using R = Real<T>;
    const R abstol = 2 * std::numeric_limits<R>::min();
    const struct {
        const char* name;
        Matrix<T> a;
        std::vector<double> sorted;  // the diagonal in ascending order
    } cases[] = {
        {"zero, n = 5", zeroMatrix<T>(5), {0, 0, 0, 0, 0}},
        {"diagonal with a zero entry", diagonalMatrix<T>({3, -1.5, 0, 0.25, -4, 7}), {-4, -1.5, 0, 0.25, 3, 7}},
        // couplings negligible beside the rows of 1 and -2, yet not beside the zeros
        {"zeros coupled to 1 and -2 by the underflow threshold",
         tridiagonal<T>({0, 1, 0, -2, 0}, std::vector<R>(4, std::numeric_limits<R>::min()), 5),
         {-2, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        const int n = c.a.rows;
        // all, an index range around the zero, and a window holding the zero and what
        // lies above it
        const Selection selections[] = {
            {'A', 0, 0, 0, 0}, {'I', 0, 0, 2, n - 1}, {'I', 0, 0, 1, n}, {'V', -1, 0.5, 0, 0}, {'V', -5, 10, 0, 0}};
        for (const Selection& s : selections)
            for (char jobz : {'V', 'N'})
                for (bool device : {true, false}) {
                    SCOPED_TRACE(testing::Message() << c.name << ": range " << s.range << " (" << s.vl << ", "
                                                    << s.vu << "] " << s.il << ":" << s.iu << " jobz " << jobz
                                                    << (device ? " device" : " host"));
                    std::vector<R> want;
                    for (std::size_t i = 0; i < c.sorted.size(); ++i) {
                        const bool taken = s.range == 'A' ||
                                           (s.range == 'I' && int(i) + 1 >= s.il && int(i) + 1 <= s.iu) ||
                                           (s.range == 'V' && s.vl < c.sorted[i] && c.sorted[i] <= s.vu);
                        if (taken) want.push_back(R(c.sorted[i]));
                    }
                    const int columns = s.range == 'I' ? s.iu - s.il + 1 : n;
                    const Selected<T> got = runSyevx<T>(device, jobz, s.range, 'L', c.a, n, R(s.vl), R(s.vu), s.il,
                                                        s.iu, columns, abstol);
                    ASSERT_EQ(got.status, vexaNoError);
                    ASSERT_EQ(got.m, int(want.size()));
                    for (int j = 0; j < got.m; ++j)
                        EXPECT_EQ(got.w[std::size_t(j)], want[std::size_t(j)]) << "w(" << j + 1 << ")";
                    if (jobz == 'V') {
                        EXPECT_LT(eigenResidual(c.a, got.z, got.w, n, got.m), 10.0);
                        EXPECT_LT(orthogonality(got.z, n, got.m), 10.0);
                    }
                }
    }
}

}  // namespace
}  // namespace syevtest
