// lartv, largv, lar2v and lasr through both entry forms against the host LAPACK, with
// vectors that interleave in one array (the elements between the strided positions
// belong to another argument and must keep their values), and the argument checks.
#include "AuxTestSupport.h"

#include <cmath>

namespace auxtest {
namespace {

template <class T>
using RotationEntries = AuxTest<T>;
TYPED_TEST_SUITE(RotationEntries, ElementTypes);

// n rotations (cosines, real) of random angles at stride inc.
template <class R>
std::vector<R> cosinesAndSines(int n, int inc, unsigned seed, std::vector<R>& sines) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> angle(-3.2, 3.2);
    // Slots between the strided positions keep the filler 7. With n = 3 and inc = 2 there are 6
    // slots, and 0, 2 and 4 receive values. The max keeps the vector non-empty when n is 0.
    std::vector<R> c(std::size_t(std::max(n, 1)) * inc, R(7));
    // Copying c gives the sines the same length and the same filler; whatever the caller had in
    // the vector is replaced.
    sines = c;
    for (int k = 0; k < n; ++k) {
        // Cosine and sine come from one angle, so each pair satisfies c * c + s * s = 1 up to
        // rounding.
        const double t = angle(gen);
        c[std::size_t(k) * inc] = R(std::cos(t));
        sines[std::size_t(k) * inc] = R(std::sin(t));
    }
    return c;
}

TYPED_TEST(RotationEntries, LartvOnTwoRowsOfOneMatrix) {
    using T = TypeParam;
    using R = Real<T>;
    // Row 2 belongs to neither vector and has to come back unchanged.
    const int n = 19, ld = 3, incc = 2;  // x and y: rows 0 and 1 of a 3 x n matrix
    std::vector<R> sr;
    const std::vector<R> c = cosinesAndSines<R>(n, incc, 1, sr);
    std::vector<T> s(sr.size());
    // 0.6 + 0.8i has modulus 1, so for complex types |s| equals |sr| and the pair stays a true
    // rotation. Real types keep only 0.6 * sr, which is enough here because both sides of the
    // comparison get the same numbers.
    for (std::size_t k = 0; k < s.size(); ++k) s[k] = makeElement<T>(sr[k] * R(0.6), sr[k] * R(0.8));
    const std::vector<T> m0 = randomVector<T>(std::size_t(ld) * n, 2);
    for (bool device : {false, true}) {
        SCOPED_TRACE(formName(device));
        Array<T> xy(m0, device), ds(s, device);
        Array<R> dc(c, device);
        // x covers offsets 0, 3, 6 and so on, y covers 1, 4, 7 and so on. Each vector lies in the
        // gaps of the other, so an entry that copies back a whole strided range of one could
        // overwrite results of the other.
        ASSERT_EQ((call<family::lartv, T>(device, n, xy.get(), ld, xy.get() + 1, ld, dc.get(), ds.get(), incc)),
                  vexaNoError);
        std::vector<T> want = m0;
        hostLartv(n, want.data(), ld, want.data() + 1, ld, c.data(), s.data(), incc);
        expectClose(xy.values(), want, 4 * eps<T>());
        // The cosines are input only, hence exact equality instead of a tolerance.
        EXPECT_EQ(dc.values(), c);
    }
}

TYPED_TEST(RotationEntries, LargvOnTwoRowsOfOneMatrix) {
    using T = TypeParam;
    using R = Real<T>;
    // With ld = 2 there is no spare row: x and y together fill the matrix. The stride 3 of c
    // leaves two untouched slots after each cosine.
    const int n = 21, ld = 2, incc = 3;
    const std::vector<T> m0 = randomVector<T>(std::size_t(ld) * n, 3);
    const std::vector<R> c0(std::size_t(n) * incc, R(5));  // never read; the gaps keep their values
    for (bool device : {false, true}) {
        SCOPED_TRACE(formName(device));
        Array<T> xy(m0, device);
        Array<R> c(c0, device);
        ASSERT_EQ((call<family::largv, T>(device, n, xy.get(), ld, xy.get() + 1, ld, c.get(), incc)), vexaNoError);
        // largv returns its results in place, with the rotated values in x and the sines in y, so
        // one comparison of the whole matrix covers both outputs.
        std::vector<T> want = m0;
        std::vector<R> wantC = c0;
        hostLargv(n, want.data(), ld, want.data() + 1, ld, wantC.data(), incc);
        expectClose(xy.values(), want, 8 * eps<T>());
        expectClose(c.values(), wantC, 8 * eps<T>());
    }
}

TYPED_TEST(RotationEntries, Lar2vOnThreeRowsOfOneMatrix) {
    using T = TypeParam;
    using R = Real<T>;
    const int n = 17, ld = 4, incc = 1;  // x, y, z: rows 0, 1, 2; row 3 is not an argument
    std::vector<R> sr;
    const std::vector<R> c = cosinesAndSines<R>(n, incc, 4, sr);
    std::vector<T> s(sr.size());
    // 0.8 - 0.6i also has modulus 1; the negative imaginary part makes a missing or extra
    // conjugation of s visible for complex types.
    for (std::size_t k = 0; k < s.size(); ++k) s[k] = makeElement<T>(sr[k] * R(0.8), -sr[k] * R(0.6));
    std::vector<T> m0 = randomVector<T>(std::size_t(ld) * n, 5);
    for (int k = 0; k < n; ++k)  // x and y are real parts of Hermitian diagonals
        for (int r = 0; r < 2; ++r) m0[r + std::size_t(k) * ld] = makeElement<T>(vexa::realPart(m0[r + k * ld]));
    for (bool device : {false, true}) {
        SCOPED_TRACE(formName(device));
        Array<T> xyz(m0, device), ds(s, device);
        Array<R> dc(c, device);
        // The three vectors share the single increment ld, and their starting points one element
        // apart select the rows.
        ASSERT_EQ((call<family::lar2v, T>(device, n, xyz.get(), xyz.get() + 1, xyz.get() + 2, ld, dc.get(), ds.get(),
                                          incc)),
                  vexaNoError);
        std::vector<T> want = m0;
        hostLar2v(n, want.data(), want.data() + 1, want.data() + 2, ld, c.data(), s.data(), incc);
        expectClose(xyz.values(), want, 8 * eps<T>());
    }
}

// With n = 0 the host form reads and writes nothing; the device form still tests its
// pointers and increments.
TYPED_TEST(RotationEntries, EmptyVectorsOfRotations) {
    using T = TypeParam;
    using R = Real<T>;
    // Every array holds a distinct value, so an element written by mistake can be recognised.
    T x[1] = {T(1)}, y[1] = {T(2)}, z[1] = {T(3)}, s[1] = {T(4)};
    R c[1] = {R(5)};
    EXPECT_EQ((call<family::lartv, T>(false, 0, x, 1, y, 1, c, s, 1)), vexaNoError);
    EXPECT_EQ((call<family::largv, T>(false, 0, x, 1, y, 1, c, 1)), vexaNoError);
    EXPECT_EQ((call<family::lar2v, T>(false, 0, x, y, z, 1, c, s, 1)), vexaNoError);
    EXPECT_EQ(x[0], T(1));
    EXPECT_EQ(c[0], R(5));
    // A null x, a zero incc and a zero incx are each reported although there is nothing to rotate.
    // The numbers are argument positions: incc is the 7th argument of largv, incx the 5th of
    // lar2v.
    expectEntryCheck(call<family::lartv, T>(true, 0, static_cast<T*>(nullptr), 1, y, 1, c, s, 1), -2);
    expectEntryCheck(call<family::largv, T>(true, 0, x, 1, y, 1, c, 0), -7);
    expectEntryCheck(call<family::lar2v, T>(true, 0, x, y, z, 0, c, s, 1), -5);
}

TYPED_TEST(RotationEntries, LasrMatchesTheHostForEverySidePivotAndDirection) {
    using T = TypeParam;
    using R = Real<T>;
    // lda exceeds m by 2, and the padding rows are compared along with the matrix.
    const int m = 13, n = 9, lda = 15;
    for (bool device : {false, true})
        for (char side : {'L', 'r'})
            for (char pivot : {'V', 't', 'B'})
                for (char direct : {'F', 'b'}) {
                    SCOPED_TRACE(testing::Message() << formName(device) << " " << side << pivot << direct);
                    // Rotations act on pairs of rows from the left and pairs of columns from the
                    // right, so there is one fewer than that dimension: 12 for side L, 8 for side
                    // R.
                    const int rotations = (side == 'L' ? m : n) - 1;
                    std::vector<R> s;
                    // The pivot letter is added as its character code, so each combination of side
                    // and pivot draws its own angles, while both directions of a combination share
                    // them.
                    const std::vector<R> c = cosinesAndSines<R>(rotations, 1, rotations + pivot, s);
                    const std::vector<T> a0 = randomVector<T>(std::size_t(lda) * n, 6);
                    Array<T> a(a0, device);
                    Array<R> dc(c, device), ds(s, device);
                    ASSERT_EQ((call<family::lasr, T>(device, side, pivot, direct, m, n, dc.get(), ds.get(), a.get(),
                                                     lda)),
                              vexaNoError);
                    std::vector<T> want = a0;
                    hostLasr(side, pivot, direct, m, n, c.data(), s.data(), want.data(), lda);
                    // The tolerance follows the longest chain of updates. With a fixed pivot row
                    // or column that line takes part in every rotation, so side L allows 4 * 12 =
                    // 48 eps and side R 32.
                    expectClose(a.values(), want, R(4 * rotations) * eps<T>());
                }
}

TYPED_TEST(RotationEntries, ArgumentChecks) {
    using T = TypeParam;
    using R = Real<T>;
    for (bool device : {false, true}) {
        Array<T> vectors(std::vector<T>(16), device);
        Array<R> reals(std::vector<R>(16), device);
        T* v = vectors.get();
        R* r = reals.get();
        // One set of arguments serves both routines. largv takes no s, so a null s is accepted
        // there, and incc moves from position 8 to 7; the last two members hold the expected info
        // for each.
        struct Vectors {
            int n;
            T *x, *y;
            int incx, incy;
            R* c;
            T* s;
            int incc, lartv, largv;
        };
        // The accepted last row keeps x, y and s apart at offsets 0, 2 and 4, two elements each.
        const Vectors cases[] = {
            {-1, v, v, 1, 1, r, v, 1, -1, -1},     {2, nullptr, v, 1, 1, r, v, 1, -2, -2},
            {2, v, v, 0, 1, r, v, 1, -3, -3},      {2, v, nullptr, 1, 1, r, v, 1, -4, -4},
            {2, v, v, 1, 0, r, v, 1, -5, -5},      {2, v, v, 1, 1, nullptr, v, 1, -6, -6},
            {2, v, v, 1, 1, r, nullptr, 1, -7, 0}, {2, v, v, 1, 1, r, v, 0, -8, -7},
            {2, v, v + 2, 1, 1, r, v + 4, 1, 0, 0},
        };
        for (const Vectors& c : cases) {
            SCOPED_TRACE(testing::Message() << formName(device) << " lartv " << c.lartv << " largv " << c.largv);
            expectEntryCheck(call<family::lartv, T>(device, c.n, c.x, c.incx, c.y, c.incy, c.c, c.s, c.incc),
                             c.lartv);
            expectEntryCheck(call<family::largv, T>(device, c.n, c.x, c.incx, c.y, c.incy, c.c, c.incc), c.largv);
        }
        // Positions for lar2v: x, y and z are 2 to 4, their common increment is 5, then c, s and
        // incc are 6 to 8.
        struct Pairs {
            int n;
            T *x, *y, *z;
            int incx;
            R* c;
            T* s;
            int incc, info;
        };
        const Pairs pairs[] = {
            {-1, v, v, v, 1, r, v, 1, -1},      {1, nullptr, v, v, 1, r, v, 1, -2}, {1, v, nullptr, v, 1, r, v, 1, -3},
            {1, v, v, nullptr, 1, r, v, 1, -4}, {1, v, v, v, 0, r, v, 1, -5},       {1, v, v, v, 1, nullptr, v, 1, -6},
            {1, v, v, v, 1, r, nullptr, 1, -7}, {1, v, v, v, 1, r, v, 0, -8},       {2, v, v + 2, v + 4, 1, r, v + 6, 1, 0},
        };
        for (const Pairs& c : pairs) {
            SCOPED_TRACE(testing::Message() << formName(device) << " lar2v " << c.info);
            expectEntryCheck(call<family::lar2v, T>(device, c.n, c.x, c.y, c.z, c.incx, c.c, c.s, c.incc), c.info);
        }
        // letters holds side, pivot and direct in that order, which are arguments 1 to 3; m and n
        // are 4 and 5, and lda is 9.
        struct Sequence {
            const char* letters;
            int m, n;
            R *c, *s;
            T* a;
            int lda, info;
        };
        // The rows also fix the order of the checks. Bad letters are reported even when m is 0,
        // but m = 0 is accepted before n = -3 or lda = 0 is looked at. Side L with m = 1, or side
        // R with n = 1, means no rotations: c and s may be null, yet a null matrix still gives -8
        // and lda = 2 for 3 rows gives -9.
        const Sequence sequences[] = {
            {"XVF", 0, 3, r, r, v, 1, -1},           {"LZF", 3, 3, r, r, v, 3, -2},
            {"LVC", 3, 3, r, r, v, 3, -3},           {"lvf", 0, -3, nullptr, nullptr, nullptr, 0, 0},
            {"LVF", -1, 2, r, r, v, 1, -4},          {"LTF", -2, 1, nullptr, nullptr, nullptr, 1, -4},
            {"RVF", 2, -1, r, r, v, 2, -5},          {"LVF", 3, 2, nullptr, r, v, 3, -6},
            {"RBB", 2, 3, r, nullptr, v, 2, -7},     {"LVF", 1, 5, nullptr, nullptr, v, 1, 0},
            {"LVF", 1, 5, nullptr, nullptr, nullptr, 1, -8}, {"RVB", 3, 1, nullptr, nullptr, v, 2, -9},
            {"RVB", 3, 1, nullptr, nullptr, v, 3, 0},
        };
        for (const Sequence& c : sequences) {
            SCOPED_TRACE(testing::Message() << formName(device) << " lasr " << c.letters << " " << c.m << "x" << c.n);
            expectEntryCheck(call<family::lasr, T>(device, c.letters[0], c.letters[1], c.letters[2], c.m, c.n, c.c,
                                                   c.s, c.a, c.lda),
                             c.info);
        }
    }
}

}  // namespace
}  // namespace auxtest
