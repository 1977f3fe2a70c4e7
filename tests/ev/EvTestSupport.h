// Shared pieces of the nonsymmetric eigensolver tests: the host LAPACK routines to
// compare with, the entry points of every precision as overload sets, matrices with a
// known spectrum and the scaled measures.
#ifndef VEXA_TESTS_EV_EVTESTSUPPORT_H
#define VEXA_TESTS_EV_EVTESTSUPPORT_H

#include "blas/BlasFrameTestSupport.h"
#include "ev/EvEntryPoints.h"
#include "vexa.h"

#include <algorithm>
#include <cctype>
#include <complex>
#include <vector>

extern "C" {
// Lets one templated test body drive the nonsymmetric eigensolver in four precisions and check it
// against the host LAPACK. The Fortran routines are wrapped as overloads, and so are the library's
// host and device forms, so the element type alone picks the routine. KnownSpectrum builds an
// input, runGeev calls geev on a copy and gathers the outputs, and expectKnownSpectrum compares
// eigenvalues, vectors and the Schur form. Results are first turned into complex<double>, where
// the conjugate pair of a real type is put together from two columns. Residual and eigenvalue
// bounds scale with n, the machine epsilon and the norm of the matrix.
void sgehrd_(const int*, const int*, const int*, float*, const int*, float*, float*, const int*, int*);
void dgehrd_(const int*, const int*, const int*, double*, const int*, double*, double*, const int*, int*);
// Complex arrays are declared as void pointers, so a pointer to the library's complex type
// converts without a cast; the element layout must then be a real part followed by an imaginary
// part.
void cgehrd_(const int*, const int*, const int*, void*, const int*, void*, void*, const int*, int*);
void zgehrd_(const int*, const int*, const int*, void*, const int*, void*, void*, const int*, int*);
void sorghr_(const int*, const int*, const int*, float*, const int*, const float*, float*, const int*, int*);
void dorghr_(const int*, const int*, const int*, double*, const int*, const double*, double*, const int*, int*);
void cunghr_(const int*, const int*, const int*, void*, const int*, const void*, void*, const int*, int*);
void zunghr_(const int*, const int*, const int*, void*, const int*, const void*, void*, const int*, int*);
// Fortran compilers pass the length of a character argument as a hidden value at the end of the
// list. The trailing std::size_t parameters are those lengths, one for each char argument, and the
// callers pass 1.
void sgeev_(const char*, const char*, const int*, float*, const int*, float*, float*, float*, const int*, float*,
            const int*, float*, const int*, int*, std::size_t, std::size_t);
void dgeev_(const char*, const char*, const int*, double*, const int*, double*, double*, double*, const int*,
            double*, const int*, double*, const int*, int*, std::size_t, std::size_t);
void cgeev_(const char*, const char*, const int*, void*, const int*, void*, void*, const int*, void*, const int*,
            void*, const int*, float*, int*, std::size_t, std::size_t);
void zgeev_(const char*, const char*, const int*, void*, const int*, void*, void*, const int*, void*, const int*,
            void*, const int*, double*, int*, std::size_t, std::size_t);
void sgesv_(const int*, const int*, float*, const int*, int*, float*, const int*, int*);
void dgesv_(const int*, const int*, double*, const int*, int*, double*, const int*, int*);
void cgesv_(const int*, const int*, void*, const int*, int*, void*, const int*, int*);
void zgesv_(const int*, const int*, void*, const int*, int*, void*, const int*, int*);
// The routines in these two macros share one shape per kind of type, so the precision letter is
// pasted in front of the name: p = s gives shseqr_.
#define VEXA_TEST_EV_REAL_PROTOTYPES(p, T)                                                                        \
    void p##hseqr_(const char*, const char*, const int*, const int*, const int*, T*, const int*, T*, T*, T*,      \
                   const int*, T*, const int*, int*, std::size_t, std::size_t);                                   \
    void p##trevc_(const char*, const char*, int*, const int*, T*, const int*, T*, const int*, T*, const int*,    \
                   const int*, int*, T*, int*, std::size_t, std::size_t);                                         \
    void p##gebak_(const char*, const char*, const int*, const int*, const int*, const T*, const int*, T*,       \
                   const int*, int*, std::size_t, std::size_t);                                                  \
    void p##gebal_(const char*, const int*, T*, const int*, int*, int*, T*, int*, std::size_t);
// The complex shapes differ from the real ones in three ways: hseqr returns its eigenvalues in one
// array instead of two, trevc takes an extra real workspace, and the scale factors of gebal and
// gebak are real while the matrix is complex.
#define VEXA_TEST_EV_COMPLEX_PROTOTYPES(p, R)                                                                     \
    void p##hseqr_(const char*, const char*, const int*, const int*, const int*, void*, const int*, void*, void*, \
                   const int*, void*, const int*, int*, std::size_t, std::size_t);                                \
    void p##trevc_(const char*, const char*, int*, const int*, void*, const int*, void*, const int*, void*,       \
                   const int*, const int*, int*, void*, R*, int*, std::size_t, std::size_t);                      \
    void p##gebak_(const char*, const char*, const int*, const int*, const int*, const R*, const int*, void*,    \
                   const int*, int*, std::size_t, std::size_t);                                                  \
    void p##gebal_(const char*, const int*, void*, const int*, int*, int*, R*, int*, std::size_t);
// These expand inside the extern "C" block, which keeps the pasted names unmangled so that they
// link to the Fortran symbols.
VEXA_TEST_EV_REAL_PROTOTYPES(s, float)
VEXA_TEST_EV_REAL_PROTOTYPES(d, double)
VEXA_TEST_EV_COMPLEX_PROTOTYPES(c, float)
VEXA_TEST_EV_COMPLEX_PROTOTYPES(z, double)
#undef VEXA_TEST_EV_REAL_PROTOTYPES
#undef VEXA_TEST_EV_COMPLEX_PROTOTYPES
}

namespace evtest {

using namespace level3test;
using vexa::isComplex;

// ---- Host LAPACK -------------------------------------------------------------------

#define VEXA_TEST_EV_LAPACK(T, hrd, ghr, sv)                                                          \
    inline void lapackGehrd(int n, int ilo, int ihi, T* a, int lda, T* tau) {                          \
        int info = 0, lwork = std::max(1, 64 * n);                                                     \
        std::vector<T> work(lwork);                                                                    \
        hrd(&n, &ilo, &ihi, a, &lda, tau, work.data(), &lwork, &info);                                 \
        EXPECT_EQ(info, 0);                                                                            \
    }                                                                                                  \
    inline void lapackOrghr(int n, int ilo, int ihi, T* a, int lda, const T* tau) {                    \
        int info = 0, lwork = std::max(1, 64 * n);                                                     \
        std::vector<T> work(lwork);                                                                    \
        ghr(&n, &ilo, &ihi, a, &lda, tau, work.data(), &lwork, &info);                                 \
        EXPECT_EQ(info, 0);                                                                            \
    }                                                                                                  \
    /* B := A^-1 B */                                                                                  \
    inline void lapackSolve(int n, int nrhs, T* a, int lda, T* b, int ldb) {                           \
        int info = 0;                                                                                  \
        std::vector<int> ipiv(n);                                                                      \
        sv(&n, &nrhs, a, &lda, ipiv.data(), b, &ldb, &info);                                           \
        EXPECT_EQ(info, 0);                                                                            \
    }
// Each expansion yields lapackGehrd, lapackOrghr and lapackSolve for one type. The workspace holds
// 64 n elements, and at least one, because LAPACK rejects a length of 0 even for n = 0.
// lapackSolve overwrites a with its LU factors and b with the solution, so a caller that still
// needs a must pass a copy.
VEXA_TEST_EV_LAPACK(float, sgehrd_, sorghr_, sgesv_)
VEXA_TEST_EV_LAPACK(double, dgehrd_, dorghr_, dgesv_)
VEXA_TEST_EV_LAPACK(Complex<float>, cgehrd_, cunghr_, cgesv_)
VEXA_TEST_EV_LAPACK(Complex<double>, zgehrd_, zunghr_, zgesv_)
#undef VEXA_TEST_EV_LAPACK

// xHSEQR with the real argument list (w2 unused by the complex types); returns info.
#define VEXA_TEST_EV_HSEQR(T, p, ...)                                                                         \
    inline int lapackHseqr(char job, char compz, int n, int ilo, int ihi, T* H, int ldh, T* w1,               \
                           [[maybe_unused]] T* w2, T* Z, int ldz) {                                           \
        int info = 0, lwork = std::max(1, 16 * n);                                                            \
        std::vector<T> work(lwork);                                                                           \
        p##hseqr_(&job, &compz, &n, &ilo, &ihi, H, &ldh, __VA_ARGS__ Z, &ldz, work.data(), &lwork, &info, 1,  \
                  1);                                                                                         \
        return info;                                                                                          \
    }                                                                                                         \
    inline void lapackGebak(char job, char side, int n, int ilo, int ihi, const Real<T>* scale, int m, T* V,  \
                            int ldv) {                                                                        \
        int info = 0;                                                                                         \
        p##gebak_(&job, &side, &n, &ilo, &ihi, scale, &m, V, &ldv, &info, 1, 1);                              \
        EXPECT_EQ(info, 0);                                                                                   \
    }
VEXA_TEST_EV_HSEQR(float, s, w1, w2,)
VEXA_TEST_EV_HSEQR(double, d, w1, w2,)
VEXA_TEST_EV_HSEQR(Complex<float>, c, w1,)
VEXA_TEST_EV_HSEQR(Complex<double>, z, w1,)
#undef VEXA_TEST_EV_HSEQR

inline void lapackTrevc(char side, char howmny, int n, float* t, int ldt, float* vl, int ldvl, float* vr, int ldvr,
                        int mm, int* m) {
    int info = 0;
    // The real routine needs 3 n elements of workspace; taking at least n = 1 keeps the pointer
    // usable for an empty matrix.
    std::vector<float> work(3 * std::max(n, 1));
    // The selection array is null, so howmny has to be 'A' or 'B', the choices for which LAPACK
    // does not read it. mm is the number of columns available in vl and vr, and m receives the
    // number used.
    strevc_(&side, &howmny, nullptr, &n, t, &ldt, vl, &ldvl, vr, &ldvr, &mm, m, work.data(), &info, 1, 1);
    EXPECT_EQ(info, 0);
}
inline void lapackTrevc(char side, char howmny, int n, double* t, int ldt, double* vl, int ldvl, double* vr,
                        int ldvr, int mm, int* m) {
    int info = 0;
    // Same sizes as in single precision; the pointer type of t selects between the two overloads.
    std::vector<double> work(3 * std::max(n, 1));
    dtrevc_(&side, &howmny, nullptr, &n, t, &ldt, vl, &ldvl, vr, &ldvr, &mm, m, work.data(), &info, 1, 1);
    EXPECT_EQ(info, 0);
}
// Takes part in overload resolution for complex element types alone, so calls with real matrices
// go to the two functions above.
template <class T>
std::enable_if_t<isComplex<T>> lapackTrevc(char side, char howmny, int n, T* t, int ldt, T* vl, int ldvl, T* vr,
                                           int ldvr, int mm, int* m) {
    int info = 0;
    // The complex routine splits its workspace: 2 n complex elements, and n real ones in rwork.
    std::vector<T> work(2 * std::max(n, 1));
    std::vector<Real<T>> rwork(std::max(n, 1));
    // The branch has to be discarded at compile time, not just skipped: rwork is a float or a
    // double array, and the routine of the other precision would not accept its pointer.
    if constexpr (std::is_same_v<T, Complex<float>>)
        ctrevc_(&side, &howmny, nullptr, &n, t, &ldt, vl, &ldvl, vr, &ldvr, &mm, m, work.data(), rwork.data(), &info,
                1, 1);
    else
        ztrevc_(&side, &howmny, nullptr, &n, t, &ldt, vl, &ldvl, vr, &ldvr, &mm, m, work.data(), rwork.data(), &info,
                1, 1);
    EXPECT_EQ(info, 0);
}

// The eigenvalues of a by the host xGEEV (no vectors), as complex numbers.
inline std::vector<std::complex<double>> lapackEigenvalues(int n, std::vector<float> a, int lda) {
    // The matrix arrives by value because xGEEV destroys its input. Without vectors the real
    // routine needs 3 n elements of workspace, so 4 n + 16 is enough for any n: 56 for n = 10,
    // where 30 are required.
    std::vector<float> wr(n), wi(n), work(4 * n + 16);
    // The vector arrays are null, yet their leading dimensions must still be at least 1 for LAPACK
    // to accept the call.
    int info = 0, lwork = int(work.size()), one = 1;
    sgeev_("N", "N", &n, a.data(), &lda, wr.data(), wi.data(), nullptr, &one, nullptr, &one, work.data(), &lwork,
           &info, 1, 1);
    std::vector<std::complex<double>> w(n);
    // Widening to double precision loses nothing and lets one comparison function serve all the
    // element types.
    for (int i = 0; i < n; ++i) w[i] = {wr[i], wi[i]};
    return w;
}
inline std::vector<std::complex<double>> lapackEigenvalues(int n, std::vector<double> a, int lda) {
    std::vector<double> wr(n), wi(n), work(4 * n + 16);
    int info = 0, lwork = int(work.size()), one = 1;
    dgeev_("N", "N", &n, a.data(), &lda, wr.data(), wi.data(), nullptr, &one, nullptr, &one, work.data(), &lwork,
           &info, 1, 1);
    // A real eigenvalue has wi = 0, so it lands on the real axis without a special case.
    std::vector<std::complex<double>> w(n);
    for (int i = 0; i < n; ++i) w[i] = {wr[i], wi[i]};
    return w;
}
template <class T>
std::enable_if_t<isComplex<T>, std::vector<std::complex<double>>> lapackEigenvalues(int n, std::vector<T> a,
                                                                                    int lda) {
    // Complex eigenvalues need one array. The minimum workspace is 2 n here, with 2 n real
    // elements in rwork besides.
    std::vector<T> w(n), work(4 * n + 16);
    std::vector<Real<T>> rwork(2 * n);
    int info = 0, lwork = int(work.size()), one = 1;
    if constexpr (std::is_same_v<T, Complex<float>>)
        cgeev_("N", "N", &n, a.data(), &lda, w.data(), nullptr, &one, nullptr, &one, work.data(), &lwork,
               rwork.data(), &info, 1, 1);
    else
        zgeev_("N", "N", &n, a.data(), &lda, w.data(), nullptr, &one, nullptr, &one, work.data(), &lwork,
               rwork.data(), &info, 1, 1);
    std::vector<std::complex<double>> out(n);
    // The library's complex type exposes its parts as x and y, so the conversion is done by hand.
    for (int i = 0; i < n; ++i) out[i] = {double(w[i].x), double(w[i].y)};
    return out;
}

// What the host xGEEV returned with both sides' vectors.
template <class T>
struct HostGeev {
    // For the real types the columns of vl and vr follow the LAPACK convention: a conjugate pair
    // occupies two neighbouring columns, the real part first and the imaginary part second. The
    // eigenvector functions below read them back in that form.
    std::vector<std::complex<double>> w;
    Matrix<T> vl, vr;
};

// The matrix is taken by value, since the routine overwrites it; the caller's copy stays usable
// for residuals.
template <class T>
HostGeev<T> lapackGeev(Matrix<T> a, int n) {
    HostGeev<T> r{std::vector<std::complex<double>>(n), Matrix<T>(n, n), Matrix<T>(n, n)};
    // With vectors the real routine needs 4 n elements, so 8 n + 64 covers both kinds of type with
    // room for blocking.
    const int lwork = 8 * n + 64;
    // w2 receives imaginary parts for the real types and stays unused for the complex ones; rwork
    // is the other way round.
    std::vector<T> w1(n), w2(n), work(lwork);
    std::vector<Real<T>> rwork(2 * n);
    int info = 0;
    // Of these four branches exactly one is compiled for a given T. They cannot be merged, because
    // the real and complex argument lists differ and the pointer types would not match.
    if constexpr (std::is_same_v<T, float>)
        sgeev_("V", "V", &n, a.data(), &a.ld, w1.data(), w2.data(), r.vl.data(), &r.vl.ld, r.vr.data(), &r.vr.ld,
               work.data(), &lwork, &info, 1, 1);
    if constexpr (std::is_same_v<T, double>)
        dgeev_("V", "V", &n, a.data(), &a.ld, w1.data(), w2.data(), r.vl.data(), &r.vl.ld, r.vr.data(), &r.vr.ld,
               work.data(), &lwork, &info, 1, 1);
    if constexpr (std::is_same_v<T, Complex<float>>)
        cgeev_("V", "V", &n, a.data(), &a.ld, w1.data(), r.vl.data(), &r.vl.ld, r.vr.data(), &r.vr.ld, work.data(),
               &lwork, rwork.data(), &info, 1, 1);
    if constexpr (std::is_same_v<T, Complex<double>>)
        zgeev_("V", "V", &n, a.data(), &a.ld, w1.data(), r.vl.data(), &r.vl.ld, r.vr.data(), &r.vr.ld, work.data(),
               &lwork, rwork.data(), &info, 1, 1);
    EXPECT_EQ(info, 0);
    for (int i = 0; i < n; ++i) {
        // For the complex types w1 already holds complete eigenvalues; for the real ones the two
        // arrays are joined.
        if constexpr (isComplex<T>)
            r.w[i] = {double(w1[i].x), double(w1[i].y)};
        else
            r.w[i] = {double(w1[i]), double(w2[i])};
    }
    return r;
}

// The host xGEBAL on a (in place).
template <class T>
void lapackGebal(char job, int n, Matrix<T>& a, int* ilo, int* ihi, Real<T>* scale) {
    int info = 0;
    // As above, one line survives for each T. The values written to ilo, ihi and scale are what
    // lapackGebak takes, together with the same job, to carry vectors back to the unbalanced
    // matrix. ilo and ihi count from 1.
    if constexpr (std::is_same_v<T, float>) sgebal_(&job, &n, a.data(), &a.ld, ilo, ihi, scale, &info, 1);
    if constexpr (std::is_same_v<T, double>) dgebal_(&job, &n, a.data(), &a.ld, ilo, ihi, scale, &info, 1);
    if constexpr (std::is_same_v<T, Complex<float>>) cgebal_(&job, &n, a.data(), &a.ld, ilo, ihi, scale, &info, 1);
    if constexpr (std::is_same_v<T, Complex<double>>) zgebal_(&job, &n, a.data(), &a.ld, ilo, ihi, scale, &info, 1);
    EXPECT_EQ(info, 0);
}

// ---- Entry points -------------------------------------------------------------------

#define VEXA_TEST_EV_FORMS(P, T, gen)                                                                 \
    inline vexaStatus callGehrd(bool device, int n, int ilo, int ihi, T* a, int lda, T* tau) {        \
        return (device ? vexaDevice##P##gehrd : vexa##P##gehrd)(n, ilo, ihi, toPublic(a), lda,        \
                                                                toPublic(tau));                       \
    }                                                                                                 \
    inline vexaStatus callOrghr(bool device, int n, int ilo, int ihi, T* a, int lda, T* tau) {        \
        return (device ? vexaDevice##P##gen : vexa##P##gen)(n, ilo, ihi, toPublic(a), lda, toPublic(tau)); \
    }
// Both kinds of type get the same two names, callGehrd and callOrghr, although the complex
// generator is called unghr. The device flag chooses between two function pointers, so the host
// and the device form must have identical signatures; a must point to host or device memory to
// match.
VEXA_TEST_EV_FORMS(S, float, orghr)
VEXA_TEST_EV_FORMS(D, double, orghr)
VEXA_TEST_EV_FORMS(C, Complex<float>, unghr)
VEXA_TEST_EV_FORMS(Z, Complex<double>, unghr)
#undef VEXA_TEST_EV_FORMS

// geev of every type with the real argument list: wi is ignored by the complex forms.
#define VEXA_TEST_REAL_GEEV(P, T)                                                                           \
    inline vexaStatus callGeev(bool device, char jl, char jr, int n, T* a, int lda, T* wr, T* wi, T* vl,    \
                               int ldvl, T* vr, int ldvr) {                                                 \
        return (device ? vexaDevice##P##geev : vexa##P##geev)(jl, jr, n, a, lda, wr, wi, vl, ldvl, vr, ldvr); \
    }
#define VEXA_TEST_COMPLEX_GEEV(P, T)                                                                         \
    inline vexaStatus callGeev(bool device, char jl, char jr, int n, T* a, int lda, T* w, T*, T* vl,         \
                               int ldvl, T* vr, int ldvr) {                                                  \
        return (device ? vexaDevice##P##geev : vexa##P##geev)(jl, jr, n, toPublic(a), lda, toPublic(w),     \
                                                              toPublic(vl), ldvl, toPublic(vr), ldvr);      \
    }
VEXA_TEST_REAL_GEEV(S, float)
VEXA_TEST_REAL_GEEV(D, double)
VEXA_TEST_COMPLEX_GEEV(C, Complex<float>)
VEXA_TEST_COMPLEX_GEEV(Z, Complex<double>)
#undef VEXA_TEST_REAL_GEEV
#undef VEXA_TEST_COMPLEX_GEEV

// ---- Fixtures -------------------------------------------------------------------------

// A = X D X^-1 of order n with a known spectrum: X = I + E with E random of norm about
// 0.3 (well conditioned, not orthogonal, so left and right vectors differ). Real types:
// D block diagonal with real eigenvalues and 2 x 2 blocks (a, b; -b, a) for the pairs
// a +- ib; complex types: D diagonal. Eigenvalues are well separated.
template <class T>
struct KnownSpectrum {
    // The leading dimension ld applies to a alone; the helper matrices are packed. What a holds at
    // first does not matter, because the last product overwrites its n by n part.
    KnownSpectrum(int n, int ld, unsigned seed) : a(n, n, ld, seed) {
        Matrix<T> x(n, n, n, seed + 1), d(n, n, n, 0);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // E is scaled by 0.3 / sqrt(n), for example 0.1 for n = 9, so that its norm does
                // not grow with the order and X stays far from singular.
                x(i, j) = x(i, j) * Real<T>(0.3 / std::sqrt(double(n))) + T(i == j ? 1 : 0);
                d(i, j) = T(0);
            }
        // The diagonal is filled in a pattern of a pair followed by a single value. For n = 7 that
        // gives pairs at 0 and 3 and singles at 2, 5 and 6; the last position starts no pair
        // because it has no neighbour.
        for (int j = 0; j < n;) {
            // Real parts grow by 0.25 per position, which keeps the values apart. At j = 3 the
            // pair is 1.75 +- 0.53i.
            const double re = 1.0 + 0.25 * j;
            if (j + 1 < n && j % 3 == 0) {
                const double im = 0.5 + 0.01 * j;
                if constexpr (isComplex<T>) {
                    // Complex types can hold the two conjugate values directly on the diagonal.
                    d(j, j) = makeElement<T>(re, im);
                    d(j + 1, j + 1) = makeElement<T>(re, -im);
                } else {
                    // The block has trace 2 re and determinant re^2 + im^2, so its eigenvalues are
                    // re +- i im although its entries are real.
                    d(j, j) = d(j + 1, j + 1) = T(re);
                    d(j, j + 1) = T(im);
                    d(j + 1, j) = T(-im);
                }
                values.push_back({re, im});
                values.push_back({re, -im});
                // Both positions of the block are filled now, so the loop steps over the second
                // one.
                j += 2;
            } else {
                // In the complex types a single value gets an imaginary part of -0.3 and has no
                // conjugate partner. A result that was conjugated by mistake would therefore not
                // match.
                d(j, j) = makeElement<T>(re, isComplex<T> ? -0.3 : 0.0);
                values.push_back({re, isComplex<T> ? -0.3 : 0.0});
                ++j;
            }
        }
        // a = (X D) X^-1, formed as the solution of X^T a^T = (X D)^T for real types;
        // generally: a = X D Xinv with Xinv = X^-1 from a solve against I.
        Matrix<T> xd(n, n, n), xinv(n, n, n), lu = x;
        hostGemm('N', 'N', n, n, n, T(1), x.data(), x.ld, d.data(), d.ld, T(0), xd.data(), xd.ld);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) xinv(i, j) = T(i == j ? 1 : 0);
        lapackSolve(n, n, lu.data(), lu.ld, xinv.data(), xinv.ld);
        // With a factor of 0 for the target, the old contents of a are replaced rather than added
        // to.
        hostGemm('N', 'N', n, n, n, T(1), xd.data(), xd.ld, xinv.data(), xinv.ld, T(0), a.data(), a.ld);
    }
    Matrix<T> a;
    // Holds n values in the order in which they were put on the diagonal. The solver may return
    // another order, so compare them as a set with multisetDistance.
    std::vector<std::complex<double>> values;
};

// max over want of the distance to its nearest unmatched value in got (matched one to
// one, nearest first), scaled by `scale`; the values are well separated.
inline double multisetDistance(const std::vector<std::complex<double>>& got,
                               const std::vector<std::complex<double>>& want, double scale) {
    // A wrong count cannot be matched one to one; the huge value makes any sensible bound fail
    // instead of stopping the test here.
    if (got.size() != want.size()) return 1e300;
    std::vector<bool> used(got.size(), false);
    double d = 0;
    for (const auto& value : want) {
        // got.size() stands for "none found yet". Both lists have the same length and one value is
        // used up per round, so an unused one is always left and best ends up as a valid index.
        std::size_t best = got.size();
        for (std::size_t k = 0; k < got.size(); ++k)
            if (!used[k] && (best == got.size() || std::abs(got[k] - value) < std::abs(got[best] - value))) best = k;
        // Marking the match keeps one result from serving twice: got {1, 1} against want {1, 2}
        // gives a distance of 1, not 0 for both.
        used[best] = true;
        d = std::max(d, std::abs(got[best] - value));
    }
    return d / scale;
}

// Column j of a result as a complex vector; `pairPart` = 0 for a plain column, +1 or
// -1 for the vector V(:, j) +- i V(:, j + 1) of a real form's pair (j the first column).
template <class T>
std::vector<std::complex<double>> eigenvector(const Matrix<T>& v, int n, int j, int pairPart) {
    // For a pair, column j + 1 must exist. Entries 0.6 and 0.8 in the two columns become 0.6 +
    // 0.8i for +1 and 0.6 - 0.8i for -1.
    std::vector<std::complex<double>> x(n);
    for (int i = 0; i < n; ++i) {
        if constexpr (isComplex<T>)
            x[i] = {double(v(i, j).x), double(v(i, j).y)};
        else
            x[i] = pairPart == 0 ? std::complex<double>(v(i, j), 0)
                                 : std::complex<double>(v(i, j), pairPart * double(v(i, j + 1)));
    }
    return x;
}

// For the real forms, +1 for the first and -1 for the second eigenvalue of a pair (w(j)
// with positive or negative imaginary part), 0 for a real one and for the complex forms.
template <class T>
int pairPart(const std::vector<std::complex<double>>& w, int j) {
    // T cannot be deduced from the arguments, so callers have to name it. Complex results store a
    // full vector per eigenvalue, whatever the sign of its imaginary part.
    if constexpr (isComplex<T>) return 0;
    // The comparison with 0 is exact: a real eigenvalue must come with an imaginary part of
    // exactly 0, or it is taken for half of a pair.
    return w[j].imag() > 0 ? 1 : w[j].imag() < 0 ? -1 : 0;
}

// The eigenvector of w(j) from a result's columns.
template <class T>
std::vector<std::complex<double>> eigenvectorOf(const Matrix<T>& v, const std::vector<std::complex<double>>& w,
                                                int n, int j) {
    // The second value of a pair has no columns of its own form; it reuses the pair's first
    // column, j - 1. With w = {1 + 2i, 1 - 2i}, j = 1 reads columns 0 and 1 and subtracts. This
    // relies on pairs being adjacent with the positive imaginary part first.
    const int part = pairPart<T>(w, j);
    return eigenvector(v, n, part == -1 ? j - 1 : j, part);
}

// A as a complex matrix.
template <class T>
std::vector<std::complex<double>> complexMatrix(const Matrix<T>& a, int n) {
    // Stored packed by columns, with leading dimension n whatever that of a is. The cast comes
    // before the multiplication so that the product is not formed in int.
    std::vector<std::complex<double>> c(std::size_t(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            if constexpr (isComplex<T>)
                c[i + std::size_t(j) * n] = {double(a(i, j).x), double(a(i, j).y)};
            else
                c[i + std::size_t(j) * n] = {double(a(i, j)), 0.0};
        }
    return c;
}

// ||A x - lambda x|| (left = false) or ||x^H A - lambda x^H|| (left = true), max norm.
inline double residual(const std::vector<std::complex<double>>& a, int n, const std::vector<std::complex<double>>& x,
                       std::complex<double> lambda, bool left) {
    // The largest modulus over the n components is returned without any scaling; the caller
    // divides by its own bound.
    double r = 0;
    for (int i = 0; i < n; ++i) {
        std::complex<double> s = 0;
        if (left) {
            // Row i of x^H A runs down column i of A, so the left case steps through a
            // contiguously; the vector is conjugated here, and lambda is not.
            for (int k = 0; k < n; ++k) s += std::conj(x[k]) * a[k + std::size_t(i) * n];
            s -= lambda * std::conj(x[i]);
        } else {
            for (int k = 0; k < n; ++k) s += a[i + std::size_t(k) * n] * x[k];
            s -= lambda * x[i];
        }
        r = std::max(r, std::abs(s));
    }
    return r;
}

inline double norm2(const std::vector<std::complex<double>>& x) {
    double s = 0;
    // std::norm is the squared modulus, hence the root at the end.
    for (auto v : x) s += std::norm(v);
    return std::sqrt(s);
}

// ---- geev runs ------------------------------------------------------------------------

// The eigenvalues a call returned, as complex numbers.
template <class T>
std::vector<std::complex<double>> eigenvalues(const std::vector<T>& w1, const std::vector<T>& w2, int n) {
    // Joins the arrays as lapackGeev does. For the complex types w2 is not read.
    std::vector<std::complex<double>> w(n);
    for (int i = 0; i < n; ++i) {
        if constexpr (isComplex<T>)
            w[i] = {double(w1[i].x), double(w1[i].y)};
        else
            w[i] = {double(w1[i]), double(w2[i])};
    }
    return w;
}

// What one call of geev left in the caller's arrays.
template <class T>
struct GeevResult {
    vexaStatus status;
    // After a successful call a holds the Schur form rather than the input. A side that was not
    // requested keeps the contents that vl or vr were created with.
    Matrix<T> a, vl, vr;
    std::vector<T> w1, w2;
};

template <class T>
GeevResult<T> runGeev(bool device, char jl, char jr, const Matrix<T>& a, int n, int ldv) {
    // The result starts as a copy of the input, so the caller's matrix stays intact for the
    // residuals. Both vector matrices use the leading dimension ldv.
    GeevResult<T> r{vexaNoError, a, Matrix<T>(n, n, ldv, 5), Matrix<T>(n, n, ldv, 6), std::vector<T>(n),
                    std::vector<T>(n)};
    // The job letters are compared without regard to case, so lower-case letters can be tested as
    // well.
    const bool wantl = std::toupper(jl) == 'V', wantr = std::toupper(jr) == 'V';
    if (device) {
        DeviceMatrix<T> dA(a), dL(r.vl), dR(r.vr);
        basictest::DeviceArray<T> d1(r.w1), d2(r.w2);
        // A side that is not wanted is passed as a null pointer with a leading dimension of 1, so
        // the call has to succeed without touching vector storage.
        r.status = callGeev(true, jl, jr, n, dA.data(), dA.ld(), d1.get(), d2.get(), wantl ? dL.data() : nullptr,
                            wantl ? dL.ld() : 1, wantr ? dR.data() : nullptr, wantr ? dR.ld() : 1);
        // The arrays are downloaded whatever the status is, so a test can also look at what a
        // refused call left behind.
        r.a = dA.download(n, n);
        r.vl = dL.download(n, n);
        r.vr = dR.download(n, n);
        r.w1 = d1.download();
        r.w2 = d2.download();
    } else {
        // The host form works directly on the arrays of the result, and nothing needs copying
        // afterwards.
        r.status = callGeev(false, jl, jr, n, r.a.data(), r.a.ld, r.w1.data(), r.w2.data(),
                            wantl ? r.vl.data() : nullptr, wantl ? r.vl.ld : 1, wantr ? r.vr.data() : nullptr,
                            wantr ? r.vr.ld : 1);
    }
    return r;
}

// Residual, norm and normalisation of every eigenvector in v (left or right).
template <class T>
void expectEigenvectors(const Matrix<T>& a, const Matrix<T>& v, const std::vector<std::complex<double>>& w, int n,
                        bool left, double tolerance) {
    SCOPED_TRACE(left ? "left vectors" : "right vectors");
    const auto ac = complexMatrix(a, n);
    // The epsilon is that of the tested type, although the arithmetic of the checks is done in
    // double precision.
    const double eps = double(basictest::eps<T>());
    for (int j = 0; j < n; ++j) {
        const int part = pairPart<T>(w, j);
        const auto x = eigenvectorOf(v, w, n, j);
        // The residual is divided by its bound, so a failure prints by how much it was exceeded.
        // For n = 10 and a tolerance of 200 the bound is 2000 eps.
        EXPECT_LT(residual(ac, n, x, w[j], left) / (n * eps * tolerance), 1.0) << "column " << j;
        // For a pair, x combines both columns, so it is their joint length that must be 1, not the
        // length of each column.
        EXPECT_NEAR(norm2(x), 1.0, 30 * n * eps) << "column " << j;
        // the component of largest modulus (the first of them) is real: exactly, since
        // the normalisation sets its imaginary part to zero
        std::size_t k = 0;
        // The margin of 64 eps keeps the first of several nearly equal components: rounding alone
        // must not move k to another row, where the imaginary part need not be zero.
        for (std::size_t i = 1; i < x.size(); ++i)
            if (std::abs(x[i]) > std::abs(x[k]) * (1 + 64 * eps)) k = i;
        // Column j + 1 is the imaginary part of the pair. The second value, with part = -1, is not
        // tested again because it uses the same two columns, and a vector of a real eigenvalue has
        // no imaginary part.
        if (part == 1) {
            EXPECT_EQ(v(int(k), j + 1), T(0)) << "pair at column " << j;
        } else if (isComplex<T>) {
            EXPECT_EQ(x[k].imag(), 0.0) << "column " << j;
        }
    }
}

// geev with both sides' vectors on a matrix of known spectrum, through either form:
// eigenvalues against the known ones and the host xGEEV, order of conjugate pairs,
// residual and normalisation of every vector, the Schur form left in A.
template <class T>
void expectKnownSpectrum(bool device, int n) {
    SCOPED_TRACE(testing::Message() << (device ? "device" : "host") << " n=" << n);
    // The leading dimensions are n + 3 for the matrix and n + 1 for the vectors, so mixing them up
    // with each other or with n shows in the results.
    const KnownSpectrum<T> fixture(n, n + 3, 11);
    // An error of this size is the usual rounding level of a backward stable method; the bound of
    // 100 below counts in units of it.
    const double scale = double(basictest::eps<T>()) * n * maxNorm(fixture.a, n, n);
    const auto r = runGeev<T>(device, 'V', 'V', fixture.a, n, n + 1);
    // Stops here on failure, since the arrays below would hold no meaningful results.
    ASSERT_EQ(r.status, vexaNoError);
    const auto w = eigenvalues(r.w1, r.w2, n);
    EXPECT_LT(multisetDistance(w, fixture.values, scale), 100.0);
    // A second reference is useful because a was itself computed with rounding, so its spectrum is
    // not exactly the prescribed one. The host routine sees the very same elements. The raw
    // storage is passed, hence the leading dimension with it.
    EXPECT_LT(multisetDistance(w, lapackEigenvalues(n, fixture.a.values, fixture.a.ld), scale), 100.0);
    if constexpr (!isComplex<T>) {
        // pairs: consecutive, positive imaginary part first
        for (int j = 0; j < n; ++j)
            if (r.w2[j] > 0) {
                // Ends the check before j + 1 is read beyond the arrays, in case the last value
                // claims to begin a pair.
                ASSERT_LT(j + 1, n);
                // The two halves of a pair must agree bit for bit, not just within a tolerance.
                EXPECT_EQ(r.w1[j], r.w1[j + 1]);
                EXPECT_EQ(r.w2[j], -r.w2[j + 1]);
                // Together with the loop's own step this skips the second half, whose negative
                // imaginary part would otherwise fail the check below.
                ++j;
            } else {
                EXPECT_EQ(r.w2[j], T(0)) << "a negative imaginary part comes second";
            }
    }
    // Multiplied by n eps in expectEigenvectors, this gives the same bound as 100 times scale
    // above.
    const double tolerance = 100 * maxNorm(fixture.a, n, n);
    expectEigenvectors(fixture.a, r.vr, w, n, false, tolerance);
    // The flag must match the matrix: left vectors satisfy x^H A = lambda x^H, and would fail the
    // equation for right vectors because X is not orthogonal.
    expectEigenvectors(fixture.a, r.vl, w, n, true, tolerance);
    // A holds the Schur form: nothing below the first subdiagonal (and for the complex
    // forms nothing below the diagonal)
    for (int j = 0; j < n; ++j)
        for (int i = j + (isComplex<T> ? 1 : 2); i < n; ++i) ASSERT_EQ(r.a(i, j), T(0)) << i << "," << j;
}

}  // namespace evtest

#endif
