// getri: inverses against the host LAPACK across the block boundaries in both forms,
// singular U, and the pivot check that getri, getrs and gbtrs make before any GPU work.
#include "solvers/GetrfTestSupport.h"

#include "solvers/BandEntryPoints.h"
#include "solvers/Getri.h"

#include <functional>

extern "C" {
// Fortran interface: scalars go by pointer too, and info comes back through the last argument.
// Complex arrays are declared void*, so a Complex<T>* converts without a cast.
void sgetri_(const int*, float*, const int*, const int*, float*, const int*, int*);
void dgetri_(const int*, double*, const int*, const int*, double*, const int*, int*);
void cgetri_(const int*, void*, const int*, const int*, void*, const int*, int*);
void zgetri_(const int*, void*, const int*, const int*, void*, const int*, int*);
}

namespace {

using namespace lutest;

// Each expansion adds overloads for one element type, so a typed test picks the right precision
// through the type of its pointer. lapackGetri returns void because ASSERT_EQ leaves the function
// with a plain return. Its workspace is 64 elements per column, and the max keeps one element when
// n is 0.
#define VEXA_TEST_GETRI(P, T, fn)                                                                          \
    vexaStatus callGetri(bool device, int n, T* a, int lda, int* ipiv) {                                   \
        return (device ? vexaDevice##P##getri : vexa##P##getri)(n, toPublic(a), lda, ipiv);                \
    }                                                                                                      \
    void lapackGetri(int n, T* a, int lda, const int* ipiv) {                                              \
        const int lwork = std::max(1, 64 * n);                                                             \
        std::vector<T> work(lwork);                                                                        \
        int info = 0;                                                                                      \
        fn(&n, a, &lda, ipiv, work.data(), &lwork, &info);                                                 \
        ASSERT_EQ(info, 0);                                                                                \
    }                                                                                                      \
    vexaStatus callGbtrs(bool device, char trans, int n, int kl, int ku, int nrhs, T* ab, int ldab,        \
                         int* ipiv, T* b, int ldb) {                                                       \
        return (device ? vexaDevice##P##gbtrs : vexa##P##gbtrs)(trans, n, kl, ku, nrhs, toPublic(ab), ldab, \
                                                                ipiv, toPublic(b), ldb);                   \
    }
VEXA_TEST_GETRI(S, float, sgetri_)
VEXA_TEST_GETRI(D, double, dgetri_)
VEXA_TEST_GETRI(C, Complex<float>, cgetri_)
VEXA_TEST_GETRI(Z, Complex<double>, zgetri_)
#undef VEXA_TEST_GETRI

// Inverts the factors in lu (pivots piv) with one form; the result is left in lu.
template <class T>
vexaStatus invert(bool device, int n, Matrix<T>& lu, std::vector<int>& piv) {
    if (!device) return callGetri(false, n, lu.data(), lu.ld, piv.data());
    // The device form works on copies of the matrix and pivots. The matrix is downloaded whatever
    // the status, so after a refused or failed call the caller can still compare it with what was
    // passed in.
    DeviceMatrix<T> dA(lu);
    DevicePivots dPiv(piv);
    const vexaStatus status = callGetri(true, n, dA.data(), lu.ld, dPiv.get());
    lu = dA.download(lu.rows, lu.cols);
    return status;
}

// max |A X - I| / (n eps max|A| max|X|): a few units for an inverse as accurate as the
// conditioning of A allows.
template <class T>
double inverseResidual(const Matrix<T>& a, const Matrix<T>& x, int n) {
    Matrix<T> r(n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) r(i, j) = i == j ? T(1) : T(0);
    hostGemm('N', 'N', n, n, n, T(1), a.data(), a.ld, x.data(), x.ld, T(-1), r.data(), r.ld);
    // The divisor has no lower limit here, so n must be at least 1 and neither matrix may be all
    // zeros.
    return maxNorm(r, n, n) / (double(eps<T>()) * n * maxNorm(a, n, n) * maxNorm(x, n, n));
}

template <class T>
class GetriTest : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(GetriTest, ElementTypes);

// One block, one block and a column, several blocks with a short last one; lda > n.
TYPED_TEST(GetriTest, InverseMatchesHostLapackAcrossBlockBoundaries) {
    using T = TypeParam;
    const int nb = vexa::getriBlockSize<T>;
    // With an nb of 32, for example, the sizes are 1, 32, 33 and 67, and the last splits into
    // blocks of 32, 32 and 3 columns.
    for (const int n : {1, nb, nb + 1, 2 * nb + 3}) {
        for (const bool device : {true, false}) {
            SCOPED_TRACE(testing::Message() << (device ? "device n = " : "host n = ") << n);
            const Matrix<T> a(n, n, n + 3, 21);
            Matrix<T> lu = a;
            std::vector<int> piv(n);
            // The factors come from the host LAPACK, so a failure below points at getri and not at
            // the library's own getrf.
            ASSERT_EQ(lapackGetrf(n, n, lu.data(), lu.ld, piv.data()), 0);
            Matrix<T> ref = lu;
            lapackGetri(n, ref.data(), ref.ld, piv.data());
            Matrix<T> inv = lu;
            ASSERT_EQ(invert(device, n, inv, piv), vexaNoError);
            const double residual = inverseResidual(a, inv, n);
            // The bound follows the reference when the matrix is badly conditioned: a host
            // residual of 10 allows 40, while one of 5 would give 20 and is raised to 30.
            EXPECT_LT(residual, std::max(30.0, 4 * inverseResidual(a, ref, n)));
            // The comparison is with lu and not a, because inv started as a copy of lu. It covers
            // the three padding rows that lda = n + 3 leaves below the matrix.
            EXPECT_TRUE(outsideUnchanged(lu, inv, n, n));
        }
    }
}

// Pivots that interchange nothing give inv(U) inv(L); the deferred executor shows a
// missing wait as a wrong result.
TYPED_TEST(GetriTest, IdentityPivotsUnderTheDeferredExecutor) {
    using T = TypeParam;
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    // Seven columns more than one block, so the inversion cannot finish within a single block.
    const int n = vexa::getriBlockSize<T> + 7;
    Matrix<T> a(n, n, n, 5);
    for (int i = 0; i < n; ++i) a(i, i) = T(Real<T>(n));  // diagonally dominant: no interchange
    Matrix<T> lu = a;
    std::vector<int> piv(n);
    ASSERT_EQ(lapackGetrf(n, n, lu.data(), lu.ld, piv.data()), 0);
    // Confirms that the large diagonal really prevented every interchange. Pivots are one-based,
    // so row i naming itself is i + 1.
    for (int i = 0; i < n; ++i) ASSERT_EQ(piv[i], i + 1);
    ASSERT_EQ(invert(true, n, lu, piv), vexaNoError);
    EXPECT_LT(inverseResidual(a, lu, n), 30.0);
}

// An exact zero on the diagonal of U at k: status 8 with info k, A unchanged.
TYPED_TEST(GetriTest, SingularUpperFactorLeavesTheFactorsUnchanged) {
    using T = TypeParam;
    const int n = 70;
    for (const bool device : {true, false}) {
        Matrix<T> lu(n, n, n, 9);
        std::vector<int> piv(n);
        ASSERT_EQ(lapackGetrf(n, n, lu.data(), lu.ld, piv.data()), 0);
        // The zero is written after a factorisation that returned info 0, which means no other
        // diagonal element of U is exactly zero. Index 52 counts from zero, so the reported
        // position is 53.
        lu(52, 52) = T(0);
        const Matrix<T> before = lu;
        EXPECT_EQ(invert(device, n, lu, piv), vexaDataError);
        EXPECT_EQ(vexaGetErrorInfo(), 53);
        // Compares the whole storage, so the zero has to be found before any part of the inverse
        // overwrites the factors.
        EXPECT_EQ(lu.values, before.values);
    }
}

TYPED_TEST(GetriTest, EmptyAndOneByOne) {
    using T = TypeParam;
    // Null pointers are accepted when n is 0, but lda must still be at least 1; the argument
    // checks below refuse an lda of 0 for the same n.
    EXPECT_EQ(callGetri(true, 0, static_cast<T*>(nullptr), 1, nullptr), vexaNoError);
    EXPECT_EQ(callGetri(false, 0, static_cast<T*>(nullptr), 1, nullptr), vexaNoError);
    Matrix<T> a(1, 1);
    a(0, 0) = makeElement<T>(4, -2);
    // The inverse of a 1 x 1 matrix is the reciprocal of its element, so the result can be checked
    // directly, to within four eps relative to its size.
    const T expected = T(1) / a(0, 0);
    std::vector<int> piv{1};
    ASSERT_EQ(invert(false, 1, a, piv), vexaNoError);
    EXPECT_LT(vexa::absValue(a(0, 0) - expected), 4 * eps<T>() * vexa::absValue(expected));
}

TYPED_TEST(GetriTest, ArgumentChecksInOrder) {
    using T = TypeParam;
    Matrix<T> a(4, 4);
    std::vector<int> piv{1, 2, 3, 4};
    // info is the negated one-based position in (n, a, lda, ipiv). An lda of 3 is too small for n
    // = 4, and an lda of 0 is too small even for n = 0.
    const struct { int n; T* a; int lda; int* ipiv; int info; } cases[] = {
        {-1, a.data(), 4, piv.data(), -1}, {4, a.data(), 3, piv.data(), -3}, {0, a.data(), 0, piv.data(), -3},
        {4, nullptr, 4, piv.data(), -2},   {4, a.data(), 4, nullptr, -4},
    };
    for (const auto& c : cases)
        for (const bool device : {true, false}) {
            // The device form is handed host pointers as well. That works only because each of
            // these calls has to be refused before the arrays are used.
            EXPECT_EQ(callGetri(device, c.n, c.a, c.lda, c.ipiv), vexaArgumentError);
            EXPECT_EQ(vexaGetErrorInfo(), c.info);
        }
}

// ---- Pivots out of range ------------------------------------------------------------

// A pivot outside 1..n is an argument error at the pivot array's position, found
// before any GPU work: nothing launched, no device BLAS called, the arrays unchanged.
TYPED_TEST(GetriTest, PivotsOutsideTheMatrixAreRefusedBeforeAnyGpuWork) {
    using T = TypeParam;
    const int n = 4;
    // 0 and n + 1 = 5 lie just outside the valid range 1..4, while -3 and 1000 lie further out on
    // each side.
    for (const int bad : {1000, 0, -3, n + 1}) {
        for (const bool device : {true, false}) {
            SCOPED_TRACE(testing::Message() << (device ? "device " : "host ") << "pivot " << bad);
            std::vector<int> piv{bad, 2, 3, 4};
            Matrix<T> a(n, n, n, 3), b(n, 2, n, 4);
            const Matrix<T> a0 = a, b0 = b;
            struct Call {
                const char* name;
                std::function<vexaStatus()> run;
                int info;
            };
            // The three calls share a, b and piv by reference, so each one relies on the call
            // before it having left them unchanged. The expected info differs because ipiv is the
            // fourth argument of getri, the sixth of getrs and the eighth of gbtrs.
            const Call calls[] = {
                {"getri", [&] { return invert(device, n, a, piv); }, -4},
                {"getrs",
                 [&] {
                     if (!device) return callGetrs(false, 'N', n, 2, a.data(), a.ld, piv.data(), b.data(), b.ld);
                     DeviceMatrix<T> dA(a), dB(b);
                     DevicePivots dPiv(piv);
                     const vexaStatus s = callGetrs(true, 'N', n, 2, dA.data(), a.ld, dPiv.get(), dB.data(), b.ld);
                     b = dB.download(n, 2);
                     return s;
                 },
                 -6},
                {"gbtrs",
                 [&] {
                     // a as a band of kl = 1, ku = 1 (ldab = 4 = 2 kl + ku + 1)
                     if (!device) return callGbtrs(false, 'N', n, 1, 1, 2, a.data(), 4, piv.data(), b.data(), b.ld);
                     DeviceMatrix<T> dA(a), dB(b);
                     DevicePivots dPiv(piv);
                     const vexaStatus s =
                         callGbtrs(true, 'N', n, 1, 1, 2, dA.data(), 4, dPiv.get(), dB.data(), b.ld);
                     b = dB.download(n, 2);
                     return s;
                 },
                 -8},
            };
            for (const Call& call : calls) {
                SCOPED_TRACE(call.name);
                // The reset and a new CublasCallCount confine both counts to the one call that
                // follows. The device arrays are created inside run, after the reset, so their
                // uploads must not count as launches either.
                gpusim::control::reset();
                const CublasCallCount blas;
                EXPECT_EQ(call.run(), vexaArgumentError);
                EXPECT_EQ(vexaGetErrorInfo(), call.info);
                EXPECT_EQ(gpusim::control::counters().launches, 0);
                EXPECT_EQ(blas.total(), 0);
                EXPECT_EQ(a.values, a0.values);
                EXPECT_EQ(b.values, b0.values);
            }
        }
    }
}

}  // namespace
