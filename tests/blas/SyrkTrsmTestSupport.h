// Shared pieces of the rank-k, rank-2k and triangular tests (syrk, herk, syr2k, her2k,
// trmm, trsm): the host BLAS routines the results are compared with, the exported forms
// as overload sets, well-conditioned triangular fixtures and the comparison of a triangle.
#ifndef VEXA_TESTS_BLAS_SYRKTRSMTESTSUPPORT_H
#define VEXA_TESTS_BLAS_SYRKTRSMTESTSUPPORT_H

#include "blas/BlasFrameTestSupport.h"
#include "runtime/Exceptions.h"

#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

// ---- Host BLAS (Fortran interface, hidden character lengths last) --------------------

extern "C" {
// Fortran takes every scalar by address, so the letters, dimensions and factors are pointers here.
// The two trailing lengths belong to the two letters, and the wrappers below pass 1 for each. C
// linkage carries no parameter types, so a declaration that disagrees with the library still links
// and goes wrong only at run time.
void ssyrk_(const char*, const char*, const int*, const int*, const float*, const float*, const int*, const float*,
            float*, const int*, std::size_t, std::size_t);
void dsyrk_(const char*, const char*, const int*, const int*, const double*, const double*, const int*,
            const double*, double*, const int*, std::size_t, std::size_t);
// Complex operands are declared void*, so any object pointer converts without a cast. The compiler
// therefore cannot tell single from double precision here. The typed overloads below keep each
// element type paired with its routine, so tests should go through them.
void csyrk_(const char*, const char*, const int*, const int*, const void*, const void*, const int*, const void*,
            void*, const int*, std::size_t, std::size_t);
void zsyrk_(const char*, const char*, const int*, const int*, const void*, const void*, const int*, const void*,
            void*, const int*, std::size_t, std::size_t);
// The Hermitian update has real alpha and beta although A and C are complex. Declaring the factors
// as const float* makes passing the address of a complex factor a compile error, which void* would
// let through.
void cherk_(const char*, const char*, const int*, const int*, const float*, const void*, const int*, const float*,
            void*, const int*, std::size_t, std::size_t);
void zherk_(const char*, const char*, const int*, const int*, const double*, const void*, const int*, const double*,
            void*, const int*, std::size_t, std::size_t);
// The real rank-2k routines serve as the reference for both syr2k and her2k of the real types,
// because conjugation does nothing there and the two updates coincide.
void ssyr2k_(const char*, const char*, const int*, const int*, const float*, const float*, const int*, const float*,
             const int*, const float*, float*, const int*, std::size_t, std::size_t);
void dsyr2k_(const char*, const char*, const int*, const int*, const double*, const double*, const int*,
             const double*, const int*, const double*, double*, const int*, std::size_t, std::size_t);
// Only beta is real here; alpha is complex and goes through void*. The address of a real alpha
// would compile too, but the routine would then read an imaginary part from beyond that variable.
void cher2k_(const char*, const char*, const int*, const int*, const void*, const void*, const int*, const void*,
             const int*, const float*, void*, const int*, std::size_t, std::size_t);
void zher2k_(const char*, const char*, const int*, const int*, const void*, const void*, const int*, const void*,
             const int*, const double*, void*, const int*, std::size_t, std::size_t);
// Four letters need four trailing lengths. There is no beta and no separate result: B is the input
// and is overwritten with the product.
void strmm_(const char*, const char*, const char*, const char*, const int*, const int*, const float*, const float*,
            const int*, float*, const int*, std::size_t, std::size_t, std::size_t, std::size_t);
void dtrmm_(const char*, const char*, const char*, const char*, const int*, const int*, const double*, const double*,
            const int*, double*, const int*, std::size_t, std::size_t, std::size_t, std::size_t);
void ctrmm_(const char*, const char*, const char*, const char*, const int*, const int*, const void*, const void*,
            const int*, void*, const int*, std::size_t, std::size_t, std::size_t, std::size_t);
void ztrmm_(const char*, const char*, const char*, const char*, const int*, const int*, const void*, const void*,
            const int*, void*, const int*, std::size_t, std::size_t, std::size_t, std::size_t);
// The solve has the same parameter list as the product above, with B holding the right-hand sides
// on entry and the solution on return. One macro can therefore generate the wrappers for both.
void strsm_(const char*, const char*, const char*, const char*, const int*, const int*, const float*, const float*,
            const int*, float*, const int*, std::size_t, std::size_t, std::size_t, std::size_t);
void dtrsm_(const char*, const char*, const char*, const char*, const int*, const int*, const double*, const double*,
            const int*, double*, const int*, std::size_t, std::size_t, std::size_t, std::size_t);
void ctrsm_(const char*, const char*, const char*, const char*, const int*, const int*, const void*, const void*,
            const int*, void*, const int*, std::size_t, std::size_t, std::size_t, std::size_t);
void ztrsm_(const char*, const char*, const char*, const char*, const int*, const int*, const void*, const void*,
            const int*, void*, const int*, std::size_t, std::size_t, std::size_t, std::size_t);
}

namespace level3test {

// Complex-symmetric (no conjugation) rank-k update.
inline void hostSyrk(char u, char t, int n, int k, float alpha, const float* a, int lda, float beta, float* c, int ldc) { ssyrk_(&u, &t, &n, &k, &alpha, a, &lda, &beta, c, &ldc, 1, 1); }
// The scalars arrive by value so that their addresses can be handed to Fortran; literals such as
// 0.5 and -2.0 can then be written directly in a test. C is updated in place, so the caller passes
// a copy of the starting matrix.
inline void hostSyrk(char u, char t, int n, int k, double alpha, const double* a, int lda, double beta, double* c, int ldc) { dsyrk_(&u, &t, &n, &k, &alpha, a, &lda, &beta, c, &ldc, 1, 1); }
// Both factors are complex here, unlike in the Hermitian overloads. The routine knows only 'N' and
// 'T' for complex data, so a test of the plain symmetric update must not pass 'C'.
inline void hostSyrk(char u, char t, int n, int k, Complex<float> alpha, const Complex<float>* a, int lda, Complex<float> beta, Complex<float>* c, int ldc) { csyrk_(&u, &t, &n, &k, &alpha, a, &lda, &beta, c, &ldc, 1, 1); }
inline void hostSyrk(char u, char t, int n, int k, Complex<double> alpha, const Complex<double>* a, int lda, Complex<double> beta, Complex<double>* c, int ldc) { zsyrk_(&u, &t, &n, &k, &alpha, a, &lda, &beta, c, &ldc, 1, 1); }

// Hermitian rank-k update (the symmetric one for real types, where 'C' is the transpose).
inline void hostHerk(char u, char t, int n, int k, float alpha, const float* a, int lda, float beta, float* c, int ldc) { ssyrk_(&u, &t, &n, &k, &alpha, a, &lda, &beta, c, &ldc, 1, 1); }
// Alpha and beta have the type Real<T> for every element type, which lets checkRankK make one
// generic call. For double that type is the element type itself, and 'C' can be passed on
// unchanged because the real routine accepts it as a transpose.
inline void hostHerk(char u, char t, int n, int k, double alpha, const double* a, int lda, double beta, double* c, int ldc) { dsyrk_(&u, &t, &n, &k, &alpha, a, &lda, &beta, c, &ldc, 1, 1); }
// This overload and the real float one take the same scalar types; the pointers to A and C are
// what select between them.
inline void hostHerk(char u, char t, int n, int k, float alpha, const Complex<float>* a, int lda, float beta, Complex<float>* c, int ldc) { cherk_(&u, &t, &n, &k, &alpha, a, &lda, &beta, c, &ldc, 1, 1); }
inline void hostHerk(char u, char t, int n, int k, double alpha, const Complex<double>* a, int lda, double beta, Complex<double>* c, int ldc) { zherk_(&u, &t, &n, &k, &alpha, a, &lda, &beta, c, &ldc, 1, 1); }

// Hermitian rank-2k update with real beta (the symmetric one for real types).
inline void hostHer2k(char u, char t, int n, int k, float alpha, const float* a, int lda, const float* b, int ldb, float beta, float* c, int ldc) { ssyr2k_(&u, &t, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1); }
// Beta stays a separate real parameter even where it has the same type as alpha, so the generic
// tests can pass vexa::realPart(beta) for all four element types.
inline void hostHer2k(char u, char t, int n, int k, double alpha, const double* a, int lda, const double* b, int ldb, double beta, double* c, int ldc) { dsyr2k_(&u, &t, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1); }
// The routine computes alpha A B^H + conj(alpha) B A^H + beta C for 'N' and forms conj(alpha)
// itself, whereas her2kRecursive is given both factors. It accepts 'N' and 'C' but not 'T', which
// is why checkRank2k turns the 'T' of a complex syr2k into 'C' before calling it.
inline void hostHer2k(char u, char t, int n, int k, Complex<float> alpha, const Complex<float>* a, int lda, const Complex<float>* b, int ldb, float beta, Complex<float>* c, int ldc) { cher2k_(&u, &t, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1); }
inline void hostHer2k(char u, char t, int n, int k, Complex<double> alpha, const Complex<double>* a, int lda, const Complex<double>* b, int ldb, double beta, Complex<double>* c, int ldc) { zher2k_(&u, &t, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1); }

// Defines one overload of host<name> that forwards to the Fortran symbol P with an underscore
// appended, so Trmm with strmm becomes hostTrmm calling strmm_. The four ones are the lengths of
// side, uplo, transa and diag. B is overwritten, so a test that still needs the original must keep
// a copy.
#define VEXA_TEST_HOST_TRIANGULAR(name, P, T)                                                                      \
    inline void host##name(char s, char u, char t, char d, int m, int n, T alpha, const T* a, int lda, T* b,      \
                           int ldb) {                                                                              \
        P##_(&s, &u, &t, &d, &m, &n, &alpha, a, &lda, b, &ldb, 1, 1, 1, 1);                                        \
    }
// The eight expansions give hostTrmm and hostTrsm four overloads each. The pointer types of A and
// B pick the overload, not alpha: a double alpha given with float matrices is silently narrowed to
// float.
VEXA_TEST_HOST_TRIANGULAR(Trmm, strmm, float)
VEXA_TEST_HOST_TRIANGULAR(Trmm, dtrmm, double)
VEXA_TEST_HOST_TRIANGULAR(Trmm, ctrmm, Complex<float>)
VEXA_TEST_HOST_TRIANGULAR(Trmm, ztrmm, Complex<double>)
VEXA_TEST_HOST_TRIANGULAR(Trsm, strsm, float)
VEXA_TEST_HOST_TRIANGULAR(Trsm, dtrsm, double)
VEXA_TEST_HOST_TRIANGULAR(Trsm, ctrsm, Complex<float>)
VEXA_TEST_HOST_TRIANGULAR(Trsm, ztrsm, Complex<double>)
#undef VEXA_TEST_HOST_TRIANGULAR

// ---- The exported forms as overload sets (device form when `device`, else host form) ---

#define VEXA_TEST_RANK_FORMS(P, T)                                                                                   \
    inline vexaStatus exportedSyrk(bool device, char u, char t, int n, int k, T alpha, const T* a, int lda, T beta,  \
                                   T* c, int ldc) {                                                                  \
        return (device ? vexaDevice##P##syrk : vexa##P##syrk)(u, t, n, k, toPublic(alpha), toPublic(a), lda,         \
                                                              toPublic(beta), toPublic(c), ldc);                     \
    }                                                                                                                \
    inline vexaStatus exportedSyr2k(bool device, char u, char t, int n, int k, T alpha, const T* a, int lda,         \
                                    const T* b, int ldb, T beta, T* c, int ldc) {                                    \
        return (device ? vexaDevice##P##syr2k : vexa##P##syr2k)(u, t, n, k, toPublic(alpha), toPublic(a), lda,       \
                                                                toPublic(b), ldb, toPublic(beta), toPublic(c), ldc); \
    }                                                                                                                \
    inline vexaStatus exportedTrmm(bool device, char s, char u, char t, char d, int m, int n, T alpha, const T* a,   \
                                   int lda, T* b, int ldb) {                                                         \
        return (device ? vexaDevice##P##trmm : vexa##P##trmm)(s, u, t, d, m, n, toPublic(alpha), toPublic(a), lda,   \
                                                              toPublic(b), ldb);                                     \
    }                                                                                                                \
    inline vexaStatus exportedTrsm(bool device, char s, char u, char t, char d, int m, int n, T alpha, const T* a,   \
                                   int lda, T* b, int ldb) {                                                         \
        return (device ? vexaDevice##P##trsm : vexa##P##trsm)(s, u, t, d, m, n, toPublic(alpha), toPublic(a), lda,   \
                                                              toPublic(b), ldb);                                     \
    }
VEXA_TEST_RANK_FORMS(S, float)
VEXA_TEST_RANK_FORMS(D, double)
VEXA_TEST_RANK_FORMS(C, Complex<float>)
VEXA_TEST_RANK_FORMS(Z, Complex<double>)
#undef VEXA_TEST_RANK_FORMS

#define VEXA_TEST_HERMITIAN_FORMS(P, T)                                                                              \
    inline vexaStatus exportedHerk(bool device, char u, char t, int n, int k, Real<T> alpha, const T* a, int lda,    \
                                   Real<T> beta, T* c, int ldc) {                                                    \
        return (device ? vexaDevice##P##herk : vexa##P##herk)(u, t, n, k, alpha, toPublic(a), lda, beta,             \
                                                              toPublic(c), ldc);                                     \
    }                                                                                                                \
    inline vexaStatus exportedHer2k(bool device, char u, char t, int n, int k, T alpha, const T* a, int lda,         \
                                    const T* b, int ldb, Real<T> beta, T* c, int ldc) {                              \
        return (device ? vexaDevice##P##her2k : vexa##P##her2k)(u, t, n, k, toPublic(alpha), toPublic(a), lda,       \
                                                                toPublic(b), ldb, beta, toPublic(c), ldc);           \
    }
VEXA_TEST_HERMITIAN_FORMS(C, Complex<float>)
VEXA_TEST_HERMITIAN_FORMS(Z, Complex<double>)
#undef VEXA_TEST_HERMITIAN_FORMS

// ---- Paths and the letter combinations of trmm and trsm ---------------------------------

struct Letters {
    // All four members are char, so a brace list in the wrong order still compiles. The order
    // matters because letters repeat with different meanings: 'L' is left or lower, 'U' is upper
    // or unit, and 'N' is not transposed or non-unit.
    char side, uplo, transa, diag;
};

// Gives 2 x 2 x 3 x 2 = 24 entries in upper case. The diagonal letter changes fastest: the list
// starts with L U N N and L U N U and ends with R L C U. 'C' is kept for the real types as well,
// where it means the same as 'T'.
inline std::vector<Letters> allLetterCombinations() {
    std::vector<Letters> all;
    for (char side : {'L', 'R'})
        for (char uplo : {'U', 'L'})
            for (char transa : {'N', 'T', 'C'})
                for (char diag : {'N', 'U'}) all.push_back({side, uplo, transa, diag});
    return all;
}

// The explicit std::string makes each + a concatenation. With a bare literal first, adding a char
// would be pointer arithmetic. The first combination reads "side L uplo U transa N diag N".
inline std::string describe(const Letters& l) {
    return std::string("side ") + l.side + " uplo " + l.uplo + " transa " + l.transa + " diag " + l.diag;
}

// The routine's entry point, or its recursive path called directly.
enum class Path { Entry, Recursive };

// check(letters, m, n) for every letter combination, with the triangular matrix of order
// `order` on the letters' side and `other` the remaining dimension of B.
template <class Check>
void forEveryLetterCombination(int order, int other, Check&& check) {
    // The callable is invoked once per combination, 24 times in all, so it must be reusable and
    // should start from fresh data each time.
    for (const Letters& l : allLetterCombinations()) {
        // A multiplies B from the left when side is 'L', so its order must equal m; otherwise it
        // must equal n. With order 5 and other 3, the left cases run as m = 5, n = 3 and the right
        // cases as m = 3, n = 5.
        if (l.side == 'L')
            check(l, order, other);
        else
            check(l, other, order);
    }
}

// ---- Fixtures and comparisons ----------------------------------------------------------

// The result of a rank update against the host's: within rounding on the uplo triangle,
// and bit for bit (the host leaves them as they were) on the other triangle and the rows
// below the matrix in each column.
template <class T>
::testing::AssertionResult triangleMatches(const Matrix<T>& c, const Matrix<T>& ref, int n, int k,
                                           double termScale) {
    // There is no uplo parameter: the whole n x n block goes into this error measure. A test that
    // needs an exact check of the untouched triangle uses otherTriangleUnchanged. Callers derive
    // termScale from the sizes of the factors, for example 2|alpha| + |beta| in checkRank2k.
    const double error = scaledError(c, ref, n, n, k, termScale);
    // Written as a negated "less than" so that a NaN error fails too; a test for error >= 10 would
    // let NaN pass.
    if (!(error < 10)) return ::testing::AssertionFailure() << "scaled error " << error;
    for (int j = 0; j < c.cols; ++j)
        for (int i = 0; i < c.ld; ++i) {
            // The row loop runs to the leading dimension, so it also visits the padding under each
            // column. With n = 26 and ld = 27, row 26 is padding and must match exactly. The
            // bounds come from c, so ref must have storage for the same indices.
            const bool written = i < n && j < n;
            // No tolerance applies outside the block. The reference began as a copy of the
            // starting C and the host routine does not write there, so it still holds the original
            // values.
            if (!written && !(c(i, j) == ref(i, j)))
                return ::testing::AssertionFailure() << "element (" << i << ", " << j << ") outside C changed";
        }
    return ::testing::AssertionSuccess();
}

// The other triangle of C (strictly), which no rank update may touch, equals `before`.
template <class T>
::testing::AssertionResult otherTriangleUnchanged(const Matrix<T>& c, const Matrix<T>& before, int n, char uplo) {
    // Needs `before` to be a copy taken ahead of the update. Padding rows are not examined, and n
    // of 0 or 1 succeeds because there is no off-diagonal element.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Any letter other than 'U' selects the lower case, including 'u', so pass upper case.
            // The diagonal is left out because the update writes it. For n = 3 and 'U' the
            // elements compared are (1, 0), (2, 0) and (2, 1).
            const bool other = uplo == 'U' ? i > j : i < j;
            if (other && !(c(i, j) == before(i, j)))
                return ::testing::AssertionFailure() << "element (" << i << ", " << j << ") of the other triangle";
        }
    return ::testing::AssertionSuccess();
}

// Runs a device routine as its entry point would and returns the closing status.
template <class Work>
Closing runDevice(Work&& work) {
    // Device BLAS calls can return before their work is done, so the synchronisation belongs
    // inside the same guarded callable: a failure that shows up only there still reaches the
    // returned status. If work() throws, the synchronisation is skipped. Several updates in one
    // callable share a single status.
    return statusOf([&] {
        work();
        vexa::syncAndCheck();
    });
}

}  // namespace level3test

#endif
