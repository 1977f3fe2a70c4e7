/*
 * Forwards BLAS calls to the host's Fortran routines by address, except the dot product, which is
 * a plain loop here. Because BLAS has no info argument, the forwarding wrappers other than
 * hostIamax bracket the call with an IllegalArgumentWatch: its constructor clears this thread's
 * pending report, and check() turns a new one into an error. That order matters, since a report
 * left by an earlier call would otherwise be blamed on this one.
 */
#include "hostlapack/HostBlas.h"

#include <cstddef>

#include "hostlapack/HostCallSupport.h"
#include "hostlapack/HostRoutines.h"
#include "runtime/Tuning.h"

namespace vexa {

using fortran::Tag;
using hostcall::IllegalArgumentWatch;
using hostcall::kLetter;

template <class T>
T hostDot(int n, const T* x, int incx, const T* y, int incy) {
    // Value-initialised, so an empty vector yields zero.
    T sum{};
    if (n <= 0) return sum;
    // A negative increment starts at the far end, (n - 1) |inc| elements in.
    std::ptrdiff_t ix = incx >= 0 ? 0 : static_cast<std::ptrdiff_t>(1 - n) * incx;
    // The cast widens before the multiplication, so a long vector cannot overflow int. With n = 5
    // and incy = -2 the start is (-4)(-2) = 8, and the loop reads 8, 6, 4, 2, 0.
    std::ptrdiff_t iy = incy >= 0 ? 0 : static_cast<std::ptrdiff_t>(1 - n) * incy;
    // An increment of 0 reuses element 0 in all n terms.
    for (int i = 0; i < n; ++i, ix += incx, iy += incy) sum += x[ix] * y[iy];
    return sum;
}

// trans reaches the host as given, so for complex types 'T' stays the plain transpose, unlike in
// hostGemv.
template <class T>
void hostTrmv(char uplo, char trans, char diag, int n, const T* A, int lda, T* x, int incx) {
    const IllegalArgumentWatch watch;
    fortran::trmv(Tag<T>{}, &uplo, &trans, &diag, &n, A, &lda, x, &incx, kLetter, kLetter, kLetter);
    watch.check();
}

// The solution overwrites B. BLAS does not test for singularity, so with diag 'N' the caller must
// ensure that A has no zero on its diagonal.
template <class T>
void hostTrsm(char side, char uplo, char transa, char diag, int m, int n, T alpha, const T* A, int lda, T* B,
              int ldb) {
    const IllegalArgumentWatch watch;
    fortran::trsm(Tag<T>{}, &side, &uplo, &transa, &diag, &m, &n, &alpha, A, &lda, B, &ldb, kLetter, kLetter,
                  kLetter, kLetter);
    watch.check();
}

template <class T>
void hostTrmm(char side, char uplo, char transa, char diag, int m, int n, T alpha, const T* A, int lda, T* B,
              int ldb) {
    // hostTrsm has no such mapping: for complex types 'T' multiplies by the conjugate transpose
    // here but solves with the plain transpose there, so the two undo each other only with 'N' or
    // 'C'.
    transa = blasTrans<T>(transa);
    const IllegalArgumentWatch watch;
    fortran::trmm(Tag<T>{}, &side, &uplo, &transa, &diag, &m, &n, &alpha, A, &lda, B, &ldb, kLetter, kLetter,
                  kLetter, kLetter);
    watch.check();
}

template <class T>
void hostSwap(int n, T* x, int incx, T* y, int incy) {
    const IllegalArgumentWatch watch;
    fortran::swap(Tag<T>{}, &n, x, &incx, y, &incy);
    watch.check();
}

// Only the uplo triangle of C is updated; the opposite one keeps its contents. A is n x k for
// trans 'N' and k x n otherwise, which decides the smallest valid lda.
template <class T>
void hostSyrk(char uplo, char trans, int n, int k, T alpha, const T* A, int lda, T beta, T* C, int ldc) {
    const IllegalArgumentWatch watch;
    fortran::syrk(Tag<T>{}, &uplo, &trans, &n, &k, &alpha, A, &lda, &beta, C, &ldc, kLetter, kLetter);
    watch.check();
}

template <class T>
void hostHerk(char uplo, char trans, int n, int k, RealOf<T> alpha, const T* A, int lda, RealOf<T> beta, T* C,
              int ldc) {
    // Complex HERK accepts only 'N' and 'C', so an unmapped 'T' would be rejected as argument 2.
    trans = blasTrans<T>(trans);
    const IllegalArgumentWatch watch;
    fortran::herk(Tag<T>{}, &uplo, &trans, &n, &k, &alpha, A, &lda, &beta, C, &ldc, kLetter, kLetter);
    watch.check();
}

// A zero increment is illegal here: incx = 0 is reported as argument 5 and raises status 10 with
// -5.
template <class T>
void hostSyr2(char uplo, int n, T alpha, const T* x, int incx, const T* y, int incy, T* A, int lda) {
    const IllegalArgumentWatch watch;
    fortran::syr2(Tag<T>{}, &uplo, &n, &alpha, x, &incx, y, &incy, A, &lda, kLetter);
    watch.check();
}

// Only the uplo triangle of A is read. With n = 4 and lda = 3 the host rejects argument 5, lda.
template <class T>
void hostSymv(char uplo, int n, T alpha, const T* A, int lda, const T* x, int incx, T beta, T* y, int incy) {
    const IllegalArgumentWatch watch;
    fortran::symv(Tag<T>{}, &uplo, &n, &alpha, A, &lda, x, &incx, &beta, y, &incy, kLetter);
    watch.check();
}

template <class T>
void hostScal(int n, T alpha, T* x, int incx) {
    const IllegalArgumentWatch watch;
    fortran::scal(Tag<T>{}, &n, &alpha, x, &incx);
    watch.check();
}

// When alpha is real and x complex, the general overload drops out because T is deduced two ways,
// and this one is chosen. R must match the precision exactly: a double alpha with a Complex<float>
// vector fits neither overload.
template <class T, class R>
std::enable_if_t<isComplex<T> && std::is_same_v<R, RealOf<T>>> hostScal(int n, R alpha, T* x, int incx) {
    const IllegalArgumentWatch watch;
    fortran::realScal(Tag<T>{}, &n, &alpha, x, &incx);
    watch.check();
}

// The result follows Fortran counting: for {1, -7, 3} it is 2, so x[result - 1] is the element,
// and a result of 0 must be tested before indexing.
template <class T>
int hostIamax(int n, const T* x, int incx) {
    return fortran::iamax(Tag<T>{}, &n, x, &incx);
}

// x holds m elements and y holds n, one per row and column of A.
template <class T>
void hostGer(int m, int n, T alpha, const T* x, int incx, const T* y, int incy, T* A, int lda) {
    const IllegalArgumentWatch watch;
    fortran::ger(Tag<T>{}, &m, &n, &alpha, x, &incx, y, &incy, A, &lda);
    watch.check();
}

template <class T>
void hostGemv(char trans, int m, int n, T alpha, const T* A, int lda, const T* x, int incx, T beta, T* y,
              int incy) {
    // After the mapping a complex 'T' applies the conjugate transpose, so the plain transpose of a
    // complex A is not available through this wrapper. x has n elements for 'N' and m otherwise; y
    // has the other length.
    trans = blasTrans<T>(trans);
    const IllegalArgumentWatch watch;
    fortran::gemv(Tag<T>{}, &trans, &m, &n, &alpha, A, &lda, x, &incx, &beta, y, &incy, kLetter);
    watch.check();
}

template <class T>
void hostGemm(char transa, char transb, int m, int n, int k, T alpha, const T* A, int lda, const T* B, int ldb,
              T beta, T* C, int ldc) {
    // Both letters are mapped independently, before the host sees them. m, n and k describe the
    // operands after transposition: with m = 2, n = 3, k = 4, A is 2 x 4 for 'N' but 4 x 2 for
    // 'C', where lda must be at least 4. C must not overlap A or B.
    transa = blasTrans<T>(transa);
    transb = blasTrans<T>(transb);
    const IllegalArgumentWatch watch;
    fortran::gemm(Tag<T>{}, &transa, &transb, &m, &n, &k, &alpha, A, &lda, B, &ldb, &beta, C, &ldc, kLetter,
                  kLetter);
    watch.check();
}

template <class T>
void hostCopy(int n, const T* x, int incx, T* y, int incy) {
    const IllegalArgumentWatch watch;
    fortran::copy(Tag<T>{}, &n, x, &incx, y, &incy);
    watch.check();
}

// y is updated in place, and negative increments start at the far end as in hostDot.
template <class T>
void hostAxpy(int n, T alpha, const T* x, int incx, T* y, int incy) {
    const IllegalArgumentWatch watch;
    fortran::axpy(Tag<T>{}, &n, &alpha, x, &incx, y, &incy);
    watch.check();
}

// hostSyrk is left out because it is instantiated for real types only; complex callers use
// hostHerk. A new routine must be added to one of these lists, or callers in other sources fail to
// link.
#define VEXA_INSTANTIATE(T)                                                                                \
    template T hostDot<T>(int, const T*, int, const T*, int);                                             \
    template void hostTrmv<T>(char, char, char, int, const T*, int, T*, int);                             \
    template void hostTrsm<T>(char, char, char, char, int, int, T, const T*, int, T*, int);               \
    template void hostTrmm<T>(char, char, char, char, int, int, T, const T*, int, T*, int);               \
    template void hostSwap<T>(int, T*, int, T*, int);                                                     \
    template void hostHerk<T>(char, char, int, int, RealOf<T>, const T*, int, RealOf<T>, T*, int);        \
    template void hostSyr2<T>(char, int, T, const T*, int, const T*, int, T*, int);                       \
    template void hostSymv<T>(char, int, T, const T*, int, const T*, int, T, T*, int);                    \
    template void hostScal<T>(int, T, T*, int);                                                           \
    template int hostIamax<T>(int, const T*, int);                                                        \
    template void hostGer<T>(int, int, T, const T*, int, const T*, int, T*, int);                         \
    template void hostGemv<T>(char, int, int, T, const T*, int, const T*, int, T, T*, int);               \
    template void hostGemm<T>(char, char, int, int, int, T, const T*, int, const T*, int, T, T*, int);    \
    template void hostCopy<T>(int, const T*, int, T*, int);                                               \
    template void hostAxpy<T>(int, T, const T*, int, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE)
#undef VEXA_INSTANTIATE

// Real R only: the symmetric rank-k update and the real scaling of a complex vector.
#define VEXA_INSTANTIATE_REAL(R)                                                          \
    template void hostSyrk<R>(char, char, int, int, R, const R*, int, R, R*, int);        \
    template void hostScal<Complex<R>, R>(int, R, Complex<R>*, int);
VEXA_FOR_EACH_REAL_TYPE(VEXA_INSTANTIATE_REAL)
#undef VEXA_INSTANTIATE_REAL

}  // namespace vexa
