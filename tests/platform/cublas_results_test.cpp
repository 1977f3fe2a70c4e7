// Results of the device BLAS against the host BLAS called directly on host copies of the
// same operands, for the four element types, every option letter (either case) and
// positive and negative increments.
#include "cublas_test_support.h"

#include <algorithm>
#include <string>

namespace cublastest {
namespace {

namespace host = gpusim::hostblas;

// Letters of the rank updates: real types take N, T, C; complex symmetric N, T;
// Hermitian N, C.
template <class T>
std::string updateLetters(bool hermitian) {
    // For a real type the flag has no effect, so the Hermitian routines also run with 't' and 'C'.
    // Each string mixes upper and lower case, so one pass over it covers both spellings.
    if (!isComplex<T>) return "NtC";
    return hermitian ? "nC" : "Nt";
}

// A triangular band matrix of order n with k off-diagonals, stored in k + 1 rows, with a
// dominant diagonal (row k of the band for 'U', row 0 for 'L').
template <class T>
std::vector<T> bandMatrix(char uplo, int n, int k, unsigned seed) {
    // The cast comes first so that the element count is computed in std::size_t rather than int.
    std::vector<T> a = randomVector<T>(static_cast<std::size_t>(k + 1) * n, seed);
    // Only a capital 'U' selects the upper layout; a lower-case 'u' would put the diagonal in row
    // 0, so callers convert the letter first.
    const int diagonalRow = uplo == 'U' ? k : 0;
    // Column j starts at j * (k + 1). With k = 4 the diagonal lies at 4, 9, 14 and so on for 'U'
    // and at 0, 5, 10 for 'L', and each diagonal element is raised by 10. The shift grows with k
    // because a row of the triangle has up to k off-diagonal elements, and tbsv divides by the
    // diagonal when it is not taken as unit.
    for (int j = 0; j < n; ++j) a[diagonalRow + static_cast<std::size_t>(j) * (k + 1)] += T(Real<T>(2 * k + 2));
    return a;
}

// Each typed test below is instantiated for every type in ElementTypes, so its body must compile
// for real and complex elements alike.
TYPED_TEST_SUITE(TypedCublasTest, ElementTypes);

TYPED_TEST(TypedCublasTest, LevelOneMatchesHost) {
    using T = TypeParam;
    const int n = 37;
    const T alpha = scalarValue<T>(0.75, -0.5);
    for (auto [incx, incy] : {std::pair{1, 1}, std::pair{2, -3}, std::pair{-1, 2}}) {
        SCOPED_TRACE(testing::Message() << "incx " << incx << " incy " << incy);
        // The exact span of 37 elements at each stride: increments 2 and -3 give 73 and 109. The
        // sign does not change the length, only the end from which the elements are taken.
        const std::size_t lx = 1 + (n - 1) * std::abs(incx), ly = 1 + (n - 1) * std::abs(incy);
        Operands<T> ops({randomVector<T>(lx, 1), randomVector<T>(ly, 2)});

        Blas<T>::copy(n, ops.d(0), incx, ops.d(1), incy);
        host::copy(n, ops.h(0), incx, ops.h(1), incy);
        ops.expectMatchesHost(1);

        // The remaining operations reuse this pair without refilling it, so each starts from the
        // output of the one before. Device and host calls must therefore stay in the same order.
        Operands<T> sw({randomVector<T>(lx, 3), randomVector<T>(ly, 4)});
        Blas<T>::swap(n, sw.d(0), incx, sw.d(1), incy);
        host::swap(n, sw.h(0), incx, sw.h(1), incy);
        sw.expectMatchesHost(1);

        Blas<T>::axpy(n, alpha, sw.d(0), incx, sw.d(1), incy);
        host::axpy(n, alpha, sw.h(0), incx, sw.h(1), incy);
        sw.expectMatchesHost(2);

        // BLAS scal does nothing for an increment that is not positive, so the absolute value is
        // needed for the vector to be scaled at all.
        Blas<T>::scal(n, alpha, sw.d(0), std::abs(incx));
        host::scal(n, alpha, sw.h(0), std::abs(incx));
        // A real factor on a possibly complex vector is a separate routine on the device side; the
        // host side picks it by the argument's type.
        Blas<T>::realScal(n, Real<T>(-2.5), sw.d(1), std::abs(incy));
        host::scal(n, Real<T>(-2.5), sw.h(1), std::abs(incy));
        sw.expectMatchesHost(2);

        // 0.6 and 0.8 satisfy c * c + s * s = 1, so this is a true rotation and the vectors keep
        // their overall size.
        Blas<T>::rot(n, sw.d(0), incx, sw.d(1), incy, Real<T>(0.6), Real<T>(0.8));
        host::rot(n, sw.h(0), incx, sw.h(1), incy, Real<T>(0.6), Real<T>(0.8));
        sw.expectMatchesHost(2);

        const T dotu = fromApi(Blas<T>::dotu(n, sw.d(0), incx, sw.d(1), incy));
        const T dotc = fromApi(Blas<T>::dotc(n, sw.d(0), incx, sw.d(1), incy));
        T hostDotu{}, hostDotc{};
        // The pointers in p follow the order of the list, x then y. The results leave the lambda
        // through the captured references.
        withRoom<T>({{sw.h(0), lx}, {sw.h(1), ly}}, [&](T* const* p) {
            hostDotu = host::dot(false, n, p[0], incx, p[1], incy);
            hostDotc = host::dot(true, n, p[0], incx, p[1], incy);
        });
        EXPECT_LE(scaledDifference<T>({dotu}, {hostDotu}, n), 4.0);
        EXPECT_LE(scaledDifference<T>({dotc}, {hostDotc}, n), 4.0);
        // Without conjugation the two products would agree, as they do for real types. The
        // inequality shows that the complex data can tell dotu from dotc.
        if constexpr (isComplex<T>) {
            EXPECT_NE(dotu, dotc);
        }
    }
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

TYPED_TEST(TypedCublasTest, GemvMatchesHost) {
    using T = TypeParam;
    // lda exceeds m, so every column ends in four elements that do not belong to the matrix.
    const int m = 29, n = 17, lda = 33;
    const T alpha = scalarValue<T>(1.25, 0.5), beta = scalarValue<T>(-0.5, 0.25);
    for (char trans : std::string("NnTtCc")) {
        for (int incx : {1, -2}) {
            SCOPED_TRACE(testing::Message() << "trans " << trans << " incx " << incx);
            // The transposed forms swap the vector lengths: 'N' takes 17 elements of x and gives
            // 29 of y, the others the reverse. At increment -2 the 17 elements span 33.
            const int lenX = hostLetter<T>(trans) == 'N' ? n : m, lenY = hostLetter<T>(trans) == 'N' ? m : n;
            Operands<T> ops({randomVector<T>(lda * n, 5), randomVector<T>(1 + (lenX - 1) * std::abs(incx), 6),
                             randomVector<T>(1 + (lenY - 1) * 2, 7)});
            Blas<T>::gemv(trans, m, n, alpha, ops.d(0), lda, ops.d(1), incx, beta, ops.d(2), 2);
            host::gemv(hostLetter<T>(trans), m, n, alpha, ops.h(0), lda, ops.h(1), incx, beta, ops.h(2), 2);
            ops.expectMatchesHost(std::max(m, n));
        }
    }
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

// A vector with a negative increment is read only within its own elements: on the
// device's guarded memory an over-read would fault. The reference takes the same
// elements in reverse order with increment 1.
TYPED_TEST(TypedCublasTest, GemvWithNegativeIncrementStaysInsideTheVector) {
    using T = TypeParam;
    const int m = 70, n = 45;
    const T alpha = scalarValue<T>(0.75, -0.5), beta = scalarValue<T>(0.5, 0.25);
    std::vector<T> x = randomVector<T>(n, 8);
    // The operands take a copy of x, so reversing the local vector later leaves both sides of
    // operand 1 in their original order.
    Operands<T> ops({randomVector<T>(m * n, 9), x, randomVector<T>(m, 10)});
    // The pointer still names the lowest address: with increment -1 the first element used is
    // x[44] and the last is x[0].
    Blas<T>::gemv('N', m, n, alpha, ops.d(0), m, ops.d(1), -1, beta, ops.d(2), 1);
    std::reverse(x.begin(), x.end());
    withRoom<T>({{ops.h(0), static_cast<std::size_t>(m) * n}, {x.data(), x.size()}, {ops.h(2), std::size_t(m)}},
                [&](T* const* p) { host::gemv('N', m, n, alpha, p[0], m, p[1], 1, beta, p[2], 1); });
    ops.expectMatchesHost(n);
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

TYPED_TEST(TypedCublasTest, SymmetricAndTriangularLevelTwoMatchHost) {
    using T = TypeParam;
    const int n = 23, lda = 26, k = 4;
    const T alpha = scalarValue<T>(0.5, -1.0), beta = scalarValue<T>(2.0, 0.5);
    for (char uplo : std::string("UuLl")) {
        SCOPED_TRACE(testing::Message() << "uplo " << uplo);
        // The host routines are given capital letters, while the device is given the letter as
        // written.
        const char up = static_cast<char>(std::toupper(uplo));
        // Operand 1 is used with increments -3 and 3, which span 1 + 22 * 3 = 67 elements; 3 * n =
        // 69 covers them.
        Operands<T> ops({randomVector<T>(lda * n, 8), randomVector<T>(n * 3, 9), randomVector<T>(n, 10)});
        Blas<T>::hemv(uplo, n, alpha, ops.d(0), lda, ops.d(1), -3, beta, ops.d(2), 1);
        withRoom<T>({{ops.h(0), std::size_t(lda) * n}, {ops.h(1), std::size_t(n) * 3}, {ops.h(2), std::size_t(n)}},
                    [&](T* const* p) { host::hemv(up, n, alpha, p[0], lda, p[1], -3, beta, p[2], 1); });
        ops.expectMatchesHost(n);

        // The roles turn round here: the vector that hemv has just written becomes an input, and
        // the matrix it read is updated. The comparison after this thus covers the chained result.
        Blas<T>::her2(uplo, n, alpha, ops.d(1), 3, ops.d(2), 1, ops.d(0), lda);
        host::her2(up, n, alpha, ops.h(1), 3, ops.h(2), 1, ops.h(0), lda);
        ops.expectMatchesHost(n);

        for (char trans : std::string("NtC")) {
            for (char diag : std::string("nU")) {
                SCOPED_TRACE(testing::Message() << "trans " << trans << " diag " << diag);
                Operands<T> tri(
                    {triangularMatrix<T>(n, lda, 11), randomVector<T>(2 * n, 12), randomVector<T>((k + 1) * n, 13)});
                // trmv overwrites its vector, which at increment -2 spans 45 of the 46 elements.
                Blas<T>::trmv(uplo, trans, diag, n, tri.d(0), lda, tri.d(1), -2);
                host::trmv(up, hostLetter<T>(trans), static_cast<char>(std::toupper(diag)), n, tri.h(0), lda, tri.h(1),
                           -2);
                tri.expectMatchesHost(n);
                // The band is built from the capital letter because bandMatrix recognises only
                // 'U'. The solve gets its own right-hand side, independent of the product above.
                Operands<T> band({bandMatrix<T>(up, n, k, 14), randomVector<T>(n, 15)});
                Blas<T>::tbsv(uplo, trans, diag, n, k, band.d(0), k + 1, band.d(1), 1);
                host::tbsv(up, hostLetter<T>(trans), static_cast<char>(std::toupper(diag)), n, k, band.h(0), k + 1,
                           band.h(1), 1);
                // A solve feeds each computed element into the next ones, so rounding builds up
                // further than in a product and the figure passed is larger, 184 instead of 23.
                band.expectMatchesHost(n * 8);
            }
        }
    }
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

TYPED_TEST(TypedCublasTest, RankOneUpdatesMatchHost) {
    using T = TypeParam;
    const int m = 19, n = 13, lda = 21;
    const T alpha = scalarValue<T>(-0.75, 0.5);
    Operands<T> ops({randomVector<T>(2 * m, 16), randomVector<T>(n, 17), randomVector<T>(lda * n, 18)});
    // The second update adds to the matrix left by the first, so the figure passed rises from 2 to
    // 3. The same x is read backwards here and forwards in gerc.
    Blas<T>::geru(m, n, alpha, ops.d(0), -2, ops.d(1), 1, ops.d(2), lda);
    host::geru(m, n, alpha, ops.h(0), -2, ops.h(1), 1, ops.h(2), lda);
    ops.expectMatchesHost(2);
    Blas<T>::gerc(m, n, alpha, ops.d(0), 2, ops.d(1), 1, ops.d(2), lda);
    host::gerc(m, n, alpha, ops.h(0), 2, ops.h(1), 1, ops.h(2), lda);
    ops.expectMatchesHost(3);
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

// Sizes of the level-3 tests: small ones that run whole on one thread, and large ones,
// not multiples of the tile sizes, that the device BLAS cuts into tiles over its threads.
struct Level3Shape {
    // One ld serves every operand in either orientation, so it must be at least the largest of m,
    // n and k.
    int m, n, k, ld;
};
constexpr Level3Shape kLevel3Shapes[] = {{31, 22, 17, 40}, {300, 259, 150, 310}};

// Runs the level-3 cases of `check` for each shape with the device on four threads
// whatever the machine's cores, so that the large shapes are tiled.
template <class F>
void forEachLevel3Shape(F&& check) {
    gpusim::control::setDeviceThreads(4);
    for (const Level3Shape& shape : kLevel3Shapes) {
        SCOPED_TRACE(testing::Message() << "m " << shape.m << " n " << shape.n << " k " << shape.k);
        check(shape);
    }
}

TYPED_TEST(TypedCublasTest, GemmMatchesHost) {
    using T = TypeParam;
    const T alpha = scalarValue<T>(0.5, 0.25), beta = scalarValue<T>(-1.5, 1.0);
    forEachLevel3Shape([&](const Level3Shape& s) {
        const auto [m, n, k, ld] = s;
        // A transposed operand swaps its rows and columns, so the column count may be m, n or k.
        // Taking the largest gives enough room for all nine letter pairs: 40 * 31 = 1240 elements
        // for the small shape.
        const std::size_t operand = static_cast<std::size_t>(ld) * std::max({m, n, k});
        for (char ta : std::string("NtC"))
            for (char tb : std::string("nTc")) {
                SCOPED_TRACE(testing::Message() << "transa " << ta << " transb " << tb);
                Operands<T> ops({randomVector<T>(operand, 19), randomVector<T>(operand, 20),
                                 randomVector<T>(static_cast<std::size_t>(ld) * n, 21)});
                Blas<T>::gemm(ta, tb, m, n, k, alpha, ops.d(0), ld, ops.d(1), ld, beta, ops.d(2), ld);
                host::gemm(hostLetter<T>(ta), hostLetter<T>(tb), m, n, k, alpha, ops.h(0), ld, ops.h(1), ld, beta,
                           ops.h(2), ld);
                ops.expectMatchesHost(k);
            }
    });
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

TYPED_TEST(TypedCublasTest, SymmetricProductsAndUpdatesMatchHost) {
    using T = TypeParam;
    const T alpha = scalarValue<T>(0.5, -0.75), beta = scalarValue<T>(1.5, 0.5);
    // herk takes both scalars real and her2k takes a real beta, which keeps the diagonal of a
    // Hermitian result real.
    const Real<T> realAlpha = Real<T>(-0.5), realBeta = Real<T>(2);
    forEachLevel3Shape([&](const Level3Shape& s) {
        const auto [m, n, k, ld] = s;
        // The symmetric matrix has order m on the left and n on the right. The rank updates also
        // use this size for operands with k or n columns, which fits because k is below m in both
        // shapes; a new shape must keep k within max(m, n).
        const std::size_t square = static_cast<std::size_t>(ld) * std::max(m, n), wide = std::size_t(ld) * n;
        for (char uplo : std::string("uL")) {
            const char up = static_cast<char>(std::toupper(uplo));
            for (char side : std::string("lR")) {
                SCOPED_TRACE(testing::Message() << "side " << side << " uplo " << uplo);
                const char sd = static_cast<char>(std::toupper(side));
                Operands<T> ops({randomVector<T>(square, 22), randomVector<T>(wide, 23), randomVector<T>(wide, 24)});
                Blas<T>::symm(side, uplo, m, n, alpha, ops.d(0), ld, ops.d(1), ld, beta, ops.d(2), ld);
                host::symm(sd, up, m, n, alpha, ops.h(0), ld, ops.h(1), ld, beta, ops.h(2), ld);
                // Each element sums m terms on the left and n on the right; m is the larger in
                // both shapes, so it serves for either side.
                ops.expectMatchesHost(m);
                Blas<T>::hemm(side, uplo, m, n, alpha, ops.d(0), ld, ops.d(1), ld, beta, ops.d(2), ld);
                host::hemm(sd, up, m, n, alpha, ops.h(0), ld, ops.h(1), ld, beta, ops.h(2), ld);
                ops.expectMatchesHost(m);
            }
            for (bool hermitian : {false, true})
                for (char trans : updateLetters<T>(hermitian)) {
                    SCOPED_TRACE(testing::Message()
                                 << "uplo " << uplo << " trans " << trans << " hermitian " << hermitian);
                    const char tr = hostLetter<T>(trans);
                    Operands<T> ops(
                        {randomVector<T>(square, 25), randomVector<T>(square, 26), randomVector<T>(wide, 27)});
                    // Both updates of a branch run before the single comparison, the second on the
                    // first one's output, so a mismatch may come from either routine.
                    if (hermitian) {
                        Blas<T>::herk(uplo, trans, n, k, realAlpha, ops.d(0), ld, realBeta, ops.d(2), ld);
                        host::herk(up, tr, n, k, realAlpha, ops.h(0), ld, realBeta, ops.h(2), ld);
                        Blas<T>::her2k(uplo, trans, n, k, alpha, ops.d(0), ld, ops.d(1), ld, realBeta, ops.d(2), ld);
                        host::her2k(up, tr, n, k, alpha, ops.h(0), ld, ops.h(1), ld, realBeta, ops.h(2), ld);
                    } else {
                        Blas<T>::syrk(uplo, trans, n, k, alpha, ops.d(0), ld, beta, ops.d(2), ld);
                        host::syrk(up, tr, n, k, alpha, ops.h(0), ld, beta, ops.h(2), ld);
                        Blas<T>::syr2k(uplo, trans, n, k, alpha, ops.d(0), ld, ops.d(1), ld, beta, ops.d(2), ld);
                        host::syr2k(up, tr, n, k, alpha, ops.h(0), ld, ops.h(1), ld, beta, ops.h(2), ld);
                    }
                    ops.expectMatchesHost(2 * k);
                }
        }
    });
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

TYPED_TEST(TypedCublasTest, TriangularProductAndSolveMatchHost) {
    using T = TypeParam;
    const T alpha = scalarValue<T>(1.5, -0.5);
    forEachLevel3Shape([&](const Level3Shape& s) {
        const auto [m, n, k, ld] = s;
        (void)k;
        for (char side : std::string("Lr"))
            for (char uplo : std::string("uL"))
                for (char trans : std::string("NtC"))
                    for (char diag : std::string("Nu")) {
                        SCOPED_TRACE(testing::Message() << "side " << side << " uplo " << uplo << " trans " << trans
                                                        << " diag " << diag);
                        const char sd = static_cast<char>(std::toupper(side));
                        const char up = static_cast<char>(std::toupper(uplo));
                        const char dg = static_cast<char>(std::toupper(diag)), tr = hostLetter<T>(trans);
                        // The triangle multiplies from the left or the right, so for the small
                        // shape its order is 31 or 22.
                        const int order = sd == 'L' ? m : n;
                        Operands<T> ops({triangularMatrix<T>(order, ld, 28), randomVector<T>(std::size_t(ld) * n, 29)});
                        Blas<T>::trmm(side, uplo, trans, diag, m, n, alpha, ops.d(0), ld, ops.d(1), ld);
                        host::trmm(sd, up, tr, dg, m, n, alpha, ops.h(0), ld, ops.h(1), ld);
                        ops.expectMatchesHost(order);
                        // The solve undoes the product just made, with the same letters and
                        // matrix. In exact arithmetic B ends as alpha squared times its starting
                        // value, so an alpha of 1.5 would give 2.25 B, and the values stay
                        // moderate even at order 300.
                        Blas<T>::trsm(side, uplo, trans, diag, m, n, alpha, ops.d(0), ld, ops.d(1), ld);
                        host::trsm(sd, up, tr, dg, m, n, alpha, ops.h(0), ld, ops.h(1), ld);
                        ops.expectMatchesHost(order * 4);
                    }
    });
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

}  // namespace
}  // namespace cublastest
