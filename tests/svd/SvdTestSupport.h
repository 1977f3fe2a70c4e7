// Shared pieces of the singular value decomposition tests: the host LAPACK routines to
// compare with, the entry points of every precision as overload sets, run in either
// form, and the scaled measures (reconstruction, orthogonality, agreement of values).
#ifndef VEXA_TESTS_SVD_SVDTESTSUPPORT_H
#define VEXA_TESTS_SVD_SVDTESTSUPPORT_H

#include "common/WithRoom.h"
#include "qr/QrTestSupport.h"
#include "runtime/Tuning.h"
#include "svd/SvdEntryPoints.h"
#include "vexa.h"

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" {
// These follow the Fortran calling convention: scalars go by pointer, and the trailing size_t
// values are the hidden lengths of the character arguments, one for each letter. Complex arrays
// are declared void* so that a Complex<T>* converts without a cast; the complex forms also take a
// real work array after lwork.
void sgesvd_(const char*, const char*, const int*, const int*, float*, const int*, float*, float*, const int*, float*,
             const int*, float*, const int*, int*, std::size_t, std::size_t);
void dgesvd_(const char*, const char*, const int*, const int*, double*, const int*, double*, double*, const int*,
             double*, const int*, double*, const int*, int*, std::size_t, std::size_t);
void cgesvd_(const char*, const char*, const int*, const int*, void*, const int*, float*, void*, const int*, void*,
             const int*, void*, const int*, float*, int*, std::size_t, std::size_t);
void zgesvd_(const char*, const char*, const int*, const int*, void*, const int*, double*, void*, const int*, void*,
             const int*, void*, const int*, double*, int*, std::size_t, std::size_t);
void sgebrd_(const int*, const int*, float*, const int*, float*, float*, float*, float*, float*, const int*, int*);
void dgebrd_(const int*, const int*, double*, const int*, double*, double*, double*, double*, double*, const int*,
             int*);
void cgebrd_(const int*, const int*, void*, const int*, float*, float*, void*, void*, void*, const int*, int*);
void zgebrd_(const int*, const int*, void*, const int*, double*, double*, void*, void*, void*, const int*, int*);
// xBDSQR has a single letter and so a single hidden length. Its work array is real in all four
// precisions, since the iteration itself runs on the real d and e.
void sbdsqr_(const char*, const int*, const int*, const int*, const int*, float*, float*, float*, const int*, float*,
             const int*, float*, const int*, float*, int*, std::size_t);
void dbdsqr_(const char*, const int*, const int*, const int*, const int*, double*, double*, double*, const int*,
             double*, const int*, double*, const int*, double*, int*, std::size_t);
void cbdsqr_(const char*, const int*, const int*, const int*, const int*, float*, float*, void*, const int*, void*,
             const int*, void*, const int*, float*, int*, std::size_t);
void zbdsqr_(const char*, const int*, const int*, const int*, const int*, double*, double*, void*, const int*, void*,
             const int*, void*, const int*, double*, int*, std::size_t);
}

namespace svdtest {

using namespace qrtest;

// ---- Host LAPACK -------------------------------------------------------------------

inline void lapackGesvdCall(char ju, char jv, int m, int n, float* a, int lda, float* s, float* u, int ldu, float* vt, int ldvt, float* w, int lw, float*, int* info) { sgesvd_(&ju, &jv, &m, &n, a, &lda, s, u, &ldu, vt, &ldvt, w, &lw, info, 1, 1); }
inline void lapackGesvdCall(char ju, char jv, int m, int n, double* a, int lda, double* s, double* u, int ldu, double* vt, int ldvt, double* w, int lw, double*, int* info) { dgesvd_(&ju, &jv, &m, &n, a, &lda, s, u, &ldu, vt, &ldvt, w, &lw, info, 1, 1); }
// The complex routines need the real work array rw. The real overloads accept the same parameter
// unnamed and drop it, so a template can make one call for all four element types.
inline void lapackGesvdCall(char ju, char jv, int m, int n, Complex<float>* a, int lda, float* s, Complex<float>* u, int ldu, Complex<float>* vt, int ldvt, Complex<float>* w, int lw, float* rw, int* info) { cgesvd_(&ju, &jv, &m, &n, a, &lda, s, u, &ldu, vt, &ldvt, w, &lw, rw, info, 1, 1); }
inline void lapackGesvdCall(char ju, char jv, int m, int n, Complex<double>* a, int lda, double* s, Complex<double>* u, int ldu, Complex<double>* vt, int ldvt, Complex<double>* w, int lw, double* rw, int* info) { zgesvd_(&ju, &jv, &m, &n, a, &lda, s, u, &ldu, vt, &ldvt, w, &lw, rw, info, 1, 1); }

// The singular values of the m x n matrix a by the host xGESVD, run on a roomy copy.
template <class T>
std::vector<Real<T>> lapackSingularValues(const Matrix<T>& a, int m, int n) {
    // xGESVD destroys its input even when both letters are 'N', and callers still need a for the
    // residual, so the routine works on a copy with the same leading dimension.
    vexatest::RoomyCopy<T> copy(a.data(), a.values.size(), a.ld);
    // The lengths are at least 1, so data() points at real storage even for an empty matrix. The
    // complex routines need 5 min(m, n) reals of rwork; the real ones never see it.
    std::vector<Real<T>> s(std::max(1, std::min(m, n))), rwork(5 * std::max(1, std::min(m, n)));
    // This stays above the documented minimum, which for the real routines is the larger of 3
    // min(m, n) + max(m, n) and 5 min(m, n). For m = n = 10 that minimum is 50 and lwork is 144,
    // so no workspace query is needed.
    const int lwork = 8 * std::max({1, m, n}) + 64;
    std::vector<T> work(lwork);
    // With 'N' for both letters U and VT are not referenced, but their leading dimensions must
    // still be at least 1, hence one dummy element and ld 1 for both.
    T dummy{};
    int info = 0;
    lapackGesvdCall('N', 'N', m, n, copy.data(), a.ld, s.data(), &dummy, 1, &dummy, 1, work.data(), lwork,
                    rwork.data(), &info);
    // A positive info means that the iteration did not converge, which would make s useless as a
    // reference. It has to be EXPECT, because ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_EQ(info, 0);
    return s;
}

// The caller supplies the workspace and reads info. The diagonals d and e are real for every
// element type, while tq and tp have the element type of A. The result is upper bidiagonal for m
// >= n and lower bidiagonal otherwise.
inline void lapackGebrdCall(int m, int n, float* a, int lda, float* d, float* e, float* tq, float* tp, float* w, int lw, int* info) { sgebrd_(&m, &n, a, &lda, d, e, tq, tp, w, &lw, info); }
inline void lapackGebrdCall(int m, int n, double* a, int lda, double* d, double* e, double* tq, double* tp, double* w, int lw, int* info) { dgebrd_(&m, &n, a, &lda, d, e, tq, tp, w, &lw, info); }
inline void lapackGebrdCall(int m, int n, Complex<float>* a, int lda, float* d, float* e, Complex<float>* tq, Complex<float>* tp, Complex<float>* w, int lw, int* info) { cgebrd_(&m, &n, a, &lda, d, e, tq, tp, w, &lw, info); }
inline void lapackGebrdCall(int m, int n, Complex<double>* a, int lda, double* d, double* e, Complex<double>* tq, Complex<double>* tp, Complex<double>* w, int lw, int* info) { zgebrd_(&m, &n, a, &lda, d, e, tq, tp, w, &lw, info); }

// On success d holds the singular values in descending order and e is destroyed; vt is multiplied
// from the left and u from the right by the rotations. No matrix C is wanted, so ncc is 0 and c
// only fills its place, with the smallest legal ldc.
inline void lapackBdsqrCall(char uplo, int n, int ncvt, int nru, float* d, float* e, float* vt, int ldvt, float* u, int ldu, int* info) {
    std::vector<float> w(4 * std::max(1, n));
    int ncc = 0, ldc = 1;
    float c = 0;
    sbdsqr_(&uplo, &n, &ncvt, &nru, &ncc, d, e, vt, &ldvt, u, &ldu, &c, &ldc, w.data(), info, 1);
}
inline void lapackBdsqrCall(char uplo, int n, int ncvt, int nru, double* d, double* e, double* vt, int ldvt, double* u, int ldu, int* info) {
    std::vector<double> w(4 * std::max(1, n));
    int ncc = 0, ldc = 1;
    double c = 0;
    dbdsqr_(&uplo, &n, &ncvt, &nru, &ncc, d, e, vt, &ldvt, u, &ldu, &c, &ldc, w.data(), info, 1);
}
// Only the vector arrays are complex here; d, e and the 4n work array stay real, as in the real
// overloads.
inline void lapackBdsqrCall(char uplo, int n, int ncvt, int nru, float* d, float* e, Complex<float>* vt, int ldvt, Complex<float>* u, int ldu, int* info) {
    std::vector<float> w(4 * std::max(1, n));
    int ncc = 0, ldc = 1;
    Complex<float> c;
    cbdsqr_(&uplo, &n, &ncvt, &nru, &ncc, d, e, vt, &ldvt, u, &ldu, &c, &ldc, w.data(), info, 1);
}
inline void lapackBdsqrCall(char uplo, int n, int ncvt, int nru, double* d, double* e, Complex<double>* vt, int ldvt, Complex<double>* u, int ldu, int* info) {
    std::vector<double> w(4 * std::max(1, n));
    int ncc = 0, ldc = 1;
    Complex<double> c;
    zbdsqr_(&uplo, &n, &ncvt, &nru, &ncc, d, e, vt, &ldvt, u, &ldu, &c, &ldc, w.data(), info, 1);
}

// ---- Entry points -------------------------------------------------------------------

#define VEXA_TEST_SVD_FORMS(P, T, gen)                                                                              \
    inline vexaStatus callGesvd(bool device, char ju, char jv, int m, int n, T* a, int lda, Real<T>* s, T* u,      \
                                int ldu, T* vt, int ldvt) {                                                        \
        return (device ? vexaDevice##P##gesvd : vexa##P##gesvd)(ju, jv, m, n, toPublic(a), lda, s, toPublic(u),    \
                                                                ldu, toPublic(vt), ldvt);                          \
    }                                                                                                               \
    inline vexaStatus callBdsqr(bool device, char uplo, int n, int ncvt, int nru, int ncc, Real<T>* d, Real<T>* e, \
                                T* vt, int ldvt, T* u, int ldu, T* c, int ldc) {                                   \
        return (device ? vexaDevice##P##bdsqr : vexa##P##bdsqr)(uplo, n, ncvt, nru, ncc, d, e, toPublic(vt), ldvt, \
                                                                toPublic(u), ldu, toPublic(c), ldc);               \
    }                                                                                                               \
    inline vexaStatus callGebrd(bool device, int m, int n, T* a, int lda, Real<T>* d, Real<T>* e, T* tauq,         \
                                T* taup) {                                                                         \
        return (device ? vexaDevice##P##gebrd : vexa##P##gebrd)(m, n, toPublic(a), lda, d, e, toPublic(tauq),      \
                                                                toPublic(taup));                                   \
    }                                                                                                               \
    inline vexaStatus callOrgbr(bool device, char vect, int m, int n, int k, T* a, int lda, T* tau) {              \
        return (device ? vexaDevice##P##gen : vexa##P##gen)(vect, m, n, k, toPublic(a), lda, toPublic(tau));       \
    }
// Each line generates four wrappers for one precision: S gives vexaDeviceSgesvd and vexaSgesvd
// behind callGesvd, and so on. The last argument exists because the complex generators are named
// ungbr, yet callOrgbr covers both names. The conditional picks a function, so both forms must
// share one signature.
VEXA_TEST_SVD_FORMS(S, float, orgbr)
VEXA_TEST_SVD_FORMS(D, double, orgbr)
VEXA_TEST_SVD_FORMS(C, Complex<float>, ungbr)
VEXA_TEST_SVD_FORMS(Z, Complex<double>, ungbr)
#undef VEXA_TEST_SVD_FORMS

// ---- Measures -------------------------------------------------------------------------

// max |A - U diag(s) VT| / (max(m, n) max|A| eps): U is m x k, VT k x n.
template <class T>
double reconstruction(const Matrix<T>& a, const Matrix<T>& u, const std::vector<Real<T>>& s, const Matrix<T>& vt,
                      int m, int n, int k) {
    // res starts as A, so the product below can be subtracted in place. The width is kept at 1 or
    // more for k = 0. Only the first k columns of u and rows of vt are read, so full square
    // factors may be passed too.
    Matrix<T> us(m, std::max(k, 1)), res = a;
    for (int j = 0; j < k; ++j)
        for (int i = 0; i < m; ++i) us(i, j) = u(i, j) * T(s[j]);
    // With beta = -1 this leaves U diag(s) VT - A in res; the sign is irrelevant to the norm.
    hostGemm('N', 'N', m, n, k, T(1), us.data(), us.ld, vt.data(), vt.ld, T(-1), res.data(), res.ld);
    // The floor of 1e-300 avoids a division by zero for A = 0. In that case practically any
    // non-zero residual gives a huge ratio, so the product has to vanish.
    return maxNorm(res, m, n) / (double(eps<T>()) * std::max({1, m, n}) * std::max(maxNorm(a, m, n), 1e-300));
}

// max |V V^H - I| / (n eps) for the rows of the k x n matrix VT.
template <class T>
double rowOrthogonality(const Matrix<T>& vt, int k, int n) {
    // The rows of VT become the columns of V, which lets the column check be reused. k must not
    // exceed n, as more than n rows of length n cannot be orthonormal.
    Matrix<T> t(n, k);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < k; ++i) t(j, i) = vexa::conj(vt(i, j));
    return orthogonality(t, n, k);
}

// max |s - want| / (max(m, n) eps s_1), and whether s is non-negative and non-increasing.
template <class R>
double valueAgreement(const std::vector<R>& s, const std::vector<R>& want, int m, int n) {
    // s must be at least as long as want. Errors are measured against the largest value, want[0],
    // and not against each value, since small singular values are only determined to about eps
    // s_1. With doubles, m = n = 10, s_1 = 2 and an error of 4e-15 the result is about 0.9.
    double d = 0;
    for (std::size_t i = 0; i < want.size(); ++i) d = std::max(d, std::fabs(double(s[i]) - double(want[i])));
    const double scale = std::max(double(want.empty() ? 0 : want[0]), 1e-300);
    return d / (double(std::numeric_limits<R>::epsilon()) * std::max({1, m, n}) * scale);
}
template <class R>
bool ordered(const std::vector<R>& s, std::size_t k) {
    // The negated comparison makes a NaN fail as well. That matters because valueAgreement would
    // skip one: std::max keeps its first argument when the comparison with NaN is false.
    for (std::size_t i = 0; i < k; ++i)
        if (!(s[i] >= 0) || (i + 1 < k && s[i] < s[i + 1])) return false;
    return true;
}

// ---- gesvd runs -----------------------------------------------------------------------

// The bound of every scaled measure of a decomposition.
inline constexpr double kTolerance = 30.0;

// One call through either form with U (ld m + 1) and VT (ld n + 1) prefilled with
// random values, and every check its job letters allow.
template <class T>
void expectDecomposition(bool device, char jobu, char jobvt, const Matrix<T>& a, int m, int n) {
    SCOPED_TRACE(testing::Message() << (device ? "device" : "host") << " jobu=" << jobu << " jobvt=" << jobvt
                                    << " m=" << m << " n=" << n);
    // The letters go to the call as given; the checks read their upper-case forms.
    const char ju = vexa::toUpper(jobu), jv = vexa::toUpper(jobvt);
    const int k = std::min(m, n);
    // For m = 5, n = 3 the letter 'A' gives a 5 x 5 U, while the other letters give k = 3 columns.
    // VT has 3 rows either way.
    const int ucols = ju == 'A' ? m : k, vtrows = jv == 'A' ? n : k;
    // Both buffers are full squares whatever the letters are, and u0 and vt0 stay as the reference
    // for the checks of untouched elements.
    Matrix<T> got = a, u0(m, m, m + 1, 5), vt0(n, n, n + 1, 6);
    Matrix<T> u = u0, vt = vt0;
    // A singular value the call fails to write stays at -7 and is caught by ordered.
    std::vector<Real<T>> s(k, Real<T>(-7));
    // Arrays the letters do not ask for are passed as null.
    T* const uArg = (ju == 'A' || ju == 'S') ? u.data() : nullptr;
    T* const vtArg = (jv == 'A' || jv == 'S') ? vt.data() : nullptr;
    if (device) {
        DeviceMatrix<T> dA(got), dU(u), dVT(vt);
        basictest::DeviceArray<Real<T>> dS(s);
        // A failed status ends the run here, since the arrays would hold nothing worth measuring.
        // The device copies of U and VT exist even when null is passed for them.
        ASSERT_EQ(callGesvd(true, jobu, jobvt, m, n, dA.data(), dA.ld(), dS.get(), uArg ? dU.data() : nullptr, u.ld,
                            vtArg ? dVT.data() : nullptr, vt.ld),
                  vexaNoError);
        got = dA.download(m, n);
        u = dU.download(m, m);
        vt = dVT.download(n, n);
        s = dS.download();
    } else {
        ASSERT_EQ(callGesvd(false, jobu, jobvt, m, n, got.data(), got.ld, s.data(), uArg, u.ld, vtArg, vt.ld),
                  vexaNoError);
    }
    EXPECT_TRUE(ordered(s, k));
    // The reference comes from a, which the call never saw; got may have been overwritten.
    EXPECT_LT(valueAgreement(s, lapackSingularValues(a, m, n), m, n), kTolerance);

    // The vectors from where the letters put them
    Matrix<T> left(m, ucols), right(vtrows, n);
    // With 'O' the vectors replace the leading columns (U) or rows (VT) of A. The two letters must
    // not both be 'O', or left and right would be read from the same array. With 'N' the copy
    // holds prefilled values that no check below measures.
    for (int j = 0; j < ucols; ++j)
        for (int i = 0; i < m; ++i) left(i, j) = ju == 'O' ? got(i, j) : u(i, j);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < vtrows; ++i) right(i, j) = jv == 'O' ? got(i, j) : vt(i, j);
    if (ju != 'N') {
        EXPECT_LT(orthogonality(left, m, ucols), kTolerance);
    }
    if (jv != 'N') {
        EXPECT_LT(rowOrthogonality(right, vtrows, n), kTolerance);
    }
    // Only the first k columns and rows enter the product. For a 5 x 3 matrix with jobu 'A',
    // columns 4 and 5 of U are therefore judged by the orthogonality check alone.
    if (ju != 'N' && jv != 'N') {
        EXPECT_LT(reconstruction(a, left, s, right, m, n, k), kTolerance);
    }
    // Untouched: an array not asked for, and the padding rows of those asked for
    if (ju == 'N' || ju == 'O') {
        EXPECT_EQ(u.values, u0.values);
    }
    if (jv == 'N' || jv == 'O') {
        EXPECT_EQ(vt.values, vt0.values);
    }
    // The written region passed is m x ucols, so with 'S' and m = 5, n = 3 it excludes the last
    // two columns of the 5 x 5 buffer.
    EXPECT_TRUE(outsideUnchanged(u0, u, m, ucols));
    EXPECT_TRUE(outsideUnchanged(vt0, vt, vtrows, n));
}

}  // namespace svdtest

#endif
