// The level-2 routines cut over the device's threads, against the host BLAS called
// directly, with the least work worth a thread lowered so that modest orders are cut:
// just below, at and above the order from which a call is cut, with outputs
// long enough to cut and too short to (the parts then add partial sums), on two and on
// four device threads, for the four element types; and a cut call repeated gives the
// same bits.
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

// Elements of room around a reference operand of the host BLAS.
constexpr std::size_t kRoom = 64;

// The least work worth a thread in these tests: calls are cut from orders of about 100
// to 300 (depending on the element size) instead of over a thousand.
constexpr double kSerialSeconds = 30e-6;

// Runs check(threads) with the device on each thread count of the table.
template <class F>
void forEachThreadCount(F&& check) {
    gpusim::control::setLevel2SerialSeconds(kSerialSeconds);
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
                    // The host's complex gemv kernels read a few elements outside their operands:
                    // the reference call works on copies with room around them.
                    const std::size_t sizes[] = {static_cast<std::size_t>(lda) * s.n,
                                                 1 + static_cast<std::size_t>(lenX - 1) * std::abs(st.incx),
                                                 1 + static_cast<std::size_t>(lenY - 1) * std::abs(st.incy)};
                    std::vector<std::vector<T>> padded;
                    for (int i = 0; i < 3; ++i) {
                        padded.emplace_back(sizes[i] + 2 * kRoom, T(0));
                        std::copy(ops.h(i), ops.h(i) + sizes[i], padded.back().begin() + kRoom);
                    }
                    host::gemv(letter, s.m, s.n, alpha, padded[0].data() + kRoom, lda, padded[1].data() + kRoom,
                               st.incx, beta, padded[2].data() + kRoom, st.incy);
                    std::copy_n(padded[2].begin() + kRoom, sizes[2], ops.h(2));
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
                    host::hemv(uplo, n, alpha, ops.h(0), lda, ops.h(1), st.incx, beta, ops.h(2), st.incy);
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

// The parts' partial sums are added in a fixed order: the same call gives the same bits.
TYPED_TEST(TypedCublasTest, CutProductsRepeatExactly) {
    using T = TypeParam;
    const T alpha = scalarValue<T>(1.5, 0.25), beta(0);
    gpusim::control::setLevel2SerialSeconds(kSerialSeconds);
    gpusim::control::setDeviceThreads(4);
    const int m = 2 * tiles::kMinLevel2Part - 1, n = longSideOfCutShape(firstCutOrder<T>(false));
    Operands<T> ops({randomVector<T>(static_cast<std::size_t>(m) * n, 13), randomVector<T>(n, 14),
                     randomVector<T>(m, 15), randomVector<T>(m, 16)});
    Blas<T>::gemv('N', m, n, alpha, ops.d(0), m, ops.d(1), 1, beta, ops.d(2), 1);
    Blas<T>::gemv('N', m, n, alpha, ops.d(0), m, ops.d(1), 1, beta, ops.d(3), 1);
    EXPECT_EQ(ops.download(2), ops.download(3));

    const int order = firstCutOrder<T>(true) * 3 / 2;
    Operands<T> sym({randomVector<T>(static_cast<std::size_t>(order) * order, 17), randomVector<T>(order, 18),
                     randomVector<T>(order, 19), randomVector<T>(order, 20)});
    Blas<T>::hemv('L', order, alpha, sym.d(0), order, sym.d(1), 1, beta, sym.d(2), 1);
    Blas<T>::hemv('L', order, alpha, sym.d(0), order, sym.d(1), 1, beta, sym.d(3), 1);
    EXPECT_EQ(sym.download(2), sym.download(3));
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

}  // namespace
}  // namespace cublastest
