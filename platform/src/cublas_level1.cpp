// Level-1 routines of the simulated device BLAS: vector copy, swap, axpy, scaling, plane
// rotation and dot products. A count n <= 0 is an empty operation (no error), as in the
// reference BLAS; scal does nothing for incx <= 0.
#include "cublas_host_blas.h"
#include "cublas_routine.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace gpusim {
namespace cublas {
namespace {

// y := x
template <class T>
void copy(const char* routine, int n, const T* x, int incx, T* y, int incy) {
    // begin comes first in the condition, so it runs even for an empty call, and a false result
    // ends the call before anything is queued. Unlike the level-2 routines, this one does not
    // refuse an increment of 0.
    if (!begin<T>(routine) || n <= 0) return;
    // Both extents are tested on the calling thread, before queueing, so a refused operand leaves
    // y untouched.
    if (!onDevice({vectorExtent(x, n, incx), vectorExtent(y, n, incy)})) return;
    // The work captures its arguments by value, so it does not depend on this call's frame. Only
    // the pointers are copied, not the elements: both vectors must stay allocated until the work
    // has run.
    enqueue([=] { hostblas::copy(n, x, incx, y, incy); });
}

// x <-> y
template <class T>
void swap(const char* routine, int n, T* x, int incx, T* y, int incy) {
    if (!begin<T>(routine) || n <= 0) return;
    if (!onDevice({vectorExtent(x, n, incx), vectorExtent(y, n, incy)})) return;
    // Both vectors are written, so neither may be treated as read-only input while this work is
    // pending.
    enqueue([=] { hostblas::swap(n, x, incx, y, incy); });
}

// y := alpha x + y
template <class T>
void axpy(const char* routine, int n, T alpha, const T* x, int incx, T* y, int incy) {
    if (!begin<T>(routine) || n <= 0) return;
    if (!onDevice({vectorExtent(x, n, incx), vectorExtent(y, n, incy)})) return;
    // alpha is copied into the work, so the caller's variable may change at once. There is no
    // shortcut for alpha = 0 here: the call is still tested and queued.
    enqueue([=] { hostblas::axpy(n, alpha, x, incx, y, incy); });
}

// x := alpha x, alpha of type S (T, or the real type of a complex T)
template <class T, class S>
void scal(const char* routine, int n, S alpha, T* x, int incx) {
    // Refusing incx <= 0 here means the extent below and the host routine only see a positive
    // stride, unlike the two-vector routines, which pass negative ones on.
    if (!begin<T>(routine) || n <= 0 || incx <= 0) return;
    if (!onDevice({vectorExtent(x, n, incx)})) return;
    // S is deduced apart from T, so a real alpha stays real down to the host call: alpha = 3 takes
    // 1+2i to 3+6i without a complex product.
    enqueue([=] { hostblas::scal(n, alpha, x, incx); });
}

// (x, y) := (c x + s y, c y - s x) with real c and s
template <class T>
void rot(const char* routine, int n, T* x, int incx, T* y, int incy, RealOf<T> c, RealOf<T> s) {
    if (!begin<T>(routine) || n <= 0) return;
    if (!onDevice({vectorExtent(x, n, incx), vectorExtent(y, n, incy)})) return;
    // Each new pair needs both old values, so x and y go to one host call rather than two updates.
    // With c = 0 and s = 1, the pair (1, 2) becomes (2, -1).
    enqueue([=] { hostblas::rot(n, x, incx, y, incy, c, s); });
}

// x^T y, or x^H y when conjugate. The value goes to the host, so the call waits for the
// work queued before it on the kernel stream, and for its own.
template <class T>
T dot(const char* routine, bool conjugate, int n, const T* x, int incx, const T* y, int incy) {
    // An empty product is 0 and returns without waiting for the stream.
    if (!begin<T>(routine) || n <= 0) return T(0);
    // A refused operand also gives 0, which a valid product can give too, so the value alone does
    // not tell the caller that the call failed.
    if (!onDevice({vectorExtent(x, n, incx), vectorExtent(y, n, incy)})) return T(0);
    // Shared with the work, which outlives this call if the wait fails.
    auto result = std::make_shared<T>(T(0));
    // The handle is taken once, before the work is queued, and the wait below uses this same
    // handle.
    const cudaStream_t stream = kernelStream();
    // Capturing by value copies the shared pointer, so the work holds its own share of the result
    // and can write to it even after this function has returned.
    enqueue([=] {
        // The buffers belong to the work, not to the call, so they live as long as the host
        // routine reads them. Each vector has its own, since gathering y into the buffer of x
        // could overwrite elements still needed.
        std::vector<T> xGathered, yGathered;
        // From here on the stride is 1, whatever incx was, which is why the host dot gets 1 and
        // not the caller's increments.
        const T* xs = contiguous(n, x, incx, xGathered);
        const T* ys = contiguous(n, y, incy, yGathered);
        *result = hostblas::dot(conjugate, n, xs, 1, ys, 1);
    });
    // The result may be read only after a successful wait. After a failed one the work may still
    // be writing it, so the function returns 0 instead of touching it.
    if (cudaStreamSynchronize(stream) != cudaSuccess) {
        // The return value is the product itself, so the failure is reported through the status.
        recordStatus(CUBLAS_STATUS_EXECUTION_FAILED);
        return T(0);
    }
    // The wait has succeeded, so the work's write to the result has finished.
    return *result;
}

}  // namespace
}  // namespace cublas
}  // namespace gpusim

using namespace gpusim::cublas;

extern "C" {

// The interface functions hold no logic of their own: elements() supplies the pointers from which
// the template deduces T, and the literal name goes to begin.
void cublasScopy(int n, const float* x, int incx, float* y, int incy) {
    copy("cublasScopy", n, elements(x), incx, elements(y), incy);
}
void cublasDcopy(int n, const double* x, int incx, double* y, int incy) {
    copy("cublasDcopy", n, elements(x), incx, elements(y), incy);
}
void cublasCcopy(int n, const cuComplex* x, int incx, cuComplex* y, int incy) {
    copy("cublasCcopy", n, elements(x), incx, elements(y), incy);
}
void cublasZcopy(int n, const cuDoubleComplex* x, int incx, cuDoubleComplex* y, int incy) {
    copy("cublasZcopy", n, elements(x), incx, elements(y), incy);
}

void cublasSswap(int n, float* x, int incx, float* y, int incy) {
    swap("cublasSswap", n, elements(x), incx, elements(y), incy);
}
void cublasDswap(int n, double* x, int incx, double* y, int incy) {
    swap("cublasDswap", n, elements(x), incx, elements(y), incy);
}
void cublasCswap(int n, cuComplex* x, int incx, cuComplex* y, int incy) {
    swap("cublasCswap", n, elements(x), incx, elements(y), incy);
}
void cublasZswap(int n, cuDoubleComplex* x, int incx, cuDoubleComplex* y, int incy) {
    swap("cublasZswap", n, elements(x), incx, elements(y), incy);
}

void cublasSaxpy(int n, float alpha, const float* x, int incx, float* y, int incy) {
    axpy("cublasSaxpy", n, scalar(alpha), elements(x), incx, elements(y), incy);
}
void cublasDaxpy(int n, double alpha, const double* x, int incx, double* y, int incy) {
    axpy("cublasDaxpy", n, scalar(alpha), elements(x), incx, elements(y), incy);
}
// T is deduced from alpha and from both pointers, so scalar() and elements() must yield the same
// element type, or the call does not compile.
void cublasCaxpy(int n, cuComplex alpha, const cuComplex* x, int incx, cuComplex* y, int incy) {
    axpy("cublasCaxpy", n, scalar(alpha), elements(x), incx, elements(y), incy);
}
void cublasZaxpy(int n, cuDoubleComplex alpha, const cuDoubleComplex* x, int incx, cuDoubleComplex* y, int incy) {
    axpy("cublasZaxpy", n, scalar(alpha), elements(x), incx, elements(y), incy);
}

void cublasSscal(int n, float alpha, float* x, int incx) { scal("cublasSscal", n, scalar(alpha), elements(x), incx); }
void cublasDscal(int n, double alpha, double* x, int incx) { scal("cublasDscal", n, scalar(alpha), elements(x), incx); }
void cublasCscal(int n, cuComplex alpha, cuComplex* x, int incx) {
    scal("cublasCscal", n, scalar(alpha), elements(x), incx);
}
void cublasZscal(int n, cuDoubleComplex alpha, cuDoubleComplex* x, int incx) {
    scal("cublasZscal", n, scalar(alpha), elements(x), incx);
}
// alpha stays real while the elements are complex, which makes S differ from T in scal; the same
// holds for cublasZdscal.
void cublasCsscal(int n, float alpha, cuComplex* x, int incx) {
    scal("cublasCsscal", n, scalar(alpha), elements(x), incx);
}
void cublasZdscal(int n, double alpha, cuDoubleComplex* x, int incx) {
    scal("cublasZdscal", n, scalar(alpha), elements(x), incx);
}

void cublasSrot(int n, float* x, int incx, float* y, int incy, float c, float s) {
    rot("cublasSrot", n, elements(x), incx, elements(y), incy, c, s);
}
void cublasDrot(int n, double* x, int incx, double* y, int incy, double c, double s) {
    rot("cublasDrot", n, elements(x), incx, elements(y), incy, c, s);
}
// The elements are complex but c and s are real, matching the RealOf<T> parameters of rot.
void cublasCsrot(int n, cuComplex* x, int incx, cuComplex* y, int incy, float c, float s) {
    rot("cublasCsrot", n, elements(x), incx, elements(y), incy, c, s);
}
void cublasZdrot(int n, cuDoubleComplex* x, int incx, cuDoubleComplex* y, int incy, double c, double s) {
    rot("cublasZdrot", n, elements(x), incx, elements(y), incy, c, s);
}

// For real elements conjugation changes nothing, so the flag is false. The call blocks until the
// value has arrived.
float cublasSdot(int n, const float* x, int incx, const float* y, int incy) {
    return dot("cublasSdot", false, n, elements(x), incx, elements(y), incy);
}
double cublasDdot(int n, const double* x, int incx, const double* y, int incy) {
    return dot("cublasDdot", false, n, elements(x), incx, elements(y), incy);
}
// Without conjugation, x = y = (i) gives -1. interfaceScalar turns the result back into the
// interface's complex type.
cuComplex cublasCdotu(int n, const cuComplex* x, int incx, const cuComplex* y, int incy) {
    return interfaceScalar(dot("cublasCdotu", false, n, elements(x), incx, elements(y), incy));
}
// The first vector is conjugated: x = y = (i) gives 1, where cublasCdotu gives -1.
cuComplex cublasCdotc(int n, const cuComplex* x, int incx, const cuComplex* y, int incy) {
    return interfaceScalar(dot("cublasCdotc", true, n, elements(x), incx, elements(y), incy));
}
cuDoubleComplex cublasZdotu(int n, const cuDoubleComplex* x, int incx, const cuDoubleComplex* y, int incy) {
    return interfaceScalar(dot("cublasZdotu", false, n, elements(x), incx, elements(y), incy));
}
cuDoubleComplex cublasZdotc(int n, const cuDoubleComplex* x, int incx, const cuDoubleComplex* y, int incy) {
    return interfaceScalar(dot("cublasZdotc", true, n, elements(x), incx, elements(y), incy));
}

}  // extern "C"
