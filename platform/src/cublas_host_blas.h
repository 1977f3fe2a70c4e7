// The host BLAS behind the simulated device BLAS: one overload set per routine over the
// four element types, calling the Fortran interface of the host BLAS (32-bit integers,
// every argument by address, the hidden length of each character argument last).
//
// In the platform the routines are those of its own OpenBLAS: a serial build linked into
// the platform statically with all of its symbols hidden (platform/CMakeLists.txt), so
// each call binds inside the platform. The device's BLAS state (its buffers, its thread
// count of one) is thus its own, as a GPU's is: the program's OpenBLAS settings never
// change the device's, nor the device's the program's, and the device starts no thread of
// OpenBLAS. Nor are the routines ever reached through the process's global symbols: a
// program may define routines of the same names (its own BLAS, or a layer that routes
// the Fortran BLAS to a GPU library), and the device would otherwise compute with those,
// or call back into a library that waits on the very device thread making the call.
// Outside the platform (its tests and benchmarks) the same names are the program's BLAS.
//
// Hermitian routines have real overloads that call the symmetric routine (for real
// matrices the two are the same), so one template per routine serves all four types.
#ifndef GPUSIM_CUBLAS_HOST_BLAS_H
#define GPUSIM_CUBLAS_HOST_BLAS_H

#include "cublas_host_blas_names.h"

#include <complex>
#include <cstddef>

namespace gpusim {
namespace hostblas {

using cfloat = std::complex<float>;
using cdouble = std::complex<double>;
using L = std::size_t;  // hidden length of a character argument

// The types of the routines, named as the routines.
namespace signature {
// Level 1.
using scopy_ = void(const int*, const float*, const int*, float*, const int*);
using dcopy_ = void(const int*, const double*, const int*, double*, const int*);
using ccopy_ = void(const int*, const cfloat*, const int*, cfloat*, const int*);
using zcopy_ = void(const int*, const cdouble*, const int*, cdouble*, const int*);
using sswap_ = void(const int*, float*, const int*, float*, const int*);
using dswap_ = void(const int*, double*, const int*, double*, const int*);
using cswap_ = void(const int*, cfloat*, const int*, cfloat*, const int*);
using zswap_ = void(const int*, cdouble*, const int*, cdouble*, const int*);
using saxpy_ = void(const int*, const float*, const float*, const int*, float*, const int*);
using daxpy_ = void(const int*, const double*, const double*, const int*, double*, const int*);
using caxpy_ = void(const int*, const cfloat*, const cfloat*, const int*, cfloat*, const int*);
using zaxpy_ = void(const int*, const cdouble*, const cdouble*, const int*, cdouble*, const int*);
using sscal_ = void(const int*, const float*, float*, const int*);
using dscal_ = void(const int*, const double*, double*, const int*);
using cscal_ = void(const int*, const cfloat*, cfloat*, const int*);
using zscal_ = void(const int*, const cdouble*, cdouble*, const int*);
using csscal_ = void(const int*, const float*, cfloat*, const int*);
using zdscal_ = void(const int*, const double*, cdouble*, const int*);
using srot_ = void(const int*, float*, const int*, float*, const int*, const float*, const float*);
using drot_ = void(const int*, double*, const int*, double*, const int*, const double*, const double*);
using csrot_ = void(const int*, cfloat*, const int*, cfloat*, const int*, const float*, const float*);
using zdrot_ = void(const int*, cdouble*, const int*, cdouble*, const int*, const double*, const double*);
// The complex dot products return a C complex value (the host BLAS's own convention).
using sdot_ = float(const int*, const float*, const int*, const float*, const int*);
using ddot_ = double(const int*, const double*, const int*, const double*, const int*);
using cdotu_ = __complex__ float(const int*, const cfloat*, const int*, const cfloat*, const int*);
using cdotc_ = __complex__ float(const int*, const cfloat*, const int*, const cfloat*, const int*);
using zdotu_ = __complex__ double(const int*, const cdouble*, const int*, const cdouble*, const int*);
using zdotc_ = __complex__ double(const int*, const cdouble*, const int*, const cdouble*, const int*);

// Level 2.
#define GPUSIM_GEMV(p, T)                                                                                            \
    using p##gemv_ = void(const char*, const int*, const int*, const T*, const T*, const int*, const T*, const int*, \
                          const T*, T*, const int*, L);
#define GPUSIM_HEMV(name, T)                                                                                       \
    using name = void(const char*, const int*, const T*, const T*, const int*, const T*, const int*, const T*, T*, \
                      const int*, L);
#define GPUSIM_GER(name, T) \
    using name = void(const int*, const int*, const T*, const T*, const int*, const T*, const int*, T*, const int*);
#define GPUSIM_HER2(name, T) \
    using name = void(const char*, const int*, const T*, const T*, const int*, const T*, const int*, T*, const int*, L);
#define GPUSIM_TRMV(p, T) \
    using p##trmv_ =      \
        void(const char*, const char*, const char*, const int*, const T*, const int*, T*, const int*, L, L, L);
#define GPUSIM_TBSV(p, T)                                                                                          \
    using p##tbsv_ = void(const char*, const char*, const char*, const int*, const int*, const T*, const int*, T*, \
                          const int*, L, L, L);

// Level 3.
#define GPUSIM_GEMM(p, T)                                                                                   \
    using p##gemm_ = void(const char*, const char*, const int*, const int*, const int*, const T*, const T*, \
                          const int*, const T*, const int*, const T*, T*, const int*, L, L);
#define GPUSIM_SYMM(name, T)                                                                                      \
    using name = void(const char*, const char*, const int*, const int*, const T*, const T*, const int*, const T*, \
                      const int*, const T*, T*, const int*, L, L);
#define GPUSIM_SYRK(name, T, S)                                                                                       \
    using name = void(const char*, const char*, const int*, const int*, const S*, const T*, const int*, const S*, T*, \
                      const int*, L, L);
#define GPUSIM_SYR2K(name, T, S)                                                                                  \
    using name = void(const char*, const char*, const int*, const int*, const T*, const T*, const int*, const T*, \
                      const int*, const S*, T*, const int*, L, L);
#define GPUSIM_TRXM(name, T)                                                                                          \
    using name = void(const char*, const char*, const char*, const char*, const int*, const int*, const T*, const T*, \
                      const int*, T*, const int*, L, L, L, L);

#define GPUSIM_EACH_TYPE(X) X(s, float) X(d, double) X(c, cfloat) X(z, cdouble)
GPUSIM_EACH_TYPE(GPUSIM_GEMV)
GPUSIM_EACH_TYPE(GPUSIM_TRMV)
GPUSIM_EACH_TYPE(GPUSIM_TBSV)
GPUSIM_EACH_TYPE(GPUSIM_GEMM)
GPUSIM_HEMV(ssymv_, float) GPUSIM_HEMV(dsymv_, double) GPUSIM_HEMV(chemv_, cfloat) GPUSIM_HEMV(zhemv_, cdouble)
GPUSIM_GER(sger_, float) GPUSIM_GER(dger_, double)
GPUSIM_GER(cgeru_, cfloat) GPUSIM_GER(cgerc_, cfloat) GPUSIM_GER(zgeru_, cdouble) GPUSIM_GER(zgerc_, cdouble)
GPUSIM_HER2(ssyr2_, float) GPUSIM_HER2(dsyr2_, double) GPUSIM_HER2(cher2_, cfloat) GPUSIM_HER2(zher2_, cdouble)
GPUSIM_SYMM(ssymm_, float) GPUSIM_SYMM(dsymm_, double) GPUSIM_SYMM(csymm_, cfloat) GPUSIM_SYMM(zsymm_, cdouble)
GPUSIM_SYMM(chemm_, cfloat) GPUSIM_SYMM(zhemm_, cdouble)
GPUSIM_SYRK(ssyrk_, float, float) GPUSIM_SYRK(dsyrk_, double, double)
GPUSIM_SYRK(csyrk_, cfloat, cfloat) GPUSIM_SYRK(zsyrk_, cdouble, cdouble)
GPUSIM_SYRK(cherk_, cfloat, float) GPUSIM_SYRK(zherk_, cdouble, double)
GPUSIM_SYR2K(ssyr2k_, float, float) GPUSIM_SYR2K(dsyr2k_, double, double)
GPUSIM_SYR2K(csyr2k_, cfloat, cfloat) GPUSIM_SYR2K(zsyr2k_, cdouble, cdouble)
GPUSIM_SYR2K(cher2k_, cfloat, float) GPUSIM_SYR2K(zher2k_, cdouble, double)
GPUSIM_TRXM(strmm_, float) GPUSIM_TRXM(dtrmm_, double) GPUSIM_TRXM(ctrmm_, cfloat) GPUSIM_TRXM(ztrmm_, cdouble)
GPUSIM_TRXM(strsm_, float) GPUSIM_TRXM(dtrsm_, double) GPUSIM_TRXM(ctrsm_, cfloat) GPUSIM_TRXM(ztrsm_, cdouble)
}  // namespace signature

// The routines, by their Fortran names.
extern "C" {
#define GPUSIM_HOST_BLAS_DECLARATION(name) signature::name name;
GPUSIM_HOST_BLAS_ROUTINES(GPUSIM_HOST_BLAS_DECLARATION)
#undef GPUSIM_HOST_BLAS_DECLARATION
}

// ---- Overloads by element type, arguments by value --------------------------------

inline void copy(int n, const float* x, int incx, float* y, int incy) { scopy_(&n, x, &incx, y, &incy); }
inline void copy(int n, const double* x, int incx, double* y, int incy) { dcopy_(&n, x, &incx, y, &incy); }
inline void copy(int n, const cfloat* x, int incx, cfloat* y, int incy) { ccopy_(&n, x, &incx, y, &incy); }
inline void copy(int n, const cdouble* x, int incx, cdouble* y, int incy) { zcopy_(&n, x, &incx, y, &incy); }

inline void swap(int n, float* x, int incx, float* y, int incy) { sswap_(&n, x, &incx, y, &incy); }
inline void swap(int n, double* x, int incx, double* y, int incy) { dswap_(&n, x, &incx, y, &incy); }
inline void swap(int n, cfloat* x, int incx, cfloat* y, int incy) { cswap_(&n, x, &incx, y, &incy); }
inline void swap(int n, cdouble* x, int incx, cdouble* y, int incy) { zswap_(&n, x, &incx, y, &incy); }

inline void axpy(int n, float a, const float* x, int incx, float* y, int incy) {
    saxpy_(&n, &a, x, &incx, y, &incy);
}
inline void axpy(int n, double a, const double* x, int incx, double* y, int incy) {
    daxpy_(&n, &a, x, &incx, y, &incy);
}
inline void axpy(int n, cfloat a, const cfloat* x, int incx, cfloat* y, int incy) {
    caxpy_(&n, &a, x, &incx, y, &incy);
}
inline void axpy(int n, cdouble a, const cdouble* x, int incx, cdouble* y, int incy) {
    zaxpy_(&n, &a, x, &incx, y, &incy);
}

inline void scal(int n, float a, float* x, int incx) { sscal_(&n, &a, x, &incx); }
inline void scal(int n, double a, double* x, int incx) { dscal_(&n, &a, x, &incx); }
inline void scal(int n, cfloat a, cfloat* x, int incx) { cscal_(&n, &a, x, &incx); }
inline void scal(int n, cdouble a, cdouble* x, int incx) { zscal_(&n, &a, x, &incx); }
inline void scal(int n, float a, cfloat* x, int incx) { csscal_(&n, &a, x, &incx); }
inline void scal(int n, double a, cdouble* x, int incx) { zdscal_(&n, &a, x, &incx); }

inline void rot(int n, float* x, int incx, float* y, int incy, float c, float s) {
    srot_(&n, x, &incx, y, &incy, &c, &s);
}
inline void rot(int n, double* x, int incx, double* y, int incy, double c, double s) {
    drot_(&n, x, &incx, y, &incy, &c, &s);
}
inline void rot(int n, cfloat* x, int incx, cfloat* y, int incy, float c, float s) {
    csrot_(&n, x, &incx, y, &incy, &c, &s);
}
inline void rot(int n, cdouble* x, int incx, cdouble* y, int incy, double c, double s) {
    zdrot_(&n, x, &incx, y, &incy, &c, &s);
}

// dot(conjugate = false) is x^T y, dot(conjugate = true) is x^H y.
inline float dot(bool, int n, const float* x, int incx, const float* y, int incy) {
    return sdot_(&n, x, &incx, y, &incy);
}
inline double dot(bool, int n, const double* x, int incx, const double* y, int incy) {
    return ddot_(&n, x, &incx, y, &incy);
}
inline cfloat dot(bool conjugate, int n, const cfloat* x, int incx, const cfloat* y, int incy) {
    const __complex__ float r = (conjugate ? cdotc_ : cdotu_)(&n, x, &incx, y, &incy);
    return {__real__ r, __imag__ r};
}
inline cdouble dot(bool conjugate, int n, const cdouble* x, int incx, const cdouble* y, int incy) {
    const __complex__ double r = (conjugate ? zdotc_ : zdotu_)(&n, x, &incx, y, &incy);
    return {__real__ r, __imag__ r};
}

#define GPUSIM_GEMV_OVERLOAD(p, T)                                                                               \
    inline void gemv(char trans, int m, int n, T alpha, const T* a, int lda, const T* x, int incx, T beta, T* y, \
                     int incy) {                                                                                 \
        p##gemv_(&trans, &m, &n, &alpha, a, &lda, x, &incx, &beta, y, &incy, 1);                         \
    }
#define GPUSIM_TRMV_OVERLOAD(p, T)                                                                   \
    inline void trmv(char uplo, char trans, char diag, int n, const T* a, int lda, T* x, int incx) { \
        p##trmv_(&uplo, &trans, &diag, &n, a, &lda, x, &incx, 1, 1, 1);                      \
    }
#define GPUSIM_TBSV_OVERLOAD(p, T)                                                                          \
    inline void tbsv(char uplo, char trans, char diag, int n, int k, const T* a, int lda, T* x, int incx) { \
        p##tbsv_(&uplo, &trans, &diag, &n, &k, a, &lda, x, &incx, 1, 1, 1);                         \
    }
#define GPUSIM_GEMM_OVERLOAD(p, T)                                                                                     \
    inline void gemm(char ta, char tb, int m, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb, T beta, \
                     T* c, int ldc) {                                                                                  \
        p##gemm_(&ta, &tb, &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1);                        \
    }
#define GPUSIM_TRXM_OVERLOAD(p, T)                                                                               \
    inline void trmm(char side, char uplo, char ta, char diag, int m, int n, T alpha, const T* a, int lda, T* b, \
                     int ldb) {                                                                                  \
        p##trmm_(&side, &uplo, &ta, &diag, &m, &n, &alpha, a, &lda, b, &ldb, 1, 1, 1, 1);                \
    }                                                                                                            \
    inline void trsm(char side, char uplo, char ta, char diag, int m, int n, T alpha, const T* a, int lda, T* b, \
                     int ldb) {                                                                                  \
        p##trsm_(&side, &uplo, &ta, &diag, &m, &n, &alpha, a, &lda, b, &ldb, 1, 1, 1, 1);                \
    }
GPUSIM_EACH_TYPE(GPUSIM_GEMV_OVERLOAD)
GPUSIM_EACH_TYPE(GPUSIM_TRMV_OVERLOAD)
GPUSIM_EACH_TYPE(GPUSIM_TBSV_OVERLOAD)
GPUSIM_EACH_TYPE(GPUSIM_GEMM_OVERLOAD)
GPUSIM_EACH_TYPE(GPUSIM_TRXM_OVERLOAD)

// Hermitian (for real types: symmetric) matrix-vector product.
#define GPUSIM_HEMV_OVERLOAD(name, T)                                                                                \
    inline void hemv(char uplo, int n, T alpha, const T* a, int lda, const T* x, int incx, T beta, T* y, int incy) { \
        name(&uplo, &n, &alpha, a, &lda, x, &incx, &beta, y, &incy, 1);                                      \
    }
GPUSIM_HEMV_OVERLOAD(ssymv_, float)
GPUSIM_HEMV_OVERLOAD(dsymv_, double)
GPUSIM_HEMV_OVERLOAD(chemv_, cfloat)
GPUSIM_HEMV_OVERLOAD(zhemv_, cdouble)

// Rank-1 update A += alpha x y^T (geru) or alpha x y^H (gerc); the same for real types.
#define GPUSIM_GER_OVERLOAD(fn, name, T)                                                               \
    inline void fn(int m, int n, T alpha, const T* x, int incx, const T* y, int incy, T* a, int lda) { \
        name(&m, &n, &alpha, x, &incx, y, &incy, a, &lda);                                     \
    }
GPUSIM_GER_OVERLOAD(geru, sger_, float)
GPUSIM_GER_OVERLOAD(geru, dger_, double)
GPUSIM_GER_OVERLOAD(geru, cgeru_, cfloat)
GPUSIM_GER_OVERLOAD(geru, zgeru_, cdouble)
GPUSIM_GER_OVERLOAD(gerc, sger_, float)
GPUSIM_GER_OVERLOAD(gerc, dger_, double)
GPUSIM_GER_OVERLOAD(gerc, cgerc_, cfloat)
GPUSIM_GER_OVERLOAD(gerc, zgerc_, cdouble)

// Hermitian (for real types: symmetric) rank-2 update.
#define GPUSIM_HER2_OVERLOAD(name, T)                                                                        \
    inline void her2(char uplo, int n, T alpha, const T* x, int incx, const T* y, int incy, T* a, int lda) { \
        name(&uplo, &n, &alpha, x, &incx, y, &incy, a, &lda, 1);                                     \
    }
GPUSIM_HER2_OVERLOAD(ssyr2_, float)
GPUSIM_HER2_OVERLOAD(dsyr2_, double)
GPUSIM_HER2_OVERLOAD(cher2_, cfloat)
GPUSIM_HER2_OVERLOAD(zher2_, cdouble)

// Symmetric and Hermitian products; hemm of a real type is symm.
#define GPUSIM_SYMM_OVERLOAD(fn, name, T)                                                                         \
    inline void fn(char side, char uplo, int m, int n, T alpha, const T* a, int lda, const T* b, int ldb, T beta, \
                   T* c, int ldc) {                                                                               \
        name(&side, &uplo, &m, &n, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1);                       \
    }
GPUSIM_SYMM_OVERLOAD(symm, ssymm_, float)
GPUSIM_SYMM_OVERLOAD(symm, dsymm_, double)
GPUSIM_SYMM_OVERLOAD(symm, csymm_, cfloat)
GPUSIM_SYMM_OVERLOAD(symm, zsymm_, cdouble)
GPUSIM_SYMM_OVERLOAD(hemm, ssymm_, float)
GPUSIM_SYMM_OVERLOAD(hemm, dsymm_, double)
GPUSIM_SYMM_OVERLOAD(hemm, chemm_, cfloat)
GPUSIM_SYMM_OVERLOAD(hemm, zhemm_, cdouble)

// Rank-k and rank-2k updates; the Hermitian forms take a real beta (and, for rank k, a
// real alpha); those of a real type are the symmetric forms.
#define GPUSIM_SYRK_OVERLOAD(fn, name, T, S)                                                                   \
    inline void fn(char uplo, char trans, int n, int k, S alpha, const T* a, int lda, S beta, T* c, int ldc) { \
        name(&uplo, &trans, &n, &k, &alpha, a, &lda, &beta, c, &ldc, 1, 1);                            \
    }
#define GPUSIM_SYR2K_OVERLOAD(fn, name, T, S)                                                                      \
    inline void fn(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb, S beta, \
                   T* c, int ldc) {                                                                                \
        name(&uplo, &trans, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1);                       \
    }
// X(overload, host routine, element type T, scalar type S) for the symmetric form sym
// and the Hermitian form her of each element type; S is T but for the complex Hermitian
// forms, where it is the real type.
#define GPUSIM_SYMMETRIC_AND_HERMITIAN(X, sym, her)                                                         \
    X(sym, s##sym##_, float, float)                                                                         \
    X(sym, d##sym##_, double, double) X(sym, c##sym##_, cfloat, cfloat) X(sym, z##sym##_, cdouble, cdouble) \
        X(her, s##sym##_, float, float) X(her, d##sym##_, double, double) X(her, c##her##_, cfloat, float)  \
            X(her, z##her##_, cdouble, double)
GPUSIM_SYMMETRIC_AND_HERMITIAN(GPUSIM_SYRK_OVERLOAD, syrk, herk)
GPUSIM_SYMMETRIC_AND_HERMITIAN(GPUSIM_SYR2K_OVERLOAD, syr2k, her2k)

#undef GPUSIM_EACH_TYPE
#undef GPUSIM_GEMV
#undef GPUSIM_HEMV
#undef GPUSIM_GER
#undef GPUSIM_HER2
#undef GPUSIM_TRMV
#undef GPUSIM_TBSV
#undef GPUSIM_GEMM
#undef GPUSIM_SYMM
#undef GPUSIM_SYRK
#undef GPUSIM_SYR2K
#undef GPUSIM_TRXM
#undef GPUSIM_GEMV_OVERLOAD
#undef GPUSIM_TRMV_OVERLOAD
#undef GPUSIM_TBSV_OVERLOAD
#undef GPUSIM_GEMM_OVERLOAD
#undef GPUSIM_TRXM_OVERLOAD
#undef GPUSIM_HEMV_OVERLOAD
#undef GPUSIM_GER_OVERLOAD
#undef GPUSIM_HER2_OVERLOAD
#undef GPUSIM_SYMM_OVERLOAD
#undef GPUSIM_SYRK_OVERLOAD
#undef GPUSIM_SYR2K_OVERLOAD
#undef GPUSIM_SYMMETRIC_AND_HERMITIAN

}  // namespace hostblas
}  // namespace gpusim

#endif
