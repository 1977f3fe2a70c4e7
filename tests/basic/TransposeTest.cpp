// Transposition through shared tiles, out of place and in place, against plain loops:
// partial tiles are exact and nothing outside the named block is written.
#include "BasicTestSupport.h"

#include "basic/Transpose.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace basictest {
namespace {

template <class T>
using TransposeTest = TypedPlatformTest<T>;
TYPED_TEST_SUITE(TransposeTest, ElementTypes);

template <class T>
T moved(const T& value, bool conjugate) {
    return conjugate ? vexa::conj(value) : value;
}

template <class T>
void transpose(bool conjugate, T* dst, std::uint64_t ldd, const T* src, std::uint64_t lds, std::uint64_t rows,
               std::uint64_t cols) {
    if (conjugate) Transpose<T, true>(dst, ldd, src, lds, rows, cols);
    else Transpose<T, false>(dst, ldd, src, lds, rows, cols);
}

template <class T>
void transposeInplace(bool conjugate, T* A, std::uint64_t lda, std::uint64_t n) {
    if (conjugate) TransposeInplace<T, true>(A, lda, n);
    else TransposeInplace<T, false>(A, lda, n);
}

TYPED_TEST(TransposeTest, OutOfPlaceMatchesAPlainLoop) {
    using T = TypeParam;
    const int shapes[][2] = {{1, 1}, {17, 5}, {1, 40}, {40, 1}, {16, 16}, {33, 17}};
    for (const auto& shape : shapes)
        for (bool conjugate : {false, true}) {
            const int rows = shape[0], cols = shape[1];
            SCOPED_TRACE(testing::Message() << rows << 'x' << cols << (conjugate ? " conjugated" : ""));
            const int lds = rows + 2, ldd = cols + 3;  // padding rows on both sides
            const std::vector<T> src = randomVector<T>(std::size_t(lds) * cols);
            const std::vector<T> before = randomVector<T>(std::size_t(ldd) * rows + 5, 9);
            DeviceArray<T> dSrc(src), dDst(before);
            transpose<T>(conjugate, dDst.get(), ldd, dSrc.get(), lds, rows, cols);
            ASSERT_EQ(closingCheck().status, vexaNoError);
            std::vector<T> expected = before;
            for (int j = 0; j < cols; ++j)
                for (int i = 0; i < rows; ++i) expected[j + i * ldd] = moved(src[i + j * lds], conjugate);
            EXPECT_EQ(dDst.download(), expected);
            EXPECT_EQ(dSrc.download(), src);
        }
}

TYPED_TEST(TransposeTest, InPlaceMatchesAPlainLoop) {
    using T = TypeParam;
    for (int n : {1, 5, 16, 17, 40})
        for (bool conjugate : {false, true}) {
            SCOPED_TRACE(testing::Message() << n << (conjugate ? " conjugated" : ""));
            const int lda = n + 3;
            const std::vector<T> before = randomVector<T>(std::size_t(lda) * n + 2);
            DeviceArray<T> d(before);
            transposeInplace<T>(conjugate, d.get(), lda, n);
            ASSERT_EQ(closingCheck().status, vexaNoError);
            std::vector<T> expected = before;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) expected[j + i * lda] = moved(before[i + j * lda], conjugate);
            EXPECT_EQ(d.download(), expected);
        }
}

// The conjugating form conjugates the diagonal too, so applying it twice restores the
// matrix; so does the plain form.
TYPED_TEST(TransposeTest, InPlaceTwiceRestoresTheMatrix) {
    using T = TypeParam;
    const int n = 23, lda = 24;
    const std::vector<T> before = randomVector<T>(std::size_t(lda) * n);
    DeviceArray<T> d(before);
    for (bool conjugate : {false, true}) {
        transposeInplace<T>(conjugate, d.get(), lda, n);
        transposeInplace<T>(conjugate, d.get(), lda, n);
        ASSERT_EQ(closingCheck().status, vexaNoError);
        EXPECT_EQ(d.download(), before) << conjugate;
    }
}

TYPED_TEST(TransposeTest, EmptyShapesLaunchNothing) {
    using T = TypeParam;
    const std::vector<T> before = randomVector<T>(4);
    DeviceArray<T> a(before), b(before);
    transposeInplace<T>(true, a.get(), 2, 0);
    transpose<T>(false, a.get(), 2, b.get(), 2, 0, 2);
    transpose<T>(true, a.get(), 2, b.get(), 2, 2, 0);
    EXPECT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(allLaunches(), 0);
    EXPECT_EQ(a.download(), before);
}

using TransposeLaunchTest = PlatformTest;

TEST_F(TransposeLaunchTest, KernelsRunUnderTheirRegisteredNames) {
    DeviceArray<Complex<double>> a(std::vector<Complex<double>>(4)), b(std::vector<Complex<double>>(4));
    Transpose<Complex<double>, true>(a.get(), 2, b.get(), 2, 2, 2);
    TransposeInplace<Complex<double>, false>(a.get(), 2, 2);
    EXPECT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(launchesOf("Transpose_k<vexa::Complex<double>, true>"), 1);
    EXPECT_EQ(launchesOf("TransposeInplace_k<vexa::Complex<double>, false>"), 1);
}

// Sizes whose tiles do not fit the device's grid are refused by the runtime and reported
// by the closing check, nothing written: 65535 tiles of 16 is the limit, and sizes past
// the int range are not cut to their low 32 bits (2^32 + 1 would otherwise transpose one
// row and report success).
TEST_F(TransposeLaunchTest, ShapesBeyondTheGridAreRefusedNotTruncated) {
    const std::uint64_t tooMany = 65535 * 16 + 1, past32Bits = (std::uint64_t(1) << 32) + 1;
    struct Case {
        const char* what;
        std::uint64_t rows, cols;
        bool inPlace;
    };
    const Case cases[] = {
        {"rows past the grid", tooMany, 1, false},
        {"columns past the grid", 1, tooMany, false},
        {"rows past 32 bits", past32Bits, 1, false},
        {"columns past 32 bits", 1, past32Bits, false},
        {"in place past 32 bits", past32Bits, past32Bits, true},
    };
    DeviceArray<float> a(std::vector<float>(4, 5.0f)), b(std::vector<float>(4, 6.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.inPlace) TransposeInplace<float, false>(a.get(), c.rows, c.rows);
        else Transpose<float, false>(a.get(), c.cols, b.get(), c.rows, c.rows, c.cols);
        const Closing closing = closingCheck();
        EXPECT_EQ(closing.status, vexaRuntimeError);
        EXPECT_EQ(closing.info, int(cudaErrorInvalidConfiguration));
        EXPECT_EQ(a.download(), std::vector<float>(4, 5.0f));
    }
    EXPECT_EQ(allLaunches(), 0);
}

// Offsets past 2^31 elements on both sides (memory reserved, only touched pages used).
TEST_F(TransposeLaunchTest, OffsetsPast2To31ElementsAreReached) {
    gpusim::control::setMemoryBudget(0, std::size_t(16) << 30);
    const std::uint64_t big = (std::uint64_t(1) << 30) + 16;  // the third column starts past 2^31
    DeviceArray<float> a(big * 3), b(std::vector<float>{1, 2, 3, 4, 5, 6});
    // b: 2 x 3 into a: 3 x 2 with leading dimension big; then a's 3 x 3 in place
    Transpose<float, false>(a.get(), big, b.get(), 2, 2, 3);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(a.get(j + i * big), float(1 + i + 2 * j)) << i << j;
    a.put(2 * big, 7.0f);  // a(0, 2)
    TransposeInplace<float, true>(a.get(), big, 3);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(a.get(2), 7.0f);                    // a(2, 0)
    EXPECT_EQ(a.get(2 * big), 5.0f);              // a(0, 2) = old a(2, 0)
    EXPECT_EQ(a.get(1 + 2 * big), 6.0f);          // a(1, 2) = old a(2, 1)
}

}  // namespace
}  // namespace basictest
