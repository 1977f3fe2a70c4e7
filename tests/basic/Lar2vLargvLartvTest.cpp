// The vectors of plane rotations (lar2v, largv, lartv) against the host LAPACK, over
// strided vectors, and their argument checks as tables.
#include "BasicTestSupport.h"

#include "basic/lar2v.h"
#include "basic/largv.h"
#include "basic/lartv.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

extern "C" {
// Compares the device routines LAR2V, LARGV and LARTV with the host LAPACK, whose Fortran entry
// points are declared here and wrapped in overloads so that typed tests can call one name for each
// element type. The check functions are tested with tables, then each launcher runs on strided
// random vectors that are uploaded before the host routine overwrites its own copies. Results are
// compared within a few eps, padding included. The remaining cases cover zero rotations, refused
// launches and offsets beyond the range of int.
void slar2v_(const int*, float*, float*, float*, const int*, const float*, const float*, const int*);
void dlar2v_(const int*, double*, double*, double*, const int*, const double*, const double*, const int*);
// The complex variants take complex arrays as void*, while c keeps its real type: the cosines are
// real in all four variants, and only the sines follow the element type.
void clar2v_(const int*, void*, void*, void*, const int*, const float*, const void*, const int*);
void zlar2v_(const int*, void*, void*, void*, const int*, const double*, const void*, const int*);
// largv has no s argument: it generates the rotations, overwriting x with the resulting r values
// and y with the sines.
void slargv_(const int*, float*, const int*, float*, const int*, float*, const int*);
void dlargv_(const int*, double*, const int*, double*, const int*, double*, const int*);
void clargv_(const int*, void*, const int*, void*, const int*, float*, const int*);
void zlargv_(const int*, void*, const int*, void*, const int*, double*, const int*);
void slartv_(const int*, float*, const int*, float*, const int*, const float*, const float*, const int*);
void dlartv_(const int*, double*, const int*, double*, const int*, const double*, const double*, const int*);
void clartv_(const int*, void*, const int*, void*, const int*, const float*, const void*, const int*);
void zlartv_(const int*, void*, const int*, void*, const int*, const double*, const void*, const int*);
}

namespace basictest {
namespace {

// Fortran takes scalars by address, so the wrappers accept n and the increments by value and pass
// pointers to those local copies.
void hostLar2v(int n, float* x, float* y, float* z, int incx, const float* c, const float* s, int incc) { slar2v_(&n, x, y, z, &incx, c, s, &incc); }
void hostLar2v(int n, double* x, double* y, double* z, int incx, const double* c, const double* s, int incc) { dlar2v_(&n, x, y, z, &incx, c, s, &incc); }
// Complex pointers convert to void* implicitly, so the compiler does not check that x, y, z and s
// reach the right entry point; the clar2v_ and zlar2v_ names must be matched to the precision by
// hand.
void hostLar2v(int n, Complex<float>* x, Complex<float>* y, Complex<float>* z, int incx, const float* c, const Complex<float>* s, int incc) { clar2v_(&n, x, y, z, &incx, c, s, &incc); }
void hostLar2v(int n, Complex<double>* x, Complex<double>* y, Complex<double>* z, int incx, const double* c, const Complex<double>* s, int incc) { zlar2v_(&n, x, y, z, &incx, c, s, &incc); }

void hostLargv(int n, float* x, int incx, float* y, int incy, float* c, int incc) { slargv_(&n, x, &incx, y, &incy, c, &incc); }
void hostLargv(int n, double* x, int incx, double* y, int incy, double* c, int incc) { dlargv_(&n, x, &incx, y, &incy, c, &incc); }
void hostLargv(int n, Complex<float>* x, int incx, Complex<float>* y, int incy, float* c, int incc) { clargv_(&n, x, &incx, y, &incy, c, &incc); }
void hostLargv(int n, Complex<double>* x, int incx, Complex<double>* y, int incy, double* c, int incc) { zlargv_(&n, x, &incx, y, &incy, c, &incc); }

// lartv only reads c and s, hence the const pointers; x and y are updated in place.
void hostLartv(int n, float* x, int incx, float* y, int incy, const float* c, const float* s, int incc) { slartv_(&n, x, &incx, y, &incy, c, s, &incc); }
void hostLartv(int n, double* x, int incx, double* y, int incy, const double* c, const double* s, int incc) { dlartv_(&n, x, &incx, y, &incy, c, s, &incc); }
void hostLartv(int n, Complex<float>* x, int incx, Complex<float>* y, int incy, const float* c, const Complex<float>* s, int incc) { clartv_(&n, x, &incx, y, &incy, c, s, &incc); }
void hostLartv(int n, Complex<double>* x, int incx, Complex<double>* y, int incy, const double* c, const Complex<double>* s, int incc) { zlartv_(&n, x, &incx, y, &incy, c, s, &incc); }

// ---- Argument checks ---------------------------------------------------------------

using RotationVectorCheckTest = PlatformTest;

TEST_F(RotationVectorCheckTest, Lar2vReportsTheFirstBadArgumentEvenForNoRotations) {
    struct Case {
        int n;
        const void *x, *y, *z;
        int incx;
        const void *c, *s;
        int incc, info;
    };
    const void* ok = kValid;
    // Each failing row expects minus the position of its first bad argument. The row with n = -1
    // has everything wrong and reports -1. Unlike lacpy, n = 0 gives no early pass: a null x still
    // reports -2 and incx = 0 still reports -5. Negative increments are refused as well.
    const Case cases[] = {
        {3, ok, ok, ok, 1, ok, ok, 1, 0},
        {0, ok, ok, ok, 1, ok, ok, 1, 0},
        {-1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, -1},
        {0, nullptr, ok, ok, 1, ok, ok, 1, -2},
        {3, ok, nullptr, ok, 1, ok, ok, 1, -3},
        {3, ok, ok, nullptr, 1, ok, ok, 1, -4},
        {0, ok, ok, ok, 0, ok, ok, 1, -5},
        {3, ok, ok, ok, -2, ok, ok, 1, -5},
        {3, ok, ok, ok, 1, nullptr, ok, 1, -6},
        {3, ok, ok, ok, 1, ok, nullptr, 1, -7},
        {3, ok, ok, ok, 1, ok, ok, 0, -8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n=" << c.n << " incx=" << c.incx << " incc=" << c.incc << " info=" << c.info);
        expectArgumentCheck(statusOf([&] { lar2vCheckArgs(c.n, c.x, c.y, c.z, c.incx, c.c, c.s, c.incc); }), c.info);
    }
}

TEST_F(RotationVectorCheckTest, LargvAndLartvReportTheFirstBadArgumentEvenForNoRotations) {
    struct Case {
        int n;
        const void* x;
        int incx;
        const void* y;
        int incy;
        const void *c, *s;
        // One row serves both routines, so it carries an expected info for each.
        int incc, largvInfo, lartvInfo;
    };
    const void* ok = kValid;
    // largv has no s: its c is argument 6 and incc argument 7.
    const Case cases[] = {
        {3, ok, 1, ok, 1, ok, ok, 1, 0, 0},
        {0, ok, 1, ok, 1, ok, ok, 1, 0, 0},
        {-1, nullptr, 0, nullptr, 0, nullptr, nullptr, 0, -1, -1},
        {0, nullptr, 1, ok, 1, ok, ok, 1, -2, -2},
        {0, ok, 0, ok, 1, ok, ok, 1, -3, -3},
        {3, ok, -1, ok, 1, ok, ok, 1, -3, -3},
        {3, ok, 1, nullptr, 1, ok, ok, 1, -4, -4},
        {3, ok, 1, ok, 0, ok, ok, 1, -5, -5},
        {3, ok, 1, ok, 1, nullptr, ok, 1, -6, -6},
        {3, ok, 1, ok, 1, ok, nullptr, 1, 0, -7},
        {3, ok, 1, ok, 1, ok, ok, 0, -7, -8},
        {3, ok, 1, ok, 1, ok, nullptr, -3, -7, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n=" << c.n << " incx=" << c.incx << " incy=" << c.incy
                                        << " incc=" << c.incc);
        // c.s is left out here, so a row whose only fault is a null s passes for largv and fails
        // with -7 for lartv. In the last row both report -7 for different reasons: largv for incc
        // = -3, lartv for the null s that it checks before incc.
        expectArgumentCheck(statusOf([&] { largvCheckArgs(c.n, c.x, c.incx, c.y, c.incy, c.c, c.incc); }),
                            c.largvInfo);
        expectArgumentCheck(statusOf([&] { lartvCheckArgs(c.n, c.x, c.incx, c.y, c.incy, c.c, c.s, c.incc); }),
                            c.lartvInfo);
    }
}

// ---- Results -----------------------------------------------------------------------

template <class T>
using RotationVectorTest = TypedPlatformTest<T>;
TYPED_TEST_SUITE(RotationVectorTest, ElementTypes);

// Counts and increments: one partial block, several blocks, strides on every vector.
struct Shape {
    int n, incx, incy, incc;
};
// Both {600, 2, 3, 2} and {45, 3, 1, 4} use unequal increments, so taking the increment of the
// wrong vector gives wrong results. lar2v ignores incy, since its x, y and z share incx.
const Shape kShapes[] = {{1, 1, 1, 1}, {7, 1, 1, 1}, {300, 1, 1, 1}, {600, 2, 3, 2}, {45, 3, 1, 4}};

// Supplies cosines drawn independently of the sines, so c and s do not form true rotations. That
// is enough here because device and host apply the same formulas to the same numbers. The fixed
// seed makes failures repeatable, and drawing in double before narrowing gives both precisions the
// same sequence up to rounding.
template <class T>
std::vector<Real<T>> randomReals(std::size_t n, unsigned seed) {
    std::vector<Real<T>> v(n);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    for (Real<T>& r : v) r = Real<T>(dist(gen));
    return v;
}

// x and y hold the diagonals and z the off-diagonals of a sequence of 2 x 2 symmetric or Hermitian
// matrices. That is why the three share one increment, and why only the real parts of x and y
// matter.
TYPED_TEST(RotationVectorTest, Lar2vMatchesTheHost) {
    using T = TypeParam;
    for (const Shape& sh : kShapes) {
        SCOPED_TRACE(testing::Message() << "n=" << sh.n << " incx=" << sh.incx << " incc=" << sh.incc);
        // one stride more than needed: elements past the last rotation stay as they are
        const std::size_t lx = std::size_t(sh.n + 1) * sh.incx, lc = std::size_t(sh.n + 1) * sh.incc;
        // complex x and y carry imaginary parts that lar2v must ignore
        std::vector<T> x = randomVector<T>(lx, 1), y = randomVector<T>(lx, 2), z = randomVector<T>(lx, 3);
        std::vector<T> s = randomVector<T>(lc, 4);
        std::vector<Real<T>> c = randomReals<T>(lc, 5);
        // The uploads must come before hostLar2v, which overwrites x, y and z; otherwise the
        // device would start from finished results.
        DeviceArray<T> dx(x), dy(y), dz(z), ds(s);
        DeviceArray<Real<T>> dc(c);
        LAR2V<T>(sh.n, dx.get(), dy.get(), dz.get(), sh.incx, dc.get(), ds.get(), sh.incc);
        ASSERT_EQ(closingCheck().status, vexaNoError);
        hostLar2v(sh.n, x.data(), y.data(), z.data(), sh.incx, c.data(), s.data(), sh.incc);
        const Real<T> tol = 16 * eps<T>();
        expectClose(dx.download(), x, tol);
        expectClose(dy.download(), y, tol);
        expectClose(dz.download(), z, tol);
        // The rotations are input only, so they are compared exactly instead of within the
        // tolerance.
        EXPECT_EQ(dc.download(), c);
        EXPECT_EQ(ds.download(), s);
    }
}

TYPED_TEST(RotationVectorTest, LartvMatchesTheHost) {
    using T = TypeParam;
    for (const Shape& sh : kShapes) {
        SCOPED_TRACE(testing::Message() << "n=" << sh.n << " incx=" << sh.incx << " incy=" << sh.incy
                                        << " incc=" << sh.incc);
        std::vector<T> x = randomVector<T>(std::size_t(sh.n + 1) * sh.incx, 1);
        std::vector<T> y = randomVector<T>(std::size_t(sh.n + 1) * sh.incy, 2);
        std::vector<T> s = randomVector<T>(std::size_t(sh.n + 1) * sh.incc, 3);
        // c and s share incc, so the cosines take their length from s.
        std::vector<Real<T>> c = randomReals<T>(s.size(), 4);
        DeviceArray<T> dx(x), dy(y), ds(s);
        DeviceArray<Real<T>> dc(c);
        LARTV<T>(sh.n, dx.get(), sh.incx, dy.get(), sh.incy, dc.get(), ds.get(), sh.incc);
        ASSERT_EQ(closingCheck().status, vexaNoError);
        hostLartv(sh.n, x.data(), sh.incx, y.data(), sh.incy, c.data(), s.data(), sh.incc);
        // Each output is a short sum of products, so the bound is tighter than the 16 eps used for
        // lar2v.
        expectClose(dx.download(), x, 4 * eps<T>());
        expectClose(dy.download(), y, 4 * eps<T>());
    }
}

// Pairs (f, g) that reach every branch of the generation: g = 0, f = 0, |f| > |g|,
// |f| <= |g|, both tiny or huge (the scaled complex branches), f tiny next to g.
template <class T>
std::vector<std::pair<T, T>> specialPairs() {
    using R = Real<T>;
    // Squaring big gives 16 times the largest finite value and overflows, while squaring tiny
    // gives a sixteenth of the smallest normal value. Both numbers are representable themselves,
    // so a routine that scales first still gets a finite, accurate result. The arithmetic is done
    // in double even when R is float.
    const double big = std::sqrt(double(std::numeric_limits<R>::max())) * 4;
    const double tiny = std::sqrt(double(std::numeric_limits<R>::min())) / 4;
    // This is still a normal number, but so far below 0.75 or 1e4 that f is negligible beside g.
    const double tinier = double(std::numeric_limits<R>::min()) * 64;
    return {
        {makeElement<T>(2, 1), makeElement<T>(0)},
        {makeElement<T>(0), makeElement<T>(-3, 2)},
        {makeElement<T>(0), makeElement<T>(0)},
        {makeElement<T>(5, -1), makeElement<T>(1, 2)},
        {makeElement<T>(-1, 0.5), makeElement<T>(4, 3)},
        {makeElement<T>(big, -big), makeElement<T>(big / 3, big)},
        {makeElement<T>(tiny, tiny), makeElement<T>(-tiny / 2, tiny)},
        {makeElement<T>(tinier, 0), makeElement<T>(0.75, -0.5)},
        {makeElement<T>(3 * tinier, tinier), makeElement<T>(1e4, 1)},
    };
}

// The cosines start as random numbers so that an entry the device fails to write differs from the
// host result, and so that the gaps between strided entries are checked too.
TYPED_TEST(RotationVectorTest, LargvMatchesTheHostOnEveryBranch) {
    using T = TypeParam;
    const auto special = specialPairs<T>();
    for (const Shape& sh : kShapes) {
        SCOPED_TRACE(testing::Message() << "n=" << sh.n << " incx=" << sh.incx << " incy=" << sh.incy
                                        << " incc=" << sh.incc);
        std::vector<T> x = randomVector<T>(std::size_t(sh.n + 1) * sh.incx, 1);
        std::vector<T> y = randomVector<T>(std::size_t(sh.n + 1) * sh.incy, 2);
        std::vector<Real<T>> c = randomReals<T>(std::size_t(sh.n + 1) * sh.incc, 3);
        // The special pairs replace the first random ones, limited by n: the shape with n = 1 sees
        // only the first pair, n = 7 the first seven, and the larger shapes all nine, followed by
        // random pairs.
        for (std::size_t k = 0; k < special.size() && int(k) < sh.n; ++k) {
            x[k * sh.incx] = special[k].first;
            y[k * sh.incy] = special[k].second;
        }
        DeviceArray<T> dx(x), dy(y);
        DeviceArray<Real<T>> dc(c);
        LARGV<T>(sh.n, dx.get(), sh.incx, dy.get(), sh.incy, dc.get(), sh.incc);
        ASSERT_EQ(closingCheck().status, vexaNoError);
        hostLargv(sh.n, x.data(), sh.incx, y.data(), sh.incy, c.data(), sh.incc);
        // All three arrays are outputs of largv: r in x, the sines in y and the cosines in c.
        expectClose(dx.download(), x, 8 * eps<T>());
        expectClose(dy.download(), y, 8 * eps<T>());
        expectClose(dc.download(), c, 8 * eps<T>());
    }
}

TYPED_TEST(RotationVectorTest, NoRotationsLaunchNothing) {
    using T = TypeParam;
    DeviceArray<T> v(std::vector<T>(4, makeElement<T>(1)));
    DeviceArray<Real<T>> c(std::vector<Real<T>>(4, Real<T>(1)));
    // One array can stand for several arguments because no element is touched when n is 0. The
    // pointers must still be non-null, as the checks run even for no rotations.
    LAR2V<T>(0, v.get(), v.get(), v.get(), 1, c.get(), v.get(), 1);
    LARGV<T>(0, v.get(), 1, v.get(), 1, c.get(), 1);
    LARTV<T>(0, v.get(), 1, v.get(), 1, c.get(), v.get(), 1);
    EXPECT_EQ(allLaunches(), 0);
    // The zero incy is argument 5. It raises before the launch, so the count below is still 0.
    EXPECT_EQ(statusOf([&] { LARTV<T>(2, v.get(), 1, v.get(), 0, c.get(), v.get(), 1); }).info, -5);
    EXPECT_EQ(allLaunches(), 0);
}

// A refused launch is not raised by the launcher; the closing check reports it.
TYPED_TEST(RotationVectorTest, RefusedLaunchesSurfaceAtTheClosingCheck) {
    using T = TypeParam;
    DeviceArray<T> x(std::vector<T>(3, makeElement<T>(1))), y(std::vector<T>(3, makeElement<T>(2)));
    DeviceArray<Real<T>> c(std::vector<Real<T>>(3, Real<T>(1)));
    // x and y are passed for more than one argument each; the overlap has no effect because each
    // launch is refused before a thread runs.
    const std::function<void()> launches[] = {
        [&] { LAR2V<T>(3, x.get(), y.get(), x.get(), 1, c.get(), y.get(), 1); },
        [&] { LARGV<T>(3, x.get(), 1, y.get(), 1, c.get(), 1); },
        [&] { LARTV<T>(3, x.get(), 1, y.get(), 1, c.get(), y.get(), 1); },
    };
    for (const auto& launch : launches) {
        // The injected failure applies to the next configuration only, so it is armed again for
        // each routine.
        gpusim::control::failNextConfiguration(cudaErrorInvalidConfiguration);
        EXPECT_EQ(statusOf(launch).status, vexaNoError);
        // Reading the closing check inside the loop ties each error to the routine that caused it.
        const Closing closing = closingCheck();
        EXPECT_EQ(closing.status, vexaRuntimeError);
        EXPECT_EQ(closing.info, int(cudaErrorInvalidConfiguration));
    }
    EXPECT_EQ(allLaunches(), 0);
}

// Rotation i at offset i * inc beyond 2^31 elements: one rotation of x[0], y[0] and one
// of x[inc], y[inc] (the device memory is reserved, only the touched pages are used).
TEST_F(RotationVectorCheckTest, IncrementsReachPast2To31Elements) {
    // inc itself fits in an int, but 2 * inc = 2147483664 exceeds the int maximum of 2147483647.
    // An offset computed as i * inc in int would overflow for the third rotation.
    const int inc = (1 << 30) + 8;  // element 2 lies past 2^31
    // Each of the four float arrays takes just over 8 GiB, a little more than 32 GiB together, so
    // the budget is raised to 40 GiB.
    gpusim::control::setMemoryBudget(0, std::size_t(40) << 30);
    // The size_t cast makes the product 64-bit; the + 1 makes room for element 2 * inc.
    DeviceArray<float> x(std::size_t(2) * inc + 1), y(std::size_t(2) * inc + 1);
    DeviceArray<float> c(std::size_t(2) * inc + 1), s(std::size_t(2) * inc + 1);
    for (std::size_t k : {std::size_t(0), std::size_t(inc), std::size_t(2) * inc}) {
        // With c = 0 and s = 1, x becomes 0 * 1 + 1 * 2 = 2 and y becomes 0 * 2 - 1 * 1 = -1,
        // exact in float.
        x.put(k, 1.0f);
        y.put(k, 2.0f);
        c.put(k, 0.0f);
        s.put(k, 1.0f);
    }
    LARTV<float>(3, x.get(), inc, y.get(), inc, c.get(), s.get(), inc);  // (x, y) := (y, -x)
    ASSERT_EQ(closingCheck().status, vexaNoError);
    for (std::size_t k : {std::size_t(0), std::size_t(inc), std::size_t(2) * inc}) {
        // Single elements are read back, since download() would fetch the whole array.
        EXPECT_EQ(x.get(k), 2.0f) << k;
        EXPECT_EQ(y.get(k), -1.0f) << k;
    }
}

}  // namespace
}  // namespace basictest
