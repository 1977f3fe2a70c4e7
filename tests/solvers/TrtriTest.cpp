// trtri and triangularInverse: inverse residuals on the host path and the blocked path,
// both triangles and diagonals, the singularity test, the argument checks, and what the
// call leaves outside its triangle.
#include "solvers/PotrfTrtriTestSupport.h"
#include "solvers/TriangularInverse.h"

namespace choltest {
namespace {

template <class T>
class TrtriTest : public level3test::StartedLibrary {};
TYPED_TEST_SUITE(TrtriTest, ElementTypes);

// ||T X - I|| / (n ||T|| ||X|| eps) for the triangle T of `a` and its computed inverse
// in the same triangle of `x`.
template <class T>
double inverseResidual(const Matrix<T>& a, const Matrix<T>& x, int n, char uplo, char diag) {
    const Matrix<T> t = triangleOf(a, n, uplo, diag);
    const Matrix<T> inv = triangleOf(x, n, uplo, diag);
    Matrix<T> r(n, n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) r(i, j) = i == j ? T(1) : T(0);
    hostGemm('N', 'N', n, n, n, T(1), t.data(), n, inv.data(), n, T(-1), r.data(), n);
    return oneNorm(r, n, n) / (n * oneNorm(t, n, n) * oneNorm(inv, n, n) * eps<T>());
}

TYPED_TEST(TrtriTest, InvertsWithSmallResidual) {
    using T = TypeParam;
    struct Case { int n, pad; char uplo, diag; bool device; };
    const Case cases[] = {{1, 0, 'U', 'N', true},    {60, 2, 'L', 'U', false},  {512, 0, 'U', 'N', true},
                          {513, 1, 'U', 'N', true},  {513, 0, 'L', 'N', false}, {600, 0, 'l', 'u', true},
                          {1030, 0, 'U', 'U', true}, {700, 3, 'L', 'N', true}};
    for (const Case& c : cases) {
        if (c.n > 700 && sizeof(T) > 8) continue;  // the largest case for the small types only
        const char uplo = static_cast<char>(std::toupper(c.uplo));
        const char diag = static_cast<char>(std::toupper(c.diag));
        SCOPED_TRACE(::testing::Message() << "n " << c.n << " uplo " << c.uplo << " diag " << c.diag);
        const Matrix<T> a = triangularFixture<T>(c.n, c.n + c.pad, 3 + c.n);
        Matrix<T> x = a;
        ASSERT_EQ(onMatrix(c.device, x, [&](T* p, int ld) { return trtriForm(c.device, c.uplo, c.diag, c.n, p, ld); }),
                  vexaNoError);
        EXPECT_LT(inverseResidual(a, x, c.n, uplo, diag), 10.0);
        EXPECT_TRUE(onlyTriangleChanged(x, a, c.n, uplo));
        if (diag == 'U') {
            for (int k = 0; k < c.n; ++k) ASSERT_EQ(x(k, k), a(k, k)) << "unit diagonal changed at " << k;
        }
    }
}

// An exact zero on the diagonal (also -0, also in a later block) is a data error at the
// first such position and changes nothing; NaN and a purely imaginary diagonal element are
// not zeros; with diag 'U' zeros on the stored diagonal are not looked at.
TYPED_TEST(TrtriTest, SingularDiagonal) {
    using T = TypeParam;
    struct Case { int n; std::vector<int> zeros; double value; char uplo, diag; int info; };
    const double nan = std::nan("");
    const Case cases[] = {{5, {3, 5}, 0.0, 'U', 'N', 3},   {513, {513}, 0.0, 'L', 'N', 513},
                          {600, {520, 530}, -0.0, 'U', 'n', 520}, {6, {2}, nan, 'L', 'N', 0},
                          {6, {2, 4}, 0.0, 'U', 'U', 0}};
    for (bool device : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "n " << c.n << " info " << c.info << " device " << device);
            Matrix<T> a = triangularFixture<T>(c.n, c.n, 8);
            for (int k : c.zeros) a(k - 1, k - 1) = T(Real<T>(c.value));
            Matrix<T> x = a;
            const vexaStatus status =
                onMatrix(device, x, [&](T* p, int ld) { return trtriForm(device, c.uplo, c.diag, c.n, p, ld); });
            if (c.info > 0) {
                EXPECT_EQ(status, vexaDataError);
                EXPECT_EQ(vexaGetErrorInfo(), c.info);
                EXPECT_TRUE(sameValues(x, a));
            } else {
                EXPECT_EQ(status, vexaNoError);
                if (c.diag == 'U') {
                    EXPECT_LT(inverseResidual(a, x, c.n, c.uplo, 'U'), 10.0);
                }
            }
        }
    if constexpr (vexa::isComplex<T>) {
        for (const auto& [value, status] : {std::pair{makeElement<T>(0, 1), vexaNoError},
                                            std::pair{makeElement<T>(-0.0, 0.0), vexaDataError}}) {
            Matrix<T> a = triangularFixture<T>(4, 4, 2);
            a(1, 1) = value;
            EXPECT_EQ(onMatrix(true, a, [&](T* p, int ld) { return trtriForm(true, 'U', 'N', 4, p, ld); }), status);
        }
    }
}

TEST(TrtriArguments, CheckTables) {
    const void* v = basictest::kValid;
    struct Case { char uplo, diag; int n; const void* a; int lda; int info; };
    const Case trtri[] = {{'X', 'N', 2, v, 2, -1}, {'U', 'X', 2, v, 2, -2}, {'U', 'N', -1, v, 2, -3},
                          {'U', 'N', 3, nullptr, 2, -5}, {'l', 'u', 3, nullptr, 3, -4}, {'L', 'N', 0, nullptr, 1, 0},
                          {'L', 'N', 0, nullptr, 0, -5}, {'u', 'n', 3, v, 3, 0}};
    for (const Case& c : trtri) {
        char uplo = c.uplo, diag = c.diag;
        SCOPED_TRACE(::testing::Message() << "trtri " << c.uplo << c.diag << " n " << c.n << " lda " << c.lda);
        expectArgumentCheck(statusOf([&] { vexa::checkTrtri(uplo, diag, c.n, c.a, c.lda); }), c.info);
    }
    // triangularInverse tests the pointer before the leading dimension.
    const Case inverse[] = {{'X', 'N', 2, v, 2, -1}, {'U', 'N', -1, v, 2, -2}, {'U', 'N', 3, nullptr, 2, -3},
                            {'L', 'N', 3, v, 2, -4}, {'L', 'N', 0, nullptr, 1, 0}};
    for (const Case& c : inverse) {
        char uplo = c.uplo;
        SCOPED_TRACE(::testing::Message() << "triangularInverse " << c.uplo << " n " << c.n << " lda " << c.lda);
        expectArgumentCheck(statusOf([&] { vexa::checkTriangularInverse(uplo, c.n, c.a, c.lda); }), c.info);
    }
}

// triangularInverse is trtri with diag 'N'; both forms check their arguments first and
// accept an empty matrix with a null pointer.
TYPED_TEST(TrtriTest, TriangularInverseMatchesTrtri) {
    using T = TypeParam;
    for (bool device : {true, false}) {
        const int n = 520;
        const Matrix<T> a = triangularFixture<T>(n, n, 4);
        Matrix<T> viaTrtri = a;
        Matrix<T> viaInverse = a;
        ASSERT_EQ(onMatrix(device, viaTrtri, [&](T* p, int ld) { return trtriForm(device, 'U', 'N', n, p, ld); }),
                  vexaNoError);
        ASSERT_EQ(onMatrix(device, viaInverse, [&](T* p, int ld) { return triangularInverseForm(device, 'u', n, p, ld); }),
                  vexaNoError);
        EXPECT_TRUE(sameValues(viaTrtri, viaInverse));

        EXPECT_EQ(triangularInverseForm(device, 'L', 0, static_cast<T*>(nullptr), 1), vexaNoError);
        EXPECT_EQ(trtriForm(device, 'L', 'U', 0, static_cast<T*>(nullptr), 1), vexaNoError);
        EXPECT_EQ(triangularInverseForm(device, 'L', 3, static_cast<T*>(nullptr), 2), vexaArgumentError);
        EXPECT_EQ(vexaGetErrorInfo(), -3);
        Matrix<T> b = a;
        EXPECT_EQ(trtriForm(device, 'L', 'N', 3, b.data(), 2), vexaArgumentError);
        EXPECT_EQ(vexaGetErrorInfo(), -5);
        EXPECT_TRUE(sameValues(a, b));
    }
}

}  // namespace
}  // namespace choltest
