// The level-2 routines cut over the device's threads, against the host BLAS called
// directly, with the least work worth a thread lowered so that modest orders are cut:
// just below, at and above the order from which a call is cut, with outputs
// long enough to cut and too short to (the parts then add partial sums), on two and on
// four device threads, for the four element types; and a product cut into parts with
// partial sums is those sums added in part order, bit for bit.
#include "cublas_level2_tiles.h"
#include "cublas_test_support.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace cublastest {
namespace {

namespace host = gpusim::hostblas;
namespace tiles = gpusim::cublas;

// The least order n from which an n x n operand (its triangle, for `triangle`) is cut.
template <class T>
int firstCutOrder(bool triangle) {
    int n = 1;
    while (gpusim::control::level2Parts(triangle ? double(n) * n / 2 : double(n) * n, sizeof(T)) < 2) ++n;
    return n;
}

// Shapes of the general routines, from the first cut order n0: below, at and just above
// it; a short output for 'N' and a short one for 'T' (2 kMinLevel2Part - 1 can never be
// cut in two), whose operands are large enough to cut in up to four.
struct Shape {
    int m, n;
};
// The other side of a shape with a side of 2 kMinLevel2Part - 1 that holds twice the
// elements of an n0 x n0 matrix (cut in four on four threads).
int longSideOfCutShape(int n0) { return 2 * n0 * n0 / (2 * tiles::kMinLevel2Part - 1) + 1; }
std::vector<Shape> generalShapes(int n0) {
    const int shortSide = 2 * tiles::kMinLevel2Part - 1, longSide = longSideOfCutShape(n0);
    return {{n0 - 1, n0 - 1}, {n0, n0}, {n0 + 1, n0 + 2}, {shortSide, longSide}, {longSide, shortSide}};
}

// Increments of x and y and whether beta is 0 (y then filled with NaN, which must not
// reach the result).
struct Strides {
    int incx, incy;
    bool betaZero;
};
constexpr Strides kStrides[] = {{1, 1, false}, {-2, 3, true}};

constexpr unsigned kDeviceThreads[] = {2, 4};

// A vector of `length` elements |inc| apart; with `nan`, the elements are NaN (the
// values between them stay numbers, as they are compared too).
template <class T>
std::vector<T> vectorOf(int length, int inc, unsigned seed, bool nan) {
    const std::size_t step = static_cast<std::size_t>(std::abs(inc));
    std::vector<T> v = randomVector<T>(1 + static_cast<std::size_t>(length - 1) * step, seed);
    if (nan)
        for (int i = 0; i < length; ++i) v[i * step] = cublastest::nan<T>();
    return v;
}
// What beta = 0 makes of the elements of y before the product: zeros.
template <class T>
void zeroElements(T* v, int length, int inc) {
    for (int i = 0; i < length; ++i) v[static_cast<std::size_t>(i) * std::abs(inc)] = T(0);
}

// The least work worth a thread in these tests: calls are cut from orders of about 100
// to 300 (depending on the element size) instead of several hundred.
constexpr double kLeastSeconds = 6e-6;

// Runs check(threads) with the device on each thread count of the table.
template <class F>
void forEachThreadCount(F&& check) {
    gpusim::control::setLeastThreadSeconds(kLeastSeconds);
    for (unsigned threads : kDeviceThreads) {
        SCOPED_TRACE(testing::Message() << "device threads " << threads);
        gpusim::control::setDeviceThreads(threads);
        check();
    }
}

TYPED_TEST_SUITE(TypedCublasTest, ElementTypes);

TYPED_TEST(TypedCublasTest, CutGemvMatchesHost) {
    using T = TypeParam;
    const T alpha = scalarValue<T>(0.75, -0.5);
    forEachThreadCount([&] {
        for (const Shape& s : generalShapes(firstCutOrder<T>(false)))
            for (char trans : std::string("NTC"))
                for (const Strides& st : kStrides) {
                    SCOPED_TRACE(testing::Message() << "m " << s.m << " n " << s.n << " trans " << trans << " incx "
                                                    << st.incx << " incy " << st.incy);
                    const char letter = hostLetter<T>(trans);
                    const int lda = s.m + 3, lenX = letter == 'N' ? s.n : s.m, lenY = letter == 'N' ? s.m : s.n;
                    const T beta = st.betaZero ? T(0) : scalarValue<T>(-0.5, 0.25);
                    Operands<T> ops({randomVector<T>(static_cast<std::size_t>(lda) * s.n, 1),
                                     vectorOf<T>(lenX, st.incx, 2, false), vectorOf<T>(lenY, st.incy, 3, st.betaZero)});
                    Blas<T>::gemv(trans, s.m, s.n, alpha, ops.d(0), lda, ops.d(1), st.incx, beta, ops.d(2), st.incy);
                    if (st.betaZero) zeroElements(ops.h(2), lenY, st.incy);
                    withRoom<T>({{ops.h(0), static_cast<std::size_t>(lda) * s.n},
                                 {ops.h(1), 1 + static_cast<std::size_t>(lenX - 1) * std::abs(st.incx)},
                                 {ops.h(2), 1 + static_cast<std::size_t>(lenY - 1) * std::abs(st.incy)}},
                                [&](T* const* p) {
                                    host::gemv(letter, s.m, s.n, alpha, p[0], lda, p[1], st.incx, beta, p[2], st.incy);
                                });
                    ops.expectMatchesHost(lenX);
                }
    });
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

TYPED_TEST(TypedCublasTest, CutHemvMatchesHost) {
    using T = TypeParam;
    const T alpha = scalarValue<T>(0.5, 1.0);
    forEachThreadCount([&] {
        const int n0 = firstCutOrder<T>(true);
        for (int n : {n0 - 1, n0, n0 + n0 / 2})
            for (char uplo : std::string("UL"))
                for (const Strides& st : kStrides) {
                    SCOPED_TRACE(testing::Message() << "n " << n << " uplo " << uplo << " incx " << st.incx);
                    const int lda = n + 1;
                    const T beta = st.betaZero ? T(0) : scalarValue<T>(2.0, -0.5);
                    Operands<T> ops({randomVector<T>(static_cast<std::size_t>(lda) * n, 4), vectorOf<T>(n, st.incx, 5, false),
                                     vectorOf<T>(n, st.incy, 6, st.betaZero)});
                    Blas<T>::hemv(uplo, n, alpha, ops.d(0), lda, ops.d(1), st.incx, beta, ops.d(2), st.incy);
                    if (st.betaZero) zeroElements(ops.h(2), n, st.incy);
                    withRoom<T>({{ops.h(0), static_cast<std::size_t>(lda) * n},
                                 {ops.h(1), 1 + static_cast<std::size_t>(n - 1) * std::abs(st.incx)},
                                 {ops.h(2), 1 + static_cast<std::size_t>(n - 1) * std::abs(st.incy)}},
                                [&](T* const* p) {
                                    host::hemv(uplo, n, alpha, p[0], lda, p[1], st.incx, beta, p[2], st.incy);
                                });
                    ops.expectMatchesHost(n);
                }
    });
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

TYPED_TEST(TypedCublasTest, CutRankUpdatesMatchHost) {
    using T = TypeParam;
    const T alpha = scalarValue<T>(-0.75, 0.5);
    forEachThreadCount([&] {
        for (const Shape& s : generalShapes(firstCutOrder<T>(false)))
            for (const Strides& st : kStrides) {
                SCOPED_TRACE(testing::Message() << "ger m " << s.m << " n " << s.n << " incx " << st.incx);
                const int lda = s.m + 2;
                Operands<T> ops({vectorOf<T>(s.m, st.incx, 7, false), vectorOf<T>(s.n, st.incy, 8, false),
                                 randomVector<T>(static_cast<std::size_t>(lda) * s.n, 9)});
                Blas<T>::geru(s.m, s.n, alpha, ops.d(0), st.incx, ops.d(1), st.incy, ops.d(2), lda);
                host::geru(s.m, s.n, alpha, ops.h(0), st.incx, ops.h(1), st.incy, ops.h(2), lda);
                Blas<T>::gerc(s.m, s.n, alpha, ops.d(0), st.incx, ops.d(1), st.incy, ops.d(2), lda);
                host::gerc(s.m, s.n, alpha, ops.h(0), st.incx, ops.h(1), st.incy, ops.h(2), lda);
                ops.expectMatchesHost(2);
            }
        const int n0 = firstCutOrder<T>(true);
        for (int n : {n0 - 1, n0, n0 + n0 / 2})
            for (char uplo : std::string("UL"))
                for (const Strides& st : kStrides) {
                    SCOPED_TRACE(testing::Message() << "her2 n " << n << " uplo " << uplo << " incx " << st.incx);
                    const int lda = n + 3;
                    Operands<T> ops({vectorOf<T>(n, st.incx, 10, false), vectorOf<T>(n, st.incy, 11, false),
                                     randomVector<T>(static_cast<std::size_t>(lda) * n, 12)});
                    Blas<T>::her2(uplo, n, alpha, ops.d(0), st.incx, ops.d(1), st.incy, ops.d(2), lda);
                    host::her2(uplo, n, alpha, ops.h(0), st.incx, ops.h(1), st.incy, ops.h(2), lda);
                    ops.expectMatchesHost(2);
                }
    });
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

// A product with a short output is cut along its long side into parts that each sum
// into a vector of their own: the result is those partial sums added in part order, bit
// for bit, whichever threads ran the parts and whenever they finished. The reference
// makes the same cut with the host BLAS, one part at a time.
TYPED_TEST(TypedCublasTest, CutProductsAddTheirPartsInOrder) {
    using T = TypeParam;
    const T alpha = scalarValue<T>(1.5, 0.25), beta(0);
    gpusim::control::setLeastThreadSeconds(kLeastSeconds);
    gpusim::control::setDeviceThreads(4);
    const int shortSide = 2 * tiles::kMinLevel2Part - 1, longSide = longSideOfCutShape(firstCutOrder<T>(false));
    for (char trans : std::string("NT")) {
        SCOPED_TRACE(testing::Message() << "trans " << trans);
        // 'N': A short x long, cut into tiles of columns; 'T': long x short, into blocks of rows.
        const bool plain = trans == 'N';
        const int m = plain ? shortSide : longSide, n = plain ? longSide : shortSide;
        const int lenX = plain ? n : m, lenY = plain ? m : n;
        const int parts = gpusim::control::level2Parts(double(m) * n, sizeof(T));
        ASSERT_GT(parts, 1);
        const int pieces = plain ? tiles::columnTiles(n, parts) : parts;
        const tiles::Cuts cuts{lenX, pieces};
        std::vector<T> a = randomVector<T>(static_cast<std::size_t>(m) * n, 13), x = randomVector<T>(lenX, 14);
        Operands<T> ops({a, x, randomVector<T>(lenY, 15)});
        Blas<T>::gemv(trans, m, n, alpha, ops.d(0), m, ops.d(1), 1, beta, ops.d(2), 1);

        std::vector<T> expected(lenY, T(0));
        for (int p = 0; p < pieces; ++p) {
            const int first = cuts.at(p), count = cuts.at(p + 1) - first;
            const std::size_t aFirst = plain ? std::size_t(first) * m : std::size_t(first);
            std::vector<T> partial(lenY, T(0));
            withRoom<T>({{a.data() + aFirst, a.size() - aFirst}, {x.data() + first, std::size_t(count)},
                         {partial.data(), partial.size()}},
                        [&](T* const* q) {
                            host::gemv(trans, plain ? m : count, plain ? count : n, alpha, q[0], m, q[1], 1, T(0), q[2],
                                       1);
                        });
            for (int i = 0; i < lenY; ++i) expected[i] = p == 0 ? partial[i] : expected[i] + partial[i];
        }
        EXPECT_EQ(ops.download(2), expected);
    }
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

}  // namespace
}  // namespace cublastest
