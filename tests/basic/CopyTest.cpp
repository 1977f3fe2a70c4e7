// Copies on the device: single elements, strided vectors, matrices and the crossings
// between complex and real types (single elements and strided vectors), against plain
// loops on small fixtures.
#include "BasicTestSupport.h"

#include "basic/Copy.h"

#include <gtest/gtest.h>

namespace basictest {
namespace {

// Checks the copy routines by uploading random source and destination arrays, copying on the
// device and comparing the full destination with a host loop applied to its old contents. Elements
// in stride gaps, padding rows and unused columns are therefore checked along with the copied
// ones. In these routines the destination and its increment or leading dimension come before the
// source. The closing check precedes the comparisons, since a refused launch is reported there and
// not by the copy call.
template <class T>
using CopyTest = TypedPlatformTest<T>;
TYPED_TEST_SUITE(CopyTest, ElementTypes);

TYPED_TEST(CopyTest, StridedVectorCopyWritesOnlyTheStridedElements) {
    using T = TypeParam;
    const int n = 5, incx = 2, incy = 3;
    // The destination has 11 elements, of which 0, 2, 4, 6 and 8 are written. The extra one at the
    // end catches a write past the last stride.
    const std::vector<T> y = randomVector<T>(n * incy), x0 = randomVector<T>(n * incx + 1, 3);
    DeviceArray<T> dx(x0), dy(y);
    copyVector<T>(n, dx.get(), incx, dy.get(), incy);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    std::vector<T> expected = x0;
    for (int i = 0; i < n; ++i) expected[i * incx] = y[i * incy];
    EXPECT_EQ(dx.download(), expected);
}

TYPED_TEST(CopyTest, VectorCopiesWithNoCountOrIncrementLaunchNothing) {
    using T = TypeParam;
    DeviceArray<T> x(4), y(4);
    using R = Real<T>;
    DeviceArray<R> r(4);
    // Each vector call breaks one condition: a zero or negative count, or a zero or negative
    // increment on either side. A negative increment is not read as a backward walk, it makes the
    // copy a no-op.
    copyVector<T>(0, x.get(), 1, y.get(), 1);
    copyVector<T>(-1, x.get(), 1, y.get(), 1);
    copyVector<T>(4, x.get(), 0, y.get(), 1);
    copyVector<T>(4, x.get(), 1, y.get(), 0);
    copyVectorRealToComplex<T>(0, x.get(), 1, r.get(), 1);
    copyVectorRealToComplex<T>(4, x.get(), -1, r.get(), 1);
    copyVectorComplexToReal<T>(0, r.get(), 1, x.get(), 1);
    copyVectorComplexToReal<T>(4, r.get(), 1, x.get(), -1);
    // One zero dimension is enough to make the matrix copy empty, even when the other is 3.
    copyMatrix<T>(0, 3, x.get(), 1, y.get(), 1);
    copyMatrix<T>(3, 0, x.get(), 3, y.get(), 3);
    EXPECT_EQ(allLaunches(), 0);
    EXPECT_EQ(closingCheck().status, vexaNoError);
}

// Matrix copy: destination first; rows beyond m and columns beyond n stay.
TYPED_TEST(CopyTest, MatrixCopyWritesTheDestinationFromTheSource) {
    using T = TypeParam;
    // The leading dimensions differ so that mixing them up shows: element (2, 1) is read from b[6]
    // and written to a[7]. a0 has three columns while only n = 2 are copied.
    const int m = 3, n = 2, lda = 5, ldb = 4;
    const std::vector<T> a0 = randomVector<T>(lda * 3), b = randomVector<T>(ldb * n, 5);
    DeviceArray<T> da(a0), db(b);
    copyMatrix<T>(m, n, da.get(), lda, db.get(), ldb);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    std::vector<T> expected = a0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) expected[i + j * lda] = b[i + j * ldb];
    EXPECT_EQ(da.download(), expected);
    // The source is compared too, which catches swapped arguments.
    EXPECT_EQ(db.download(), b);
}

TYPED_TEST(CopyTest, SingleElementsAndRealComplexCrossings) {
    using T = TypeParam;
    using R = Real<T>;
    const T value = makeElement<T>(3, -4);
    // The destinations start with values other than the expected ones, so a copy that never ran
    // cannot pass.
    DeviceArray<T> src(std::vector<T>{value}), dst(std::vector<T>{T(R(9))});
    DeviceArray<R> real(std::vector<R>{R(0)});
    copySingle<T>(dst.get(), src.get());
    // The crossing keeps the real part only: 3 - 4i becomes 3.
    copyComplexToReal(real.get(), src.get());
    ASSERT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(dst.download()[0], value);
    EXPECT_EQ(real.download()[0], R(3));

    // the imaginary part becomes exactly 0 whatever the destination held
    DeviceArray<R> r(std::vector<R>{R(2.5)});
    DeviceArray<T> c(std::vector<T>{makeElement<T>(7, 7)});
    copyRealToComplex<T>(c.get(), r.get());
    ASSERT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(c.download()[0], T(R(2.5)));
}

// Writing the real diagonal back into a matrix with increment lda + 1.
TYPED_TEST(CopyTest, RealVectorIntoTheDiagonalLeavesTheRestUnchanged) {
    using T = TypeParam;
    using R = Real<T>;
    const int n = 4, lda = 6;
    const std::vector<T> a0 = randomVector<T>(lda * n);
    const std::vector<R> d = randomVector<R>(n, 9);
    DeviceArray<T> da(a0);
    DeviceArray<R> dd(d);
    // An increment of lda + 1 = 7 steps one column right and one row down, reaching elements 0, 7,
    // 14 and 21 of the 24.
    copyVectorRealToComplex<T>(n, da.get(), lda + 1, dd.get(), 1);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    std::vector<T> expected = a0;
    for (int i = 0; i < n; ++i) expected[i * (lda + 1)] = T(d[i]);
    EXPECT_EQ(da.download(), expected);
}

// Reading the real parts of a diagonal (increment lda + 1) into a vector with its own
// increment; the elements between stay.
TYPED_TEST(CopyTest, DiagonalIntoARealVectorTakesTheRealParts) {
    using T = TypeParam;
    using R = Real<T>;
    const int n = 4, lda = 6;
    // Increment 1 packs the diagonal; increment 3 writes elements 0, 3, 6 and 9 of 12 and leaves
    // the two after each one alone.
    for (int incx : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "incx " << incx);
        const std::vector<T> a = randomVector<T>(lda * n);
        const std::vector<R> x0 = randomVector<R>(n * incx, 11);
        DeviceArray<T> da(a);
        DeviceArray<R> dx(x0);
        copyVectorComplexToReal<T>(n, dx.get(), incx, da.get(), lda + 1);
        ASSERT_EQ(closingCheck().status, vexaNoError);
        std::vector<R> expected = x0;
        for (int i = 0; i < n; ++i) expected[i * incx] = vexa::realPart(a[i * (lda + 1)]);
        EXPECT_EQ(dx.download(), expected);
        EXPECT_EQ(da.download(), a);
    }
}

}  // namespace
}  // namespace basictest
