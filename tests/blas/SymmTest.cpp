// Products with a symmetric or Hermitian matrix: the argument check, results of symm and
// hemm in both exported forms against the host BLAS (the complex symm being the
// Hermitian product), the entry decision between one device BLAS call and the
// recursion, and the recursion itself on orders that are no multiples of the block size.
#include "BlasFrameTestSupport.h"

#include "blas/Symm.h"
#include "runtime/Tuning.h"

#include <cctype>
#include <cstring>
#include <functional>
#include <limits>

namespace {

using namespace level3test;

// ---- Argument check -----------------------------------------------------------------------

TEST(SymmCheckArgs, TableOfCasesForBothChecks) {
    struct Case {
        char side, uplo;
        int m, n;
        const void* a;
        int lda;
        const void* b;
        int ldb;
        const void* c;
        int ldc;
        int info;
    };
    const void* ok = kValid;
    const Case cases[] = {
        {'X', 'U', -1, -1, ok, 5, ok, 5, ok, 5, -1},  // letter before any size
        {'l', 'x', 5, 5, ok, 5, ok, 5, ok, 5, -2},
        {'L', 'U', -1, 5, ok, 5, ok, 5, ok, 5, -3},
        {'L', 'U', 5, -1, ok, 5, ok, 5, ok, 5, -4},
        {'L', 'U', 5, 3, ok, 4, ok, 5, ok, 5, -7},    // lda < m for side 'L'
        {'R', 'U', 5, 6, ok, 5, ok, 5, ok, 5, -7},    // lda < n for side 'R'
        {'r', 'l', 5, 6, ok, 6, ok, 5, ok, 5, 0},
        {'L', 'U', 5, 3, ok, 5, ok, 4, ok, 5, -9},
        {'L', 'U', 5, 3, ok, 5, ok, 5, ok, 4, -12},
        {'L', 'U', 0, 3, nullptr, 0, nullptr, 0, nullptr, 0, 0},  // empty: ld 0 passes, pointers untested
        {'L', 'L', 3, 0, nullptr, 3, nullptr, 3, nullptr, 3, 0},
        {'L', 'U', 5, 3, nullptr, 5, ok, 5, ok, 5, -6},
        {'L', 'U', 5, 3, ok, 5, nullptr, 5, ok, 5, -8},
        {'L', 'U', 5, 3, ok, 5, ok, 5, nullptr, 5, -11},
    };
    using Check = void (*)(char&, char&, int, int, const void*, int, const void*, int, const void*, int);
    for (Check check : {Check(vexa::symmCheckArgs), Check(vexa::hemmCheckArgs)})
        for (const Case& c : cases) {
            char side = c.side, uplo = c.uplo;
            SCOPED_TRACE(testing::Message() << c.side << c.uplo << " m=" << c.m << " n=" << c.n);
            expectArgumentCheck(statusOf([&] { check(side, uplo, c.m, c.n, c.a, c.lda, c.b, c.ldb, c.c, c.ldc); }),
                                c.info);
        }
}

// ---- Fixtures of a product --------------------------------------------------------------------

// A, B and C of one product; A is Hermitian-valid (real diagonal) and the triangle that is
// not stored holds NaN, which no correct product reads.
template <class T>
struct Product {
    Product(char side_, char uplo_, int m_, int n_, unsigned seed = 3)
        : side(side_), uplo(uplo_), m(m_), n(n_), order(upper(side) == 'L' ? m : n),
          a(order, order, order + 2, seed), b(m, n, m + 1, seed + 1), c0(m, n, m + 3, seed + 2) {
        const T nan = makeElement<T>(std::numeric_limits<double>::quiet_NaN(), 0.0);
        const bool lower = upper(uplo) == 'L';
        for (int j = 0; j < order; ++j) {
            a(j, j) = makeElement<T>(vexa::realPart(a(j, j)), 0.0);
            for (int i = 0; i < order; ++i)
                if (lower ? i < j : i > j) a(i, j) = nan;
        }
    }
    static char upper(char x) { return static_cast<char>(std::toupper(static_cast<unsigned char>(x))); }

    // The host BLAS result: symmetric product for real T, Hermitian for complex T.
    Matrix<T> reference(T alpha, T beta) const {
        Matrix<T> ref = c0;
        hostHemm(side, uplo, m, n, alpha, a.data(), a.ld, b.data(), b.ld, beta, ref.data(), ref.ld);
        return ref;
    }
    double error(const Matrix<T>& c, T alpha, T beta) const {
        double aNorm = 0;
        const bool lower = upper(uplo) == 'L';
        for (int j = 0; j < order; ++j)
            for (int i = lower ? j : 0; i <= (lower ? order - 1 : j); ++i)
                aNorm = std::max(aNorm, double(vexa::absValue(a(i, j))));
        const double scale = vexa::absValue(alpha) * aNorm * maxNorm(b, m, n) * order +
                             vexa::absValue(beta) * maxNorm(c0, m, n);
        return scaledError(c, reference(alpha, beta), m, n, order, scale);
    }

    char side, uplo;
    int m, n, order;
    Matrix<T> a, b, c0;
};

// Runs `routine` on device copies and returns C.
template <class T, class Routine>
Matrix<T> onDevice(const Product<T>& p, T alpha, T beta, Routine routine) {
    DeviceMatrix<T> dA(p.a), dB(p.b), dC(p.c0);
    routine(alpha, dA.data(), dA.ld(), dB.data(), dB.ld(), beta, dC.data(), dC.ld());
    return dC.download(p.m, p.n);
}

template <class T>
class SymmResults : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(SymmResults, ElementTypes);

// symm (and for complex types hemm) in both forms, every side and triangle, either case.
TYPED_TEST(SymmResults, EverySideAndTriangleInBothFormsMatchesHostBlas) {
    using T = TypeParam;
    const T alpha = sampleAlpha<T>(), beta = sampleBeta<T>();
    for (char side : {'L', 'R', 'l', 'r'})
        for (char uplo : {'U', 'L', 'u'})
            for (bool device : {false, true}) {
                SCOPED_TRACE(testing::Message() << side << uplo << (device ? " device" : " host"));
                const Product<T> p(side, uplo, 33, 21);
                std::vector<std::function<vexaStatus(const T*, int, const T*, int, T*, int)>> forms = {
                    [&](const T* a, int lda, const T* b, int ldb, T* c, int ldc) {
                        return exportedSymm(device, side, uplo, p.m, p.n, alpha, a, lda, b, ldb, beta, c, ldc);
                    }};
                if constexpr (vexa::isComplex<T>)
                    forms.push_back([&](const T* a, int lda, const T* b, int ldb, T* c, int ldc) {
                        return exportedHemm(device, side, uplo, p.m, p.n, alpha, a, lda, b, ldb, beta, c, ldc);
                    });
                for (const auto& form : forms) {
                    Matrix<T> c = p.c0;
                    Matrix<T> aAfter = p.a;
                    if (device) {
                        DeviceMatrix<T> dA(p.a), dB(p.b), dC(p.c0);
                        ASSERT_EQ(form(dA.data(), dA.ld(), dB.data(), dB.ld(), dC.data(), dC.ld()), vexaNoError);
                        c = dC.download(p.m, p.n);
                    } else {
                        ASSERT_EQ(form(aAfter.data(), aAfter.ld, p.b.data(), p.b.ld, c.data(), c.ld), vexaNoError);
                        // A is never copied back: its NaN triangle and padding are as they were.
                        EXPECT_EQ(std::memcmp(aAfter.data(), p.a.data(), p.a.values.size() * sizeof(T)), 0);
                    }
                    EXPECT_LT(p.error(c, alpha, beta), 10.0);
                    EXPECT_TRUE(outsideUnchanged(p.c0, c, p.m, p.n));
                }
            }
}

// The complex symm is the Hermitian product: it differs from the complex-symmetric one.
class SymmDecision : public StartedLibrary {};

TEST_F(SymmDecision, ComplexSymmIsTheHermitianProductNotTheComplexSymmetricOne) {
    using T = Complex<float>;
    const Product<T> p('L', 'U', 12, 7);
    Matrix<T> a = p.a;  // both triangles defined for the complex-symmetric reference
    for (int j = 0; j < p.order; ++j)
        for (int i = j + 1; i < p.order; ++i) a(i, j) = a(j, i);
    const T alpha(1, 0), beta(0, 0);
    Matrix<T> symmetric = p.c0;
    const int m = p.m, n = p.n;
    csymm_("L", "U", &m, &n, &alpha, a.data(), &a.ld, p.b.data(), &p.b.ld, &beta, symmetric.data(), &symmetric.ld, 1, 1);

    Matrix<T> c = p.c0;
    ASSERT_EQ(vexaCsymm('L', 'U', m, n, toPublic(alpha), toPublic(p.a.data()), p.a.ld, toPublic(p.b.data()), p.b.ld,
                        toPublic(beta), toPublic(c.data()), c.ld),
              vexaNoError);
    EXPECT_LT(p.error(c, alpha, beta), 10.0);
    EXPECT_GT(scaledError(c, symmetric, m, n, p.order, p.order), 1e3);
}

// Whether one device call or the recursion ran: each split of the recursion adds one
// diagonal block call and two general products.
struct Path {
    long leaves, products;
};
template <class T>
Path pathOf(const CublasCallCount& calls) {
    return {calls(cublasName<T>(vexa::isComplex<T> ? "hemm" : "symm")), calls(cublasName<T>("gemm"))};
}

TEST_F(SymmDecision, SymmRecursesWhenEitherOrderReaches1024AndHemmWhenBoth) {
    using T = Complex<float>;
    const T alpha = sampleAlpha<T>(), beta = sampleBeta<T>();
    struct Case {
        const char* name;
        bool hemm;
        char side;
        int m, n;
        bool recursion;
    };
    const Case cases[] = {
        {"symm L 1024 x 8", false, 'L', 1024, 8, true},
        {"hemm L 1024 x 8", true, 'L', 1024, 8, false},
        {"symm R 1023 x 1024", false, 'R', 1023, 1024, true},
        {"symm L 1023 x 1023", false, 'L', 1023, 8, false},
        // side 'R' splits only n, which fits one block: the recursion makes one call
        {"symm R 2000 x 100", false, 'R', 2000, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Product<T> p(c.side, 'L', c.m, c.n);
        const CublasCallCount calls;
        const Matrix<T> result = onDevice(p, alpha, beta, [&](T al, T* a, int lda, T* b, int ldb, T be, T* cc, int ldc) {
            const vexaStatus status =
                c.hemm ? exportedHemm(true, c.side, 'L', c.m, c.n, al, a, lda, b, ldb, be, cc, ldc)
                       : exportedSymm(true, c.side, 'L', c.m, c.n, al, a, lda, b, ldb, be, cc, ldc);
            ASSERT_EQ(status, vexaNoError);
        });
        const Path path = pathOf<T>(calls);
        const int order = c.side == 'L' ? c.m : c.n;
        if (c.recursion && order > vexa::symmBlockSize<T>()) {
            EXPECT_GT(path.leaves, 1);
            EXPECT_EQ(path.products, 2 * (path.leaves - 1));
        } else {
            EXPECT_EQ(path.leaves, 1);
            EXPECT_EQ(path.products, 0);
        }
        EXPECT_LT(p.error(result, alpha, beta), 10.0);
    }
}

TEST_F(SymmDecision, HemmRecursesOnlyWhenBothOrdersReach1024) {
    // The real instance of hemm, through its device routine: the same decision at lower cost.
    const float alpha = 1.0f, beta = 0.0f;
    for (const auto& [n, recursion] : {std::pair{1023, false}, std::pair{1024, true}}) {
        SCOPED_TRACE(n);
        const Product<float> p('L', 'U', 1024, n);
        const CublasCallCount calls;
        const Matrix<float> c = onDevice(p, alpha, beta, [&](float al, float* a, int lda, float* b, int ldb, float be,
                                                            float* cc, int ldc) {
            vexa::hemm<float>('l', 'u', p.m, p.n, al, a, lda, b, ldb, be, cc, ldc);
            EXPECT_EQ(basictest::closingCheck().status, vexaNoError);
        });
        EXPECT_EQ(pathOf<float>(calls).products > 0, recursion);
        EXPECT_LT(p.error(c, alpha, beta), 10.0);
    }
}

TEST_F(SymmDecision, EmptyProductsAcceptNullPointers) {
    for (bool device : {false, true}) {
        SCOPED_TRACE(device ? "device" : "host");
        EXPECT_EQ(vexaDeviceSsymm('L', 'U', 0, 3, 1.0f, nullptr, 0, nullptr, 0, 0.0f, nullptr, 0), vexaNoError);
        EXPECT_EQ(exportedSymm(device, 'L', 'U', 3, 0, 1.0, static_cast<const double*>(nullptr), 3,
                               static_cast<const double*>(nullptr), 3, 0.0, static_cast<double*>(nullptr), 3),
                  vexaNoError);
        // m = 0 with n >= 1024 enters the recursion, which reads and writes nothing.
        EXPECT_EQ(exportedSymm(device, 'R', 'L', 0, 1500, 1.0f, static_cast<const float*>(nullptr), 1500,
                               static_cast<const float*>(nullptr), 0, 0.0f, static_cast<float*>(nullptr), 0),
                  vexaNoError);
        EXPECT_EQ(exportedHemm(device, 'r', 'u', 4, 0, Complex<float>(1), static_cast<const Complex<float>*>(nullptr),
                               1, static_cast<const Complex<float>*>(nullptr), 4, Complex<float>(0),
                               static_cast<Complex<float>*>(nullptr), 4),
                  vexaNoError);
    }
}

// ---- The recursion ---------------------------------------------------------------------------

template <class T>
class SymmRecursion : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(SymmRecursion, ElementTypes);

// Orders that are no multiples of the block size, every side and triangle, both families;
// with alpha = 1 and beta = 0 C must become exactly the product, whatever C held.
TYPED_TEST(SymmRecursion, EverySideAndTriangleMatchesHostBlas) {
    using T = TypeParam;
    using Recursive = void (*)(char, char, int, int, T, const T*, int, const T*, int, T, T*, int);
    const int nb = vexa::symmBlockSize<T>();
    for (const auto& [alpha, beta] : {std::pair{sampleAlpha<T>(), sampleBeta<T>()}, std::pair{T(1), T(0)}})
        for (char side : {'L', 'R'})
            for (char uplo : {'U', 'L'})
                for (Recursive routine : {Recursive(vexa::symmRecursive<T>), Recursive(vexa::hemmRecursive<T>)}) {
                    SCOPED_TRACE(testing::Message() << side << uplo << (routine == vexa::symmRecursive<T> ? " symm" : " hemm"));
                    const int order = 2 * nb + 77;  // splits at nb, then again at nb
                    Product<T> p(side, uplo, side == 'L' ? order : 19, side == 'L' ? 23 : order);
                    if (beta == T(0))  // the old C is never read
                        for (T& x : p.c0.values) x = makeElement<T>(std::numeric_limits<double>::quiet_NaN(), 0.0);
                    const CublasCallCount calls;
                    const Matrix<T> c = onDevice(p, alpha, beta, [&](T al, T* a, int lda, T* b, int ldb, T be, T* cc,
                                                                     int ldc) {
                        routine(side, uplo, p.m, p.n, al, a, lda, b, ldb, be, cc, ldc);
                        EXPECT_EQ(basictest::closingCheck().status, vexaNoError);
                    });
                    const Path path = pathOf<T>(calls);
                    EXPECT_EQ(path.leaves, 3);
                    EXPECT_EQ(path.products, 4);
                    if (beta == T(0)) {
                        Product<T> clean(side, uplo, p.m, p.n);
                        EXPECT_LT(clean.error(c, alpha, beta), 10.0);
                    } else {
                        EXPECT_LT(p.error(c, alpha, beta), 10.0);
                    }
                }
}

class SymmOnCapability13 : public StartedLibrary {
    void configureDevice() override { gpusim::control::setDevices({deviceOfCapability(1, 3)}); }
};

TEST_F(SymmOnCapability13, BlockSizeOfOlderDevicesSetsTheSplit) {
    // float: nb = 128 on 1.0 to 1.3, so order 300 splits at 128 and 256 (3 blocks); on
    // newer devices (nb 192) it would split once.
    ASSERT_EQ(vexa::symmBlockSize<float>(), 128);
    const Product<float> p('L', 'L', 300, 17);
    const CublasCallCount calls;
    const Matrix<float> c = onDevice(p, 2.0f, 0.5f, [&](float al, float* a, int lda, float* b, int ldb, float be,
                                                       float* cc, int ldc) {
        vexa::symmRecursive<float>('L', 'L', p.m, p.n, al, a, lda, b, ldb, be, cc, ldc);
        EXPECT_EQ(basictest::closingCheck().status, vexaNoError);
    });
    EXPECT_EQ(pathOf<float>(calls).leaves, 3);
    EXPECT_LT(p.error(c, 2.0f, 0.5f), 10.0);
}

}  // namespace
