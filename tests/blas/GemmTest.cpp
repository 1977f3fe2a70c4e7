// The general matrix product: its argument check, its results in both exported forms
// against the host BLAS, and the split of products with a very large operand (which
// pieces reach the device BLAS, and that together they give the same C).
#include "BlasFrameTestSupport.h"

#include "blas/Gemm.h"

#include <cmath>
#include <string>

namespace {

using namespace level3test;

// ---- Argument check ----------------------------------------------------------------------

TEST(GemmCheckArgs, TableOfCases) {
    struct Case {
        char ta, tb;
        int m, n, k;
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
        {'x', 'N', -1, 5, 5, ok, 5, ok, 5, ok, 5, -1},       // letter before any size
        {'n', 'X', 5, 5, 5, ok, 5, ok, 5, ok, 5, -2},        // lower case accepted
        {'N', 'N', -1, 5, 5, ok, 5, ok, 5, ok, 5, -3},
        {'N', 'N', 5, -1, 5, ok, 5, ok, 5, ok, 5, -4},
        {'N', 'N', 5, 5, -1, ok, 5, ok, 5, ok, 5, -5},
        {'N', 'N', 5, 5, 5, ok, 4, ok, 5, ok, 5, -8},        // lda < m
        {'T', 'N', 6, 5, 4, ok, 3, ok, 5, ok, 6, -8},        // lda < k when transposed
        {'T', 'N', 6, 5, 4, ok, 4, ok, 5, ok, 6, 0},
        {'N', 'N', 5, 5, 5, ok, 5, ok, 4, ok, 5, -10},       // ldb < k
        {'N', 'c', 5, 6, 5, ok, 5, ok, 5, ok, 5, -10},       // ldb < n when transposed
        {'N', 'N', 5, 5, 5, ok, 5, ok, 5, ok, 4, -13},
        {'N', 'N', 0, 3, 2, nullptr, 0, nullptr, 2, nullptr, 0, 0},  // empty: pointers untested, ld 0 passes
        {'N', 'N', 5, 5, 0, nullptr, 5, nullptr, 0, ok, 5, 0},
        {'N', 'N', 5, 0, 5, ok, 5, nullptr, 5, nullptr, 5, 0},
        {'N', 'N', 5, 5, 5, nullptr, 5, ok, 5, ok, 5, -7},
        {'N', 'N', 5, 5, 5, ok, 5, nullptr, 5, ok, 5, -9},
        {'N', 'N', 5, 5, 5, ok, 5, ok, 5, nullptr, 5, -12},
        {'C', 'T', 3, 4, 5, ok, 5, ok, 4, ok, 3, 0},
    };
    for (const Case& c : cases) {
        char ta = c.ta, tb = c.tb;
        SCOPED_TRACE(testing::Message() << c.ta << c.tb << " m=" << c.m << " n=" << c.n << " k=" << c.k);
        expectArgumentCheck(
            statusOf([&] { vexa::gemmCheckArgs(ta, tb, c.m, c.n, c.k, c.a, c.lda, c.b, c.ldb, c.c, c.ldc); }), c.info);
    }
    char ta = 'c', tb = 't';
    vexa::gemmCheckArgs(ta, tb, 1, 1, 1, kValid, 1, kValid, 1, kValid, 1);
    EXPECT_EQ(ta, 'C');
    EXPECT_EQ(tb, 'T');
}

// ---- Results -------------------------------------------------------------------------------

template <class T>
class GemmResults : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(GemmResults, ElementTypes);

// C := alpha op(A) op(B) + beta C for every pair of letters (lower case too), both forms,
// with leading dimensions above the row counts; elements outside C's block stay as they were.
TYPED_TEST(GemmResults, EveryTranspositionInBothFormsMatchesHostBlas) {
    using T = TypeParam;
    const int m = 37, n = 29, k = 41;
    const T alpha = sampleAlpha<T>(), beta = sampleBeta<T>();
    for (bool device : {false, true})
        for (char ta : {'N', 'T', 'C', 'n', 't'})
            for (char tb : {'N', 'T', 'C', 'c'}) {
                SCOPED_TRACE(testing::Message() << (device ? "device " : "host ") << ta << tb);
                const bool aPlain = ta == 'N' || ta == 'n', bPlain = tb == 'N' || tb == 'n';
                const Matrix<T> a(aPlain ? m : k, aPlain ? k : m, 50, 11);
                const Matrix<T> b(bPlain ? k : n, bPlain ? n : k, 45, 12);
                const Matrix<T> c0(m, n, 40, 13);
                Matrix<T> ref = c0;
                hostGemm(ta, tb, m, n, k, alpha, a.data(), a.ld, b.data(), b.ld, beta, ref.data(), ref.ld);

                Matrix<T> c = c0;
                if (device) {
                    DeviceMatrix<T> dA(a), dB(b), dC(c0);
                    ASSERT_EQ(exportedGemm(true, ta, tb, m, n, k, alpha, dA.data(), dA.ld(), dB.data(), dB.ld(), beta,
                                           dC.data(), dC.ld()),
                              vexaNoError);
                    c = dC.download(m, n);
                } else {
                    ASSERT_EQ(exportedGemm(false, ta, tb, m, n, k, alpha, a.data(), a.ld, b.data(), b.ld, beta, c.data(),
                                           c.ld),
                              vexaNoError);
                }
                const double scale = vexa::absValue(alpha) * maxNorm(a, a.rows, a.cols) * maxNorm(b, b.rows, b.cols) * k +
                                     vexa::absValue(beta) * maxNorm(c0, m, n);
                EXPECT_LT(scaledError(c, ref, m, n, k, scale), 10.0);
                EXPECT_TRUE(outsideUnchanged(c0, c, m, n));
            }
    EXPECT_EQ(vexaGetLastStatus(), vexaNoError);
    EXPECT_EQ(vexaGetErrorInfo(), 0);
}

// k = 0 scales C by beta; m or n zero touches nothing; the empty forms accept null pointers.
TYPED_TEST(GemmResults, EmptyProducts) {
    using T = TypeParam;
    const T beta = sampleBeta<T>();
    for (bool device : {false, true}) {
        const Matrix<T> c0(4, 3, 4, 5);
        Matrix<T> c = c0;
        DeviceMatrix<T> dC(c0);
        T* cArg = device ? dC.data() : c.data();
        ASSERT_EQ(exportedGemm(device, 'N', 'N', 4, 3, 0, T(1), static_cast<const T*>(nullptr), 4,
                               static_cast<const T*>(nullptr), 1, beta, cArg, 4),
                  vexaNoError);
        if (device) c = dC.download(4, 3);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i)
                EXPECT_LT(vexa::absValue(c(i, j) - beta * c0(i, j)), 4 * eps<T>()) << i << "," << j;

        EXPECT_EQ(exportedGemm(device, 'N', 'N', 0, 3, 2, T(1), static_cast<const T*>(nullptr), 0,
                               static_cast<const T*>(nullptr), 2, beta, static_cast<T*>(nullptr), 0),
                  vexaNoError);
        EXPECT_EQ(exportedGemm(device, 'T', 'N', 3, 0, 2, T(1), static_cast<const T*>(nullptr), 2,
                               static_cast<const T*>(nullptr), 2, beta, static_cast<T*>(nullptr), 3),
                  vexaNoError);
    }
}

// alpha = 0 gives C := beta C in both forms, the values of A and B unused: NaN and Inf there
// do not reach C; with beta zero too, C becomes zero.
TYPED_TEST(GemmResults, ZeroAlphaLeavesTheValuesOfAAndBUnused) {
    using T = TypeParam;
    const int m = 37, n = 29, k = 41;
    const double nan = std::nan(""), inf = INFINITY;
    Matrix<T> a(m, k, m, 3), b(n, k, n, 4);
    for (T& x : a.values) x = makeElement<T>(nan, inf);
    for (T& x : b.values) x = makeElement<T>(-inf, nan);
    const Matrix<T> c0(m, n, m, 5);
    for (bool device : {false, true})
        for (const T beta : {sampleBeta<T>(), T(0)}) {
            SCOPED_TRACE(testing::Message() << (device ? "device" : "host") << (beta == T(0) ? ", beta 0" : ""));
            Matrix<T> c = c0;
            if (device) {
                DeviceMatrix<T> dA(a), dB(b), dC(c0);
                ASSERT_EQ(exportedGemm(true, 'N', 'T', m, n, k, T(0), dA.data(), dA.ld(), dB.data(), dB.ld(), beta,
                                       dC.data(), dC.ld()),
                          vexaNoError);
                c = dC.download(m, n);
            } else {
                ASSERT_EQ(exportedGemm(false, 'N', 'T', m, n, k, T(0), a.data(), a.ld, b.data(), b.ld, beta, c.data(),
                                       c.ld),
                          vexaNoError);
            }
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < m; ++i)
                    EXPECT_LE(vexa::absValue(c(i, j) - beta * c0(i, j)), 4 * eps<T>() * vexa::absValue(c0(i, j)))
                        << i << "," << j;
        }
}

// ---- Split of very large operands, with a small limit -----------------------------------------

// The split logic exercised on small matrices: the limit 13824 (2^9 3^3) divides like the
// real one does (96, 128, 192, 216 divide it; 100 does not).
constexpr std::int64_t kSmallLimit = 13824;

struct SplitCase {
    const char* name;
    char ta, tb;
    int m, n, k, lda, ldb;
    long pieces;  // device BLAS calls expected
};

template <class T>
void runSmallLimitCase(const SplitCase& s) {
    SCOPED_TRACE(s.name);
    const bool aPlain = s.ta == 'N' || s.ta == 'n', bPlain = s.tb == 'N' || s.tb == 'n';
    const Matrix<T> a(aPlain ? s.m : s.k, aPlain ? s.k : s.m, s.lda, 21);
    const Matrix<T> b(bPlain ? s.k : s.n, bPlain ? s.n : s.k, s.ldb, 22);
    const Matrix<T> c0(s.m, s.n, s.m + 3, 23);
    ASSERT_EQ(a.ld, s.lda);
    ASSERT_EQ(b.ld, s.ldb);
    const T alpha = sampleAlpha<T>(), beta = sampleBeta<T>();
    Matrix<T> ref = c0;
    hostGemm(s.ta, s.tb, s.m, s.n, s.k, alpha, a.data(), a.ld, b.data(), b.ld, beta, ref.data(), ref.ld);

    DeviceMatrix<T> dA(a), dB(b), dC(c0);
    const CublasCallCount calls;
    vexa::detail::gemmWithSplitLimit<T>(kSmallLimit, s.ta, s.tb, s.m, s.n, s.k, alpha, dA.data(), dA.ld(), dB.data(),
                                        dB.ld(), beta, dC.data(), dC.ld());
    const Closing closing = basictest::closingCheck();
    EXPECT_EQ(closing.status, vexaNoError) << closing.info;
    EXPECT_EQ(calls(cublasName<T>("gemm")), s.pieces);
    EXPECT_EQ(calls.total(), s.pieces);
    const Matrix<T> c = dC.download(s.m, s.n);
    const double scale = vexa::absValue(alpha) * maxNorm(a, a.rows, a.cols) * maxNorm(b, b.rows, b.cols) * s.k +
                         vexa::absValue(beta) * maxNorm(c0, s.m, s.n);
    EXPECT_LT(scaledError(c, ref, s.m, s.n, s.k, scale), 10.0);
    EXPECT_TRUE(outsideUnchanged(c0, c, s.m, s.n));
}

class GemmSplit : public StartedLibrary {};

TEST_F(GemmSplit, EachCaseCutsItsDimensionAndThePiecesGiveTheSameProduct) {
    const SplitCase cases[] = {
        // case 1 (A plain, lda k >= L, lda | L): k 300 -> 150 + 150 -> four pieces of 75
        {"k by A", 'N', 'N', 90, 20, 300, 96, 300, 4},
        // case 1 with B's letter in lower case: B still advances by rows
        {"k by A, b lower case", 'N', 'n', 90, 20, 300, 96, 300, 4},
        // lda that does not divide the limit: one call
        {"lda not a divisor", 'N', 'N', 90, 20, 300, 100, 300, 1},
        // case 2 (B plain, ldb n >= L, n | L, n multiple of 96): n 192 -> 96 + 96
        {"n by B", 'T', 'N', 30, 192, 50, 50, 100, 2},
        // n not a multiple of the granularity: one call
        {"n not a multiple of 96", 'T', 'N', 30, 144, 50, 50, 100, 1},
        // case 3 (A transposed, lda m >= L, m | L, m multiple of 96): m 192 -> 96 + 96
        {"m by A", 'C', 'T', 192, 20, 80, 100, 20, 2},
        // case 4 (B transposed, ldb k >= L, ldb | L): k 200 -> 100 + 100
        {"k by B", 'T', 'T', 50, 80, 200, 200, 96, 2},
        // case 4 with A's letter in lower case: A still advances by columns
        {"k by B, a lower case", 'n', 'C', 50, 80, 200, 50, 96, 2},
        // both letters lower case: never split
        {"lower case", 'n', 't', 90, 20, 300, 96, 20, 1},
        // k = 1 with lda equal to the limit: nothing to halve, one call
        {"k of one", 'N', 'N', 3, 2, 1, 13824, 1, 1},
    };
    for (const SplitCase& s : cases) runSmallLimitCase<float>(s);
}

TEST_F(GemmSplit, ComplexTypesSplitByTheirGranularity) {
    // Z: granularity 32, so n = 64 (a divisor of the limit) splits along n; for C
    // (granularity 64) n = 96 is no multiple and stays one call.
    runSmallLimitCase<Complex<double>>({"Z n by B", 'C', 'N', 20, 64, 30, 30, 300, 2});
    runSmallLimitCase<Complex<float>>({"C n not a multiple", 'C', 'N', 20, 96, 30, 30, 300, 1});
    runSmallLimitCase<Complex<float>>({"C k by A", 'N', 'C', 40, 30, 400, 64, 30, 2});
    runSmallLimitCase<double>({"D m by A", 'T', 'N', 128, 10, 120, 120, 120, 2});
}

class GemmOnCapability13 : public StartedLibrary {
    void configureDevice() override { gpusim::control::setDevices({deviceOfCapability(1, 3)}); }
};

TEST_F(GemmOnCapability13, NeverSplits) {
    runSmallLimitCase<float>({"k by A", 'N', 'N', 90, 20, 300, 96, 300, 1});
    runSmallLimitCase<float>({"m by A", 'C', 'T', 192, 20, 80, 100, 20, 1});
}

// ---- Split at the real limit ----------------------------------------------------------------

// Operands whose leading dimension times size reaches 2^27 - 512 elements. Only the
// elements the product reads are set; the rest of the (lazily backed) device memory stays
// untouched.
template <class T>
class SparseOperand {
public:
    explicit SparseOperand(std::size_t elements) : array_(elements) {}
    // Uploads the rows x cols block of `host` into the operand's leading block.
    void upload(const Matrix<T>& host, int ld) {
        ASSERT_EQ(cudaMemcpy2D(array_.get(), std::size_t(ld) * sizeof(T), host.data(), std::size_t(host.ld) * sizeof(T),
                               std::size_t(host.rows) * sizeof(T), host.cols, cudaMemcpyHostToDevice),
                  cudaSuccess);
    }
    T* get() const { return array_.get(); }

private:
    basictest::DeviceArray<T> array_;
};

// C (float, m x n) against alpha A B + beta C0 formed in double precision from the same
// float operands, each element's difference divided by the worst-case rounding error of a
// float product of inner dimension k, (k + 2) u (|alpha| |A| |B| + |beta| |C0|)
// with u = eps / 2: at most 1 for a correct product, far above it for a product that is
// zero or half its size.
double errorAgainstDoubleProduct(const Matrix<float>& c, int m, int n, int k, float alpha, const Matrix<float>& a,
                                 const Matrix<float>& b, float beta, const Matrix<float>& c0) {
    const auto widened = [](const Matrix<float>& x, bool magnitude) {
        Matrix<double> w(x.rows, x.cols, x.ld);
        for (std::size_t i = 0; i < x.values.size(); ++i)
            w.values[i] = magnitude ? std::fabs(double(x.values[i])) : double(x.values[i]);
        return w;
    };
    const Matrix<double> ad = widened(a, false), bd = widened(b, false), aAbs = widened(a, true),
                         bAbs = widened(b, true);
    Matrix<double> ref = widened(c0, false), terms = widened(c0, true);
    hostGemm('N', 'N', m, n, k, double(alpha), ad.data(), ad.ld, bd.data(), bd.ld, double(beta), ref.data(), ref.ld);
    hostGemm('N', 'N', m, n, k, std::fabs(double(alpha)), aAbs.data(), aAbs.ld, bAbs.data(), bAbs.ld,
             std::fabs(double(beta)), terms.data(), terms.ld);
    const double u = double(eps<float>()) / 2;
    double worst = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) {
            const double ratio = std::fabs(double(c(i, j)) - ref(i, j)) / ((k + 2) * u * terms(i, j));
            if (!(ratio <= worst)) worst = ratio;  // NaN propagates
        }
    return worst;
}

TEST_F(GemmSplit, RealLimitCutsKWhenLdaDividesIt) {
    // float, transa = transb = 'N', lda = 13824 (divides 2^27 - 512), k = 10000:
    // lda k = 138,240,000 >= limit, so k is cut into 5000 + 5000.
    const int m = 3, n = 4, k = 10000, lda = 13824;
    const Matrix<float> a(m, k, m, 31), b(k, n, k, 32), c0(m, n, m, 33);
    SparseOperand<float> dA(std::size_t(lda) * k);
    dA.upload(a, lda);
    DeviceMatrix<float> dB(b), dC(c0);
    const float alpha = 0.5f, beta = -2.0f;
    const CublasCallCount calls;
    ASSERT_EQ(vexaDeviceSgemm('N', 'N', m, n, k, alpha, dA.get(), lda, dB.data(), k, beta, dC.data(), m), vexaNoError);
    EXPECT_EQ(calls("cublasSgemm"), 2);
    EXPECT_LE(errorAgainstDoubleProduct(dC.download(m, n), m, n, k, alpha, a, b, beta, c0), 1.0);
}

TEST_F(GemmSplit, RealLimitCutsMOnlyForADivisorThatIsAMultipleOfTheGranularity) {
    // float, 'T', 'T', lda = 100,000: m = 1344 (a multiple of 96 dividing the limit) gives
    // lda m = 134,400,000 >= limit and two pieces of 672 rows; m = 1440 gives one call.
    const int n = 40, k = 50, lda = 100000;
    for (const auto& [m, pieces] : {std::pair{1344, 2L}, std::pair{1440, 1L}}) {
        SCOPED_TRACE(m);
        const Matrix<float> a(k, m, k, 41), b(n, k, n, 42), c0(m, n, m, 43);
        SparseOperand<float> dA(std::size_t(lda) * m);
        dA.upload(a, lda);
        DeviceMatrix<float> dB(b), dC(c0);
        const CublasCallCount calls;
        ASSERT_EQ(vexaDeviceSgemm('T', 'T', m, n, k, 1.5f, dA.get(), lda, dB.data(), n, 0.5f, dC.data(), m),
                  vexaNoError);
        EXPECT_EQ(calls("cublasSgemm"), pieces);
        Matrix<float> ref = c0;
        hostGemm('T', 'T', m, n, k, 1.5f, a.data(), a.ld, b.data(), b.ld, 0.5f, ref.data(), ref.ld);
        EXPECT_LT(scaledError(dC.download(m, n), ref, m, n, k, 1.5 * k + 1.0), 10.0);
    }
}

}  // namespace
