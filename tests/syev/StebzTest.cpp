// Bisection against the host LAPACK eigenvalues: all eigenvalues and an index range of a
// large matrix (two refinement launches), glued Wilkinson clusters, value windows with
// eigenvalues on their ends, an all-zero matrix, the block description, n = 1 without
// e; tolerances wider than the spectrum; the count cleared and checked, the iteration
// count's cap, the argument table.
#include "syev/Bisection.h"
#include "syev/Stebz.h"
#include "syev/SyevTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace syevtest {
namespace {

using RealTypes = ::testing::Types<float, double>;

template <class R>
class StebzTest : public TypedSyevTest<R> {};
TYPED_TEST_SUITE(StebzTest, RealTypes);

// Symmetric tridiagonal matrix of order n: d holds the n diagonal entries and e the n - 1
// off-diagonal ones, so e is empty for n = 1.
template <class R>
struct Tridiagonal {
    std::vector<R> d, e;
    int n() const { return int(d.size()); }
    // Eigenvalues ascending, from the host LAPACK.
    std::vector<R> eigenvalues() const {
        // The host routine overwrites both arrays, so it gets copies and the same matrix can still
        // be passed to runStebz afterwards.
        std::vector<R> w = d, we = e;
        // At least one element, so that the pointer for e is valid when n = 1.
        we.resize(static_cast<std::size_t>(std::max(1, n() - 1)));
        // With 'N' no eigenvectors are formed; one dummy element with leading dimension 1 fills
        // the argument.
        R none = 0;
        lapackSteqr<R>('N', n(), w.data(), we.data(), &none, 1);
        return w;
    }
};

template <class R>
Tridiagonal<R> randomTridiagonal(int n, unsigned seed) {
    // The two seeds differ so that the off-diagonal does not repeat the diagonal; a fixed seed
    // gives the same matrix on each run.
    Tridiagonal<R> t{basictest::randomVector<R>(static_cast<std::size_t>(n), seed),
                     basictest::randomVector<R>(static_cast<std::size_t>(std::max(0, n - 1)), seed + 1)};
    return t;
}

// Wilkinson matrices W21+ glued by small off-diagonal elements: clusters of eigenvalues
// that agree to many digits.
template <class R>
Tridiagonal<R> gluedWilkinson(int blocks, R glue) {
    Tridiagonal<R> t;
    for (int b = 0; b < blocks; ++b) {
        // The diagonal runs 10, 9, ..., 0, ..., 9, 10.
        for (int i = 0; i < 21; ++i) t.d.push_back(R(std::abs(10 - i)));
        for (int i = 0; i < 20; ++i) t.e.push_back(R(1));
        // No glue follows the last block, which keeps e one shorter than d: six blocks give 126
        // diagonal and 6 * 20 + 5 = 125 off-diagonal entries.
        if (b + 1 < blocks) t.e.push_back(glue);
    }
    return t;
}

// Both counts start at -1, which no successful call reports, so an output that was never written
// fails the comparison in the test.
struct Found {
    int m = -1, nsplit = -1;
};

// stebz in the device form; w receives n values, the first m of them the eigenvalues.
template <class R>
Found runStebz(const Tridiagonal<R>& t, char range, R vl, R vu, int il, int iu, R abstol, std::vector<R>& w,
               std::vector<int>* iblock = nullptr, std::vector<int>* isplit = nullptr) {
    const int n = t.n();
    // Only the size of the incoming w matters: the device array starts at -7 throughout, so a zero
    // found after the call was written by it. An empty e becomes one element to give the call a
    // real pointer.
    basictest::DeviceArray<R> dD(t.d), dE(t.e.empty() ? std::vector<R>(1) : t.e), dW(std::vector<R>(w.size(), R(-7)));
    basictest::DeviceArray<int> dB(std::vector<int>(static_cast<std::size_t>(n), -1)),
        dS(std::vector<int>(static_cast<std::size_t>(n), -1));
    Found f;
    // Order 'E' asks for the eigenvalues ascending over the whole matrix rather than block by
    // block, which is what expectEigenvalues relies on.
    EXPECT_EQ(callStebz(true, range, 'E', n, vl, vu, il, iu, abstol, dD.get(), dE.get(), &f.m, &f.nsplit, dW.get(),
                        dB.get(), dS.get()),
              vexaNoError);
    w = dW.download();
    if (iblock) *iblock = dB.download();
    if (isplit) *isplit = dS.download();
    return f;
}

// Compares got[0 .. count) with want[first .. first + count), where first counts from zero while
// il counts from one: il = 5, iu = 290 means first = 4 and count = 286. The entries of got past
// count must be exactly zero, so w has to be cleared beyond the m values found.
template <class R>
void expectEigenvalues(const std::vector<R>& got, const std::vector<R>& want, int first, int count, int n) {
    std::vector<R> part(want.begin() + first, want.begin() + first + count);
    EXPECT_LT(eigenvalueAgreement(got, part, count, n), 30.0);
    EXPECT_TRUE(ascending(got, count));
    for (std::size_t i = std::size_t(count); i < got.size(); ++i) EXPECT_EQ(got[i], R(0)) << "w(" << i << ")";
}

TYPED_TEST(StebzTest, IndexRangeAcrossTwoRefinementLaunches) {
    using R = TypeParam;
    const auto t = randomTridiagonal<R>(1000, 3);
    const auto want = t.eigenvalues();
    std::vector<R> w(1000);
    std::vector<int> iblock, isplit;
    // The launch counter is looked up by the kernel's full name, template arguments included, so
    // the string has to follow the element type.
    const std::string refinement = std::is_same_v<R, float> ? "convergeEigenvalues<float, 32>"
                                                            : "convergeEigenvalues<double, 32>";
    // Taken before the call because the test needs the difference, not the running total.
    const long launches = gpusim::control::launches(refinement);
    const Found f = runStebz<R>(t, 'I', 0, 0, 1, 257, 0, w, &iblock, &isplit);
    EXPECT_EQ(f.m, 257);
    // No off-diagonal element is small enough to split this matrix, so it counts as one block.
    EXPECT_EQ(f.nsplit, 1);
    expectEigenvalues(w, want, 0, 257, 1000);
    EXPECT_EQ(gpusim::control::launches(refinement) - launches, 2);
    // The block number is expected in all n entries, not only in the first m = 257. The single
    // block ends at row 1000, counted from one, which is what isplit(1) holds.
    EXPECT_EQ(std::count(iblock.begin(), iblock.end(), 1), 1000);
    EXPECT_EQ(isplit[0], 1000);
}

// A separate fixture without a type parameter, so the large run over the full spectrum is done for
// double only.
class StebzAll : public vexatest::StartedLibrary {};

TEST_F(StebzAll, EveryEigenvalueOfALargeMatrix) {
    const auto t = randomTridiagonal<double>(1000, 9);
    std::vector<double> w(1000);
    const Found f = runStebz<double>(t, 'A', 0, 0, 0, 0, 0, w);
    EXPECT_EQ(f.m, 1000);
    expectEigenvalues(w, t.eigenvalues(), 0, 1000, 1000);
}

TYPED_TEST(StebzTest, GluedWilkinsonClusters) {
    using R = TypeParam;
    const auto t = gluedWilkinson<R>(6, R(1e-5));
    const int n = t.n();
    std::vector<R> w(static_cast<std::size_t>(n));
    const Found f = runStebz<R>(t, 'A', 0, 0, 0, 0, 0, w);
    EXPECT_EQ(f.m, n);
    expectEigenvalues(w, t.eigenvalues(), 0, n, n);
}

TYPED_TEST(StebzTest, ValueWindows) {
    using R = TypeParam;
    // a matrix of known spectrum 1 ... 40: the window (10.5, 20.5] holds 11 ... 20
    std::vector<R> lambda;
    for (int i = 1; i <= 40; ++i) lambda.push_back(R(i));
    const auto t = randomTridiagonal<R>(40, 21);
    std::vector<R> w(40);
    const auto want = t.eigenvalues();
    // Each end lies midway between two neighbouring reference eigenvalues, the 10th and 11th, then
    // the 20th and 21st. Rounding in either solver therefore cannot move a value across an end,
    // and the count of 10 is exact.
    const R vl = (want[9] + want[10]) / 2, vu = (want[19] + want[20]) / 2;
    Found f = runStebz<R>(t, 'V', vl, vu, 0, 0, 0, w);
    EXPECT_EQ(f.m, 10);
    expectEigenvalues(w, want, 10, 10, 40);
    // an empty window, and vl = vu
    f = runStebz<R>(t, 'V', R(50), R(60), 0, 0, 0, w);
    EXPECT_EQ(f.m, 0);
    for (R x : w) EXPECT_EQ(x, R(0));
    // Also covers the lower case letter. The interval (vl, vl] is half open and holds nothing, yet
    // it is a valid argument.
    f = runStebz<R>(t, 'v', vl, vl, 0, 0, 0, w);
    EXPECT_EQ(f.m, 0);
}

// Eigenvalues exactly on the ends of the window: (vl, vu] leaves out vl and takes vu
// (and the value just above vl), at every magnitude.
TYPED_TEST(StebzTest, WindowEndsAreExact) {
    using R = TypeParam;
    for (R scale : {R(1), R(3), R(1000)}) {
        const R vl = R(2) * scale, vu = R(5) * scale;
        const R above = std::nextafter(vl, R(10) * scale);
        // With a zero off-diagonal the eigenvalues are the diagonal entries themselves, so the
        // ends are hit exactly and the results can be compared with ==. For scale 1 the diagonal
        // is 7, 5, 2, 3, the next number above 2, and -1; the window (2, 5] keeps three of them,
        // returned in ascending order.
        Tridiagonal<R> t{{R(7) * scale, vu, vl, R(3) * scale, above, R(-1)}, std::vector<R>(5, R(0))};
        std::vector<R> w(6);
        const Found f = runStebz<R>(t, 'V', vl, vu, 0, 0, 0, w);
        ASSERT_EQ(f.m, 3) << scale;
        EXPECT_EQ(w[0], above);
        EXPECT_EQ(w[1], R(3) * scale);
        EXPECT_EQ(w[2], vu);
    }
}

TYPED_TEST(StebzTest, DeferredExecutor) {
    using R = TypeParam;
    // Selected before the arrays are created and the call is made, so the whole solve runs under
    // this executor.
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    const auto t = randomTridiagonal<R>(300, 31);
    std::vector<R> w(300);
    const Found f = runStebz<R>(t, 'I', 0, 0, 5, 290, 0, w);
    EXPECT_EQ(f.m, 286);
    expectEigenvalues(w, t.eigenvalues(), 4, 286, 300);
}

TYPED_TEST(StebzTest, ZeroMatrixAndDefaultTolerance) {
    using R = TypeParam;
    Tridiagonal<R> t{std::vector<R>(12, R(0)), std::vector<R>(11, R(0))};
    std::vector<R> w(12, R(1));
    const Found f = runStebz<R>(t, 'A', 0, 0, 0, 0, 0, w);
    EXPECT_EQ(f.m, 12);
    for (R x : w) EXPECT_EQ(x, R(0));
}

// A tolerance wider than the interval searched, up to infinity, leaves the values inside
// it: within the Gershgorin bounds and within the window, finite. The zero matrix keeps
// its exact zeros whatever the tolerance.
TYPED_TEST(StebzTest, TolerancesWiderThanTheSpectrum) {
    using R = TypeParam;
    using limits = std::numeric_limits<R>;
    const auto t = randomTridiagonal<R>(40, 41);
    const auto want = t.eigenvalues();
    // By Gershgorin's theorem no eigenvalue exceeds this sum in magnitude. The first and last rows
    // have one off-diagonal neighbour instead of two.
    R bound = 0;  // the largest row sum of |T|
    for (int i = 0; i < 40; ++i)
        bound = std::max(bound, std::fabs(t.d[std::size_t(i)]) + (i > 0 ? std::fabs(t.e[std::size_t(i - 1)]) : R(0)) +
                                    (i < 39 ? std::fabs(t.e[std::size_t(i)]) : R(0)));
    // Slack for rounding, relative to the bound: about 4.8e-4 for float and 8.9e-13 for double.
    bound *= 1 + 100 * 40 * limits::epsilon();
    const R vl = (want[9] + want[10]) / 2, vu = (want[19] + want[20]) / 2;
    const Tridiagonal<R> zero{std::vector<R>(12, R(0)), std::vector<R>(11, R(0))};
    // Doubling the last two values gives infinity, so the list covers tolerances with which plain
    // arithmetic leaves the finite range.
    for (R abstol : {R(1e3), limits::max() / 1024, limits::max(), limits::infinity()}) {
        SCOPED_TRACE(testing::Message() << "abstol " << abstol);
        std::vector<R> w(40);
        Found f = runStebz<R>(t, 'A', 0, 0, 0, 0, abstol, w);
        ASSERT_EQ(f.m, 40);
        // The comparison is false for a NaN as well, so it also proves the values finite.
        for (R x : w) EXPECT_LE(std::fabs(x), bound);
        f = runStebz<R>(t, 'V', vl, vu, 0, 0, abstol, w);
        ASSERT_EQ(f.m, 10);
        // The count comes out as without a tolerance, and each value must respect the open lower
        // and closed upper end, however coarse the result.
        for (int i = 0; i < 10; ++i) EXPECT_TRUE(vl < w[std::size_t(i)] && w[std::size_t(i)] <= vu) << w[std::size_t(i)];
        std::vector<R> z(12, R(1));
        // Indices 2 to 7 select six of the twelve zeros; the other six entries of z are the
        // cleared tail, so the loop below checks the whole array.
        f = runStebz<R>(zero, 'I', 0, 0, 2, 7, abstol, z);
        ASSERT_EQ(f.m, 6);
        for (R x : z) EXPECT_EQ(x, R(0));
    }
}

TYPED_TEST(StebzTest, HostFormSingleElementWithoutE) {
    using R = TypeParam;
    R d = R(-3.5), w = R(9);
    int iblock = 0, isplit = 0, m = -1, nsplit = -1;
    // The host form takes plain addresses. A matrix of order 1 has no off-diagonal, so a null e is
    // accepted.
    ASSERT_EQ(callStebz(false, 'A', 'B', 1, R(0), R(0), 0, 0, R(0), &d, nullptr, &m, &nsplit, &w, &iblock, &isplit),
              vexaNoError);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(nsplit, 1);
    EXPECT_NEAR(w, R(-3.5), 1e-6);
    EXPECT_EQ(iblock, 1);
    EXPECT_EQ(isplit, 1);
    // n = 0 writes neither m nor nsplit
    m = nsplit = -1;
    // With n = 0 the array arguments may all be null; only m and nsplit still need an address.
    R* const none = nullptr;
    int* const noInt = nullptr;
    ASSERT_EQ(callStebz(false, 'A', 'E', 0, R(0), R(0), 0, 0, R(0), none, none, &m, &nsplit, none, noInt, noInt),
              vexaNoError);
    EXPECT_EQ(m, -1);
    EXPECT_EQ(nsplit, -1);
}

// The count of intervals is cleared before the mapping: with no mapping launched (a
// letter the driver does not map) it reads zero intervals even from poisoned memory.
TYPED_TEST(StebzTest, CountIsClearedAndChecked) {
    using R = TypeParam;
    gpusim::control::setPoison(true);
    const auto t = randomTridiagonal<R>(8, 2);
    basictest::DeviceArray<R> d(t.d), e(t.e), w(8), a512(512), b512(512), aN(8), bN(8);
    basictest::DeviceArray<int> counts(513), cnt(1);
    // A negative start tells a count of zero that was written from an m that was never touched.
    int m = -5;
    // Calls the driver beneath stebz directly, because the argument check would reject the letter
    // 'X' before any work began.
    auto run = [&](char range) {
        vexa::bisectionEigenvalues<R>(range, 8, 1, 8, d.get(), e.get(), R(-4), R(4), R(1e-6), w.get(), &m,
                                      counts.get(), a512.get(), b512.get(), cnt.get(), aN.get(), bN.get());
    };
    EXPECT_EQ(statusOf([&] { run('X'); }).status, vexaNoError);
    EXPECT_EQ(m, 0);
    // a failed read of the count is raised before any refinement is launched
    const long before = gpusim::control::counters().launches;
    // Armed just before the run, so that the failure hits the read of the count. The unchanged m
    // afterwards shows that the error left the output alone.
    gpusim::control::failNextCopy();
    m = -5;
    EXPECT_EQ(statusOf([&] { run('A'); }).status, vexaRuntimeError);
    EXPECT_EQ(m, -5);
    // The names carry template arguments, so the kernel is matched by its prefix. These are
    // totals, which means the earlier run with 'X' must not have launched a refinement either.
    for (const auto& [name, count] : gpusim::control::counters().launchesByKernel)
        EXPECT_TRUE(name.rfind("convergeEigenvalues", 0) != 0 || count == 0) << name;
    EXPECT_EQ(gpusim::control::counters().launches - before, 2);  // the bracketing and the mapping
}

TYPED_TEST(StebzTest, IterationCountIsCapped) {
    using R = TypeParam;
    // A tolerance of zero can never be met, so this call yields the cap that the lines below
    // compare with.
    const int cap = vexa::bisectionIterations<R>(R(1), R(0));
    // A pass divides the interval by 32 and so gains 5 bits. Rounding the mantissa length up to
    // whole passes and adding 2 gives 7 for float (24 bits) and 13 for double (53 bits) as the
    // least acceptable cap.
    EXPECT_GE(cap, (std::numeric_limits<R>::digits + 4) / 5 + 2);
    // A NaN or negative tolerance, or an infinite width, gives no usable logarithm; the count must
    // still be finite so that the refinement ends.
    EXPECT_EQ(vexa::bisectionIterations<R>(R(1), std::numeric_limits<R>::quiet_NaN()), cap);
    EXPECT_EQ(vexa::bisectionIterations<R>(R(1), -R(1)), cap);
    EXPECT_EQ(vexa::bisectionIterations<R>(std::numeric_limits<R>::infinity(), R(1)), cap);
    EXPECT_EQ(vexa::bisectionIterations<R>(R(1), R(1)), 2);  // log(2)/log(32) truncates to 0
    EXPECT_EQ(vexa::bisectionIterations<R>(R(1), std::numeric_limits<R>::denorm_min()), cap);
    // log(2048)/log(32) = 11/5 = 2.2, truncated to 2, plus 2 makes 4.
    EXPECT_EQ(vexa::bisectionIterations<R>(R(1024), R(1)), 4);  // 32^2 = 1024 < 2048 < 32^3
}

TYPED_TEST(StebzTest, ArgumentTable) {
    using R = TypeParam;
    // These pointers only stand for "not null"; the rows differ in which of them are replaced by
    // nullptr.
    const R* p = reinterpret_cast<const R*>(kValid);
    const int* q = reinterpret_cast<const int*>(kValid);
    // A negative info is minus the position of the argument in stebz's list, abstol being the 8th.
    // Conflicts between two arguments are charged to one of them: vl > vu to vl (-4), il > iu to
    // il (-6), iu > n to iu (-7), so n = 0 with range 'I' and iu = 1 gives -7. Null arrays pass
    // when n = 0, but m and nsplit are required even then.
    const struct {
        char range, order;
        int n;
        R vl, vu;
        int il, iu;
        const R *d, *e;
        const int *m, *nsplit;
        const R* w;
        const int *iblock, *isplit;
        int info;
    } cases[] = {
        {'X', 'E', 3, 0, 1, 1, 1, p, p, q, q, p, q, q, -1},
        {'A', 'X', 3, 0, 1, 1, 1, p, p, q, q, p, q, q, -2},
        {'A', 'E', -1, 0, 1, 1, 1, p, p, q, q, p, q, q, -3},
        {'V', 'E', 3, 2, 1, 1, 1, p, p, q, q, p, q, q, -4},
        {'V', 'E', 3, 1, 1, 1, 1, p, p, q, q, p, q, q, 0},
        {'I', 'E', 3, 0, 1, 2, 1, p, p, q, q, p, q, q, -6},
        {'I', 'E', 3, 0, 1, 0, 1, p, p, q, q, p, q, q, -6},
        {'I', 'E', 3, 0, 1, 1, 4, p, p, q, q, p, q, q, -7},
        {'I', 'E', 0, 0, 1, 1, 1, p, p, q, q, p, q, q, -7},
        {'A', 'E', 3, 0, 1, 1, 1, nullptr, p, q, q, p, q, q, -9},
        {'A', 'E', 3, 0, 1, 1, 1, p, nullptr, q, q, p, q, q, -10},
        {'A', 'E', 1, 0, 1, 1, 1, p, nullptr, q, q, p, q, q, 0},
        {'A', 'E', 3, 0, 1, 1, 1, p, p, nullptr, q, p, q, q, -11},
        {'A', 'E', 0, 0, 1, 1, 1, p, p, q, nullptr, p, q, q, -12},
        {'A', 'E', 3, 0, 1, 1, 1, p, p, q, q, nullptr, q, q, -13},
        {'A', 'E', 3, 0, 1, 1, 1, p, p, q, q, p, nullptr, q, -14},
        {'A', 'E', 3, 0, 1, 1, 1, p, p, q, q, p, q, nullptr, -15},
        {'a', 'b', 0, 0, 1, 1, 1, nullptr, nullptr, q, q, nullptr, nullptr, nullptr, 0},
    };
    for (const auto& c : cases) {
        // The check takes both letters by address, so each row's letters are copied into local
        // variables.
        char range = c.range, order = c.order;
        expectArgumentCheck(statusOf([&] {
                                vexa::stebzCheckArgs<R>(&range, &order, c.n, c.vl, c.vu, c.il, c.iu, R(0), c.d, c.e,
                                                        c.m, c.nsplit, c.w, c.iblock, c.isplit);
                            }),
                            c.info);
    }
}

}  // namespace
}  // namespace syevtest
