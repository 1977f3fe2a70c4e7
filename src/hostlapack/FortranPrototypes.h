// Prototypes of the host BLAS and LAPACK routines the bridge calls, in their Fortran
// form with 32-bit integers: every argument by address, and after all of them one
// hidden length (of type FortranLength) per character argument, as gfortran passes it.
// Complex arrays are vexa::Complex<float|double>, which has the Fortran complex layout.
#ifndef VEXA_HOSTLAPACK_FORTRANPROTOTYPES_H
#define VEXA_HOSTLAPACK_FORTRANPROTOTYPES_H

#include <cstddef>

#include "runtime/Types.h"

// The declarations sit in a namespace only for their short type names; C linkage makes
// them the host library's symbols all the same.
namespace vexa {
namespace fortran {
using FortranLength = std::size_t;
using C = Complex<float>;
using Z = Complex<double>;

extern "C" {

// ---- BLAS level 1 -----------------------------------------------------------------
void sswap_(const int* n, float* x, const int* incx, float* y, const int* incy);
// With C linkage the symbol carries no parameter types, so a wrong element type in a declaration
// would still link and show up only in the data. The type letter in the name has to agree with the
// pointers: s float, d double, c C, z Z.
void dswap_(const int* n, double* x, const int* incx, double* y, const int* incy);
// n counts complex elements and the increments step over whole complex elements, not over floats.
// With n = 3 and incx = 2 the routine touches x[0], x[2] and x[4], each a pair of floats.
void cswap_(const int* n, C* x, const int* incx, C* y, const int* incy);
// Both vectors are written, so neither is const. A negative increment walks its vector from the
// far end: with n = 3 and incx = -1 the first element used is x[2], though the pointer passed is
// still the lowest address.
void zswap_(const int* n, Z* x, const int* incx, Z* y, const int* incy);

// Unlike swap, a zero or negative incx makes the reference routine return with x unchanged, so a
// vector is scaled through its lowest address and a positive step.
void sscal_(const int* n, const float* alpha, float* x, const int* incx);
// alpha must not point into x. Fortran lets the callee assume that an argument it modifies has no
// alias, so scaling a vector by one of its own elements needs a copy of that element first.
void dscal_(const int* n, const double* alpha, double* x, const int* incx);
// A complex alpha mixes the real and imaginary parts of each element: alpha = i turns 1 + 2i into
// -2 + i.
void cscal_(const int* n, const C* alpha, C* x, const int* incx);
void zscal_(const int* n, const Z* alpha, Z* x, const int* incx);
// The prefix names the array's type, then the scalar's: a real alpha applied to complex x. The two
// parts scale independently, so alpha = 2 turns 1 + 2i into 2 + 4i with two multiplications
// instead of the four of a complex product.
void csscal_(const int* n, const float* alpha, C* x, const int* incx);
// n still counts complex elements although alpha is real: n = 4 scales eight doubles.
void zdscal_(const int* n, const double* alpha, Z* x, const int* incx);

// The result is a one-based position within the vector, not an offset in memory: with incx = 2 and
// the largest magnitude in x[4] it is 3. An n or incx below 1 gives 0, which a caller must rule
// out before subtracting one to form an index.
int isamax_(const int* n, const float* x, const int* incx);
// Magnitudes are compared, and the reference routine keeps the first of equal ones: for {1, -3, 3}
// the answer is 2. Pivot choices that must be reproducible depend on this.
int idamax_(const int* n, const double* x, const int* incx);
// Complex elements are ranked by |Re| + |Im|, which needs no square root but can choose
// differently from the modulus: 3 + 3i (sum 6, modulus about 4.24) wins over 5 (sum and modulus
// 5).
int icamax_(const int* n, const C* x, const int* incx);
// The leading i stands for the integer result and the second letter for the element type. The
// result is a 32-bit int returned by value, so a library built with 64-bit Fortran integers does
// not fit these declarations.
int izamax_(const int* n, const Z* x, const int* incx);

// The norm comes back by value as a C float, which is how gfortran returns a REAL by default.
// Under the f2c convention a REAL function returns double, and a library built that way would not
// match this declaration.
float snrm2_(const int* n, const float* x, const int* incx);
// The reference routine scales as it sums, so the squares do not overflow: {3e200, 4e200} gives
// 5e200, although 9e400 is outside the range of double. A square root of a plain dot product loses
// this property. An n below 1 gives 0.
double dnrm2_(const int* n, const double* x, const int* incx);
// Here the prefix gives the result type first and the element type second, a real norm of complex
// x. That is the reverse of csscal, whose first letter belongs to the array.
float scnrm2_(const int* n, const C* x, const int* incx);
// The squares of both parts are summed, so the single element 3 + 4i has norm 5. Because the
// result is real, the differing conventions for returning a Fortran complex value do not matter
// here.
double dznrm2_(const int* n, const Z* x, const int* incx);

// Each pair (x, y) becomes (c x + s y, c y - s x), and both vectors are overwritten. With c = 0
// and s = 1 the pair (1, 2) becomes (2, -1); with s = -1 it turns the other way, to (-2, 1).
void srot_(const int* n, float* x, const int* incx, float* y, const int* incy, const float* c, const float* s);
// c and s are used as given: unless c * c + s * s is 1, the vectors are scaled as well as rotated.
// The lartg routines below yield suitable pairs: f = 3, g = 4 gives c = 0.6, s = 0.8, and this
// routine then maps (3, 4) to (5, 0).
void drot_(const int* n, double* x, const int* incx, double* y, const int* incy, const double* c, const double* s);

// An increment equal to the leading dimension walks along a row of a column-major matrix, so incx
// = lda with incy = 1 gathers a row into contiguous storage. For whole rectangles there is lacpy
// below.
void scopy_(const int* n, const float* x, const int* incx, float* y, const int* incy);
// The two vectors must not overlap. Shifting elements within one array through this call has no
// defined result, because the routine may read and write in blocks.
void dcopy_(const int* n, const double* x, const int* incx, double* y, const int* incy);
void ccopy_(const int* n, const C* x, const int* incx, C* y, const int* incy);
// Values are copied without conjugation. Increments of opposite sign reverse the order: n = 3,
// incx = 1 and incy = -1 turn {a, b, c} into {c, b, a}.
void zcopy_(const int* n, const Z* x, const int* incx, Z* y, const int* incy);

// y is both input and output. For alpha = 0 the reference routine returns at once, so a NaN or
// infinity in x does not reach y in that case.
void saxpy_(const int* n, const float* alpha, const float* x, const int* incx, float* y, const int* incy);
void daxpy_(const int* n, const double* alpha, const double* x, const int* incx, double* y, const int* incy);
// x enters unconjugated, and alpha is complex even when the factor is real: a real factor is
// passed with a zero imaginary part.
void caxpy_(const int* n, const C* alpha, const C* x, const int* incx, C* y, const int* incy);
void zaxpy_(const int* n, const Z* alpha, const Z* x, const int* incx, Z* y, const int* incy);

// ---- BLAS level 2 -----------------------------------------------------------------
void strmv_(const char* uplo, const char* trans, const char* diag, const int* n, const float* a, const int* lda,
            float* x, const int* incx, FortranLength, FortranLength, FortranLength);
// x is overwritten with op(A) x. With diag 'U' the stored diagonal is not read and counts as ones,
// so it may hold other data. For the upper matrix with rows (2, 3) and (0, 4) and x = (1, 1), 'N'
// gives (5, 4) and 'U' gives (4, 1).
void dtrmv_(const char* uplo, const char* trans, const char* diag, const int* n, const double* a, const int* lda,
            double* x, const int* incx, FortranLength, FortranLength, FortranLength);
// trans 'T' and 'C' differ here, since 'C' also conjugates. The real routines treat 'C' as 'T', so
// code shared by the real and complex types can pass 'C' for both.
void ctrmv_(const char* uplo, const char* trans, const char* diag, const int* n, const C* a, const int* lda, C* x,
            const int* incx, FortranLength, FortranLength, FortranLength);
// lda is the distance between columns and may exceed n, which lets a point into a larger matrix.
// One-based element (i, j) sits at a[(i - 1) + (j - 1) * lda]: with lda = 5, element (2, 3) is
// a[11].
void ztrmv_(const char* uplo, const char* trans, const char* diag, const int* n, const Z* a, const int* lda, Z* x,
            const int* incx, FortranLength, FortranLength, FortranLength);

// Only the triangle named by uplo is updated. The opposite one keeps its old values, so code that
// reads the full matrix afterwards must mirror the triangle first.
void ssyr2_(const char* uplo, const int* n, const float* alpha, const float* x, const int* incx, const float* y,
            const int* incy, float* a, const int* lda, FortranLength);
// The update is alpha (x y^T + y x^T), so a diagonal element gains 2 alpha x(i) y(i). With alpha =
// 1, x = (1, 2) and y = (3, 4) the diagonal gains 6 and 16 and the off-diagonal element 4 + 6 =
// 10.
void dsyr2_(const char* uplo, const int* n, const double* alpha, const double* x, const int* incx,
            const double* y, const int* incy, double* a, const int* lda, FortranLength);
// alpha is complex and its conjugate multiplies the second term, alpha x y^H + conj(alpha) y x^H,
// which keeps the matrix Hermitian. For n = 1, alpha = i and x = y = 1 the terms i and -i cancel.
void cher2_(const char* uplo, const int* n, const C* alpha, const C* x, const int* incx, const C* y,
            const int* incy, C* a, const int* lda, FortranLength);
// Imaginary parts on the diagonal are taken as zero on entry, and an update with nonzero alpha
// leaves them zero, so nothing can be kept there across the call.
void zher2_(const char* uplo, const int* n, const Z* alpha, const Z* x, const int* incx, const Z* y,
            const int* incy, Z* a, const int* lda, FortranLength);

// With beta = 0, y is set without being read, so uninitialised workspace may be passed. With
// another beta, y must hold valid values on entry.
void ssymv_(const char* uplo, const int* n, const float* alpha, const float* a, const int* lda, const float* x,
            const int* incx, const float* beta, float* y, const int* incy, FortranLength);
// The triangle opposite to uplo is not read and may hold unrelated data. With uplo 'U' and the
// stored columns {2, 9} and {3, 4}, the 9 is ignored and the 3 serves on both sides, so x = (1, 1)
// gives (5, 7).
void dsymv_(const char* uplo, const int* n, const double* alpha, const double* a, const int* lda,
            const double* x, const int* incx, const double* beta, double* y, const int* incy, FortranLength);
// alpha and beta are complex here, unlike the real pair that herk takes below. Elements of the
// half that is not stored are the conjugates of their mirror images.
void chemv_(const char* uplo, const int* n, const C* alpha, const C* a, const int* lda, const C* x,
            const int* incx, const C* beta, C* y, const int* incy, FortranLength);
// x and y must be separate storage: y is built up while x is still being read, so the product
// cannot be formed in place as trmv does.
void zhemv_(const char* uplo, const int* n, const Z* alpha, const Z* a, const int* lda, const Z* x,
            const int* incx, const Z* beta, Z* y, const int* incy, FortranLength);

// There is no character argument, hence no hidden length at the end. x has m elements and y has n,
// the row and column counts of a.
void sger_(const int* m, const int* n, const float* alpha, const float* x, const int* incx, const float* y,
           const int* incy, float* a, const int* lda);
// With alpha = 1, x = (1, 2) and y = (3, 4), the first column gains (3, 6) and the second (4, 8).
// With incy = lda, y can be a row of the same matrix, provided that row lies outside the updated
// block.
void dger_(const int* m, const int* n, const double* alpha, const double* x, const int* incx, const double* y,
           const int* incy, double* a, const int* lda);
// The u marks the unconjugated product alpha x y^T. For x y^H the caller has to conjugate y
// beforehand: x = 1 and y = i add i here, where the conjugated form would add -i.
void cgeru_(const int* m, const int* n, const C* alpha, const C* x, const int* incx, const C* y, const int* incy,
            C* a, const int* lda);
// The complex names end in u where the real ones are plain ger, so the name for another element
// type does not follow from changing the first letter alone.
void zgeru_(const int* m, const int* n, const Z* alpha, const Z* x, const int* incx, const Z* y, const int* incy,
            Z* a, const int* lda);

// m and n describe a as stored, not op(a). With trans 'N', x has n elements and y has m; otherwise
// the two swap: m = 5, n = 2 and 'T' read five elements of x and write two of y.
void sgemv_(const char* trans, const int* m, const int* n, const float* alpha, const float* a, const int* lda,
            const float* x, const int* incx, const float* beta, float* y, const int* incy, FortranLength);
// If m or n is 0, the reference routine returns before applying beta, so y keeps its old contents
// even for beta = 0. A caller that counts on zeros from an empty product has to set them itself.
void dgemv_(const char* trans, const int* m, const int* n, const double* alpha, const double* a, const int* lda,
            const double* x, const int* incx, const double* beta, double* y, const int* incy, FortranLength);
// 'C' conjugates a but not x. To multiply by a conjugated vector, the caller conjugates it before
// the call and restores it afterwards, as lahrd does around its device gemv.
void cgemv_(const char* trans, const int* m, const int* n, const C* alpha, const C* a, const int* lda, const C* x,
            const int* incx, const C* beta, C* y, const int* incy, FortranLength);
// y may overlap neither a nor x. If x is a column of the same matrix as a, y still needs storage
// that the call does not read.
void zgemv_(const char* trans, const int* m, const int* n, const Z* alpha, const Z* a, const int* lda, const Z* x,
            const int* incx, const Z* beta, Z* y, const int* incy, FortranLength);

// ---- BLAS level 3 -----------------------------------------------------------------
#define VEXA_FORTRAN_TRIANGULAR_L3(name, T)                                                                   \
    void name(const char* side, const char* uplo, const char* transa, const char* diag, const int* m,         \
              const int* n, const T* alpha, const T* a, const int* lda, T* b, const int* ldb, FortranLength, \
              FortranLength, FortranLength, FortranLength);
// trsm and trmm take the same arguments, so one macro declares both; each overwrites b, the first
// with the solution for alpha B, the second with the product. a has order m for side 'L' and n for
// side 'R': m = 4, n = 2 and 'R' mean a 2 x 2 triangle. trsm does not test for a singular a, so
// that check belongs before the call. The macro adds no underscore, so the names passed to it
// include theirs.
VEXA_FORTRAN_TRIANGULAR_L3(strsm_, float)
VEXA_FORTRAN_TRIANGULAR_L3(dtrsm_, double)
VEXA_FORTRAN_TRIANGULAR_L3(ctrsm_, C)
VEXA_FORTRAN_TRIANGULAR_L3(ztrsm_, Z)
VEXA_FORTRAN_TRIANGULAR_L3(strmm_, float)
VEXA_FORTRAN_TRIANGULAR_L3(dtrmm_, double)
VEXA_FORTRAN_TRIANGULAR_L3(ctrmm_, C)
VEXA_FORTRAN_TRIANGULAR_L3(ztrmm_, Z)
#undef VEXA_FORTRAN_TRIANGULAR_L3

// Rank-k updates; herk takes real alpha and beta (S being the real type).
#define VEXA_FORTRAN_RANK_K(name, T, S)                                                                 \
    void name(const char* uplo, const char* trans, const int* n, const int* k, const S* alpha, const T* a, \
              const int* lda, const S* beta, T* c, const int* ldc, FortranLength, FortranLength);
VEXA_FORTRAN_RANK_K(ssyrk_, float, float)
VEXA_FORTRAN_RANK_K(dsyrk_, double, double)
VEXA_FORTRAN_RANK_K(cherk_, C, float)
VEXA_FORTRAN_RANK_K(zherk_, Z, double)
#undef VEXA_FORTRAN_RANK_K

#define VEXA_FORTRAN_GEMM(name, T)                                                                           \
    void name(const char* transa, const char* transb, const int* m, const int* n, const int* k, const T* alpha, \
              const T* a, const int* lda, const T* b, const int* ldb, const T* beta, T* c, const int* ldc,       \
              FortranLength, FortranLength);
VEXA_FORTRAN_GEMM(sgemm_, float)
VEXA_FORTRAN_GEMM(dgemm_, double)
VEXA_FORTRAN_GEMM(cgemm_, C)
VEXA_FORTRAN_GEMM(zgemm_, Z)
#undef VEXA_FORTRAN_GEMM

// ---- LAPACK: factorisations and triangular inverse ----------------------------------
#define VEXA_FORTRAN_FACTOR(T, p)                                                                             \
    void p##getrf_(const int* m, const int* n, T* a, const int* lda, int* ipiv, int* info);                  \
    void p##getf2_(const int* m, const int* n, T* a, const int* lda, int* ipiv, int* info);                  \
    void p##potrf_(const char* uplo, const int* n, T* a, const int* lda, int* info, FortranLength);          \
    void p##potf2_(const char* uplo, const int* n, T* a, const int* lda, int* info, FortranLength);          \
    void p##pbtrf_(const char* uplo, const int* n, const int* kd, T* ab, const int* ldab, int* info,         \
                   FortranLength);                                                                          \
    void p##gbtrf_(const int* m, const int* n, const int* kl, const int* ku, T* ab, const int* ldab,         \
                   int* ipiv, int* info);                                                                   \
    void p##trtri_(const char* uplo, const char* diag, const int* n, T* a, const int* lda, int* info,        \
                   FortranLength, FortranLength);
VEXA_FORTRAN_FACTOR(float, s)
VEXA_FORTRAN_FACTOR(double, d)
VEXA_FORTRAN_FACTOR(C, c)
VEXA_FORTRAN_FACTOR(Z, z)
#undef VEXA_FORTRAN_FACTOR

// ---- LAPACK: small auxiliary routines ---------------------------------------------
// T is the element type, R its real type.
#define VEXA_FORTRAN_AUXILIARY(T, R, p)                                                                       \
    void p##lacpy_(const char* uplo, const int* m, const int* n, const T* a, const int* lda, T* b,           \
                   const int* ldb, FortranLength);                                                          \
    void p##lascl_(const char* type, const int* kl, const int* ku, const R* cfrom, const R* cto, const int* m, \
                   const int* n, T* a, const int* lda, int* info, FortranLength);                           \
    void p##laev2_(const T* a, const T* b, const T* c, R* rt1, R* rt2, R* cs1, T* sn1);
VEXA_FORTRAN_AUXILIARY(float, float, s)
VEXA_FORTRAN_AUXILIARY(double, double, d)
VEXA_FORTRAN_AUXILIARY(C, float, c)
VEXA_FORTRAN_AUXILIARY(Z, double, z)
#undef VEXA_FORTRAN_AUXILIARY

#define VEXA_FORTRAN_REAL_AUXILIARY(R, p)                                                                     \
    void p##lasrt_(const char* id, const int* n, R* d, int* info, FortranLength);                            \
    R p##lanst_(const char* norm, const int* n, const R* d, const R* e, FortranLength);                      \
    R p##lapy2_(const R* x, const R* y);                                                                     \
    void p##lae2_(const R* a, const R* b, const R* c, R* rt1, R* rt2);                                       \
    void p##lasv2_(const R* f, const R* g, const R* h, R* ssmin, R* ssmax, R* snr, R* csr, R* snl, R* csl); \
    void p##las2_(const R* f, const R* g, const R* h, R* ssmin, R* ssmax);                                   \
    void p##lartg_(const R* f, const R* g, R* cs, R* sn, R* r);                                              \
    void p##lasq1_(const int* n, R* d, R* e, R* work, int* info);                                            \
    void p##sterf_(const int* n, R* d, R* e, int* info);
VEXA_FORTRAN_REAL_AUXILIARY(float, s)
VEXA_FORTRAN_REAL_AUXILIARY(double, d)
#undef VEXA_FORTRAN_REAL_AUXILIARY

// ---- LAPACK: reflectors and application of Q ----------------------------------------
// `ormxx` names the family of the real types (orm) and of the complex types (unm).
#define VEXA_FORTRAN_REFLECTOR(T, p, ormxx)                                                                   \
    void p##larfg_(const int* n, T* alpha, T* x, const int* incx, T* tau);                                   \
    void p##larf_(const char* side, const int* m, const int* n, const T* v, const int* incv, const T* tau,  \
                  T* c, const int* ldc, T* work, FortranLength);                                            \
    void p##larfx_(const char* side, const int* m, const int* n, const T* v, const T* tau, T* c,            \
                   const int* ldc, T* work, FortranLength);                                                 \
    void p##larft_(const char* direct, const char* storev, const int* n, const int* k, const T* v,          \
                   const int* ldv, const T* tau, T* t, const int* ldt, FortranLength, FortranLength);       \
    void p##larfb_(const char* side, const char* trans, const char* direct, const char* storev, const int* m, \
                   const int* n, const int* k, const T* v, const int* ldv, const T* t, const int* ldt, T* c, \
                   const int* ldc, T* work, const int* ldwork, FortranLength, FortranLength, FortranLength,  \
                   FortranLength);                                                                          \
    void p##ormxx##qr_(const char* side, const char* trans, const int* m, const int* n, const int* k,       \
                       const T* a, const int* lda, const T* tau, T* c, const int* ldc, T* work,             \
                       const int* lwork, int* info, FortranLength, FortranLength);                          \
    void p##ormxx##lq_(const char* side, const char* trans, const int* m, const int* n, const int* k,       \
                       const T* a, const int* lda, const T* tau, T* c, const int* ldc, T* work,             \
                       const int* lwork, int* info, FortranLength, FortranLength);                          \
    void p##ormxx##ql_(const char* side, const char* trans, const int* m, const int* n, const int* k,       \
                       const T* a, const int* lda, const T* tau, T* c, const int* ldc, T* work,             \
                       const int* lwork, int* info, FortranLength, FortranLength);                          \
    void p##ormxx##rq_(const char* side, const char* trans, const int* m, const int* n, const int* k,       \
                       const T* a, const int* lda, const T* tau, T* c, const int* ldc, T* work,             \
                       const int* lwork, int* info, FortranLength, FortranLength);                          \
    void p##ormxx##tr_(const char* side, const char* uplo, const char* trans, const int* m, const int* n,   \
                       const T* a, const int* lda, const T* tau, T* c, const int* ldc, T* work,             \
                       const int* lwork, int* info, FortranLength, FortranLength, FortranLength);
VEXA_FORTRAN_REFLECTOR(float, s, orm)
VEXA_FORTRAN_REFLECTOR(double, d, orm)
VEXA_FORTRAN_REFLECTOR(C, c, unm)
VEXA_FORTRAN_REFLECTOR(Z, z, unm)
#undef VEXA_FORTRAN_REFLECTOR

// ---- LAPACK: QR-family factorisations and generation of Q ---------------------------
// `orgxx` names the family of the real types (org) and of the complex types (ung).
#define VEXA_FORTRAN_QR_FAMILY(T, p, orgxx)                                                                   \
    void p##geqrf_(const int* m, const int* n, T* a, const int* lda, T* tau, T* work, const int* lwork,     \
                   int* info);                                                                              \
    void p##gerqf_(const int* m, const int* n, T* a, const int* lda, T* tau, T* work, const int* lwork,     \
                   int* info);                                                                              \
    void p##geqlf_(const int* m, const int* n, T* a, const int* lda, T* tau, T* work, const int* lwork,     \
                   int* info);                                                                              \
    void p##gelqf_(const int* m, const int* n, T* a, const int* lda, T* tau, T* work, const int* lwork,     \
                   int* info);                                                                              \
    void p##orgxx##qr_(const int* m, const int* n, const int* k, T* a, const int* lda, const T* tau,        \
                       T* work, const int* lwork, int* info);                                               \
    void p##orgxx##lq_(const int* m, const int* n, const int* k, T* a, const int* lda, const T* tau,        \
                       T* work, const int* lwork, int* info);                                               \
    void p##orgxx##ql_(const int* m, const int* n, const int* k, T* a, const int* lda, const T* tau,        \
                       T* work, const int* lwork, int* info);                                               \
    void p##orgxx##rq_(const int* m, const int* n, const int* k, T* a, const int* lda, const T* tau,        \
                       T* work, const int* lwork, int* info);
VEXA_FORTRAN_QR_FAMILY(float, s, org)
VEXA_FORTRAN_QR_FAMILY(double, d, org)
VEXA_FORTRAN_QR_FAMILY(C, c, ung)
VEXA_FORTRAN_QR_FAMILY(Z, z, ung)
#undef VEXA_FORTRAN_QR_FAMILY

// ---- LAPACK: reductions, eigenvalue and singular value routines ---------------------
// Routines whose argument lists are the same for every type. `sy` names the symmetric
// (sy, sb) or Hermitian (he, hb) variant.
#define VEXA_FORTRAN_REDUCTION(T, R, p, sy, sb)                                                               \
    void p##gebd2_(const int* m, const int* n, T* a, const int* lda, R* d, R* e, T* tauq, T* taup, T* work,  \
                   int* info);                                                                              \
    void p##gehd2_(const int* n, const int* ilo, const int* ihi, T* a, const int* lda, T* tau, T* work,     \
                   int* info);                                                                              \
    void p##sy##trd_(const char* uplo, const int* n, T* a, const int* lda, R* d, R* e, T* tau, T* work,     \
                     const int* lwork, int* info, FortranLength);                                           \
    void p##sb##trd_(const char* vect, const char* uplo, const int* n, const int* kd, T* ab, const int* ldab, \
                     R* d, R* e, T* q, const int* ldq, T* work, int* info, FortranLength, FortranLength);    \
    void p##gebal_(const char* job, const int* n, T* a, const int* lda, int* ilo, int* ihi, R* scale,       \
                   int* info, FortranLength);                                                               \
    void p##gebak_(const char* job, const char* side, const int* n, const int* ilo, const int* ihi,         \
                   const R* scale, const int* m, T* v, const int* ldv, int* info, FortranLength,            \
                   FortranLength);                                                                          \
    void p##stein_(const int* n, const R* d, const R* e, const int* m, const R* w, const int* iblock,       \
                   const int* isplit, T* z, const int* ldz, R* work, int* iwork, int* ifail, int* info);
VEXA_FORTRAN_REDUCTION(float, float, s, sy, sb)
VEXA_FORTRAN_REDUCTION(double, double, d, sy, sb)
VEXA_FORTRAN_REDUCTION(C, float, c, he, hb)
VEXA_FORTRAN_REDUCTION(Z, double, z, he, hb)
#undef VEXA_FORTRAN_REDUCTION

// Real types: no rwork; Hessenberg QR returns wr and wi.
#define VEXA_FORTRAN_REAL_EIGEN(T, p)                                                                         \
    void p##gesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, T* a, const int* lda,    \
                   T* s, T* u, const int* ldu, T* vt, const int* ldvt, T* work, const int* lwork, int* info, \
                   FortranLength, FortranLength);                                                           \
    void p##gbbrd_(const char* vect, const int* m, const int* n, const int* ncc, const int* kl,             \
                   const int* ku, T* ab, const int* ldab, T* d, T* e, T* q, const int* ldq, T* pt,          \
                   const int* ldpt, T* c, const int* ldc, T* work, int* info, FortranLength);               \
    void p##hseqr_(const char* job, const char* compz, const int* n, const int* ilo, const int* ihi, T* h,  \
                   const int* ldh, T* wr, T* wi, T* z, const int* ldz, T* work, const int* lwork, int* info, \
                   FortranLength, FortranLength);                                                           \
    void p##trevc_(const char* side, const char* howmny, int* select, const int* n, const T* t,             \
                   const int* ldt, T* vl, const int* ldvl, T* vr, const int* ldvr, const int* mm, int* m,   \
                   T* work, int* info, FortranLength, FortranLength);
VEXA_FORTRAN_REAL_EIGEN(float, s)
VEXA_FORTRAN_REAL_EIGEN(double, d)
#undef VEXA_FORTRAN_REAL_EIGEN

// Complex types: an rwork array of the real type; Hessenberg QR returns w.
#define VEXA_FORTRAN_COMPLEX_EIGEN(T, R, p)                                                                   \
    void p##gesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, T* a, const int* lda,    \
                   R* s, T* u, const int* ldu, T* vt, const int* ldvt, T* work, const int* lwork, R* rwork,  \
                   int* info, FortranLength, FortranLength);                                                \
    void p##gbbrd_(const char* vect, const int* m, const int* n, const int* ncc, const int* kl,             \
                   const int* ku, T* ab, const int* ldab, R* d, R* e, T* q, const int* ldq, T* pt,          \
                   const int* ldpt, T* c, const int* ldc, T* work, R* rwork, int* info, FortranLength);     \
    void p##hseqr_(const char* job, const char* compz, const int* n, const int* ilo, const int* ihi, T* h,  \
                   const int* ldh, T* w, T* z, const int* ldz, T* work, const int* lwork, int* info,        \
                   FortranLength, FortranLength);                                                           \
    void p##trevc_(const char* side, const char* howmny, int* select, const int* n, T* t, const int* ldt,   \
                   T* vl, const int* ldvl, T* vr, const int* ldvr, const int* mm, int* m, T* work, R* rwork, \
                   int* info, FortranLength, FortranLength);
VEXA_FORTRAN_COMPLEX_EIGEN(C, float, c)
VEXA_FORTRAN_COMPLEX_EIGEN(Z, double, z)
#undef VEXA_FORTRAN_COMPLEX_EIGEN

// The handler the host routines call for an illegal argument. The bridge defines it
// (HostXerbla.cpp) and exports it, so that it takes the place of the host library's own,
// which prints.
__attribute__((visibility("default"))) void xerbla_(const char* name, const int* info, FortranLength);
}  // extern "C"

}  // namespace fortran
}  // namespace vexa

#endif
