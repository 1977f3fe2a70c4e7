// What every routine of the simulated device BLAS does around its work: the checks that
// come before any work (start-up, precision, device pointers), letters, and the queueing
// of the work on the calling thread's kernel stream.
#ifndef GPUSIM_CUBLAS_ROUTINE_H
#define GPUSIM_CUBLAS_ROUTINE_H

#include "cublas.h"
#include "ControlState.h"
#include "DeviceFaults.h"
#include "Devices.h"
#include "Executor.h"
#include "cublas_state.h"
#include "internal.h"

#include <cctype>
#include <complex>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

namespace gpusim {
namespace cublas {

// ---- Element types ----------------------------------------------------------------

template <class T>
struct Element {
    using Real = T;
    static constexpr bool isComplex = false;
};
template <class R>
struct Element<std::complex<R>> {
    using Real = R;
    static constexpr bool isComplex = true;
};
template <class T>
using RealOf = typename Element<T>::Real;
template <class T>
constexpr bool isComplex = Element<T>::isComplex;
template <class T>
constexpr bool isDoublePrecision = std::is_same_v<RealOf<T>, double>;

// The interface types seen as the element types the routines compute with.
inline float* elements(float* p) { return p; }
inline const float* elements(const float* p) { return p; }
inline double* elements(double* p) { return p; }
inline const double* elements(const double* p) { return p; }
inline std::complex<float>* elements(cuComplex* p) { return reinterpret_cast<std::complex<float>*>(p); }
inline const std::complex<float>* elements(const cuComplex* p) {
    return reinterpret_cast<const std::complex<float>*>(p);
}
inline std::complex<double>* elements(cuDoubleComplex* p) { return reinterpret_cast<std::complex<double>*>(p); }
inline const std::complex<double>* elements(const cuDoubleComplex* p) {
    return reinterpret_cast<const std::complex<double>*>(p);
}
inline float scalar(float a) { return a; }
inline double scalar(double a) { return a; }
inline std::complex<float> scalar(cuComplex a) { return {a.x, a.y}; }
inline std::complex<double> scalar(cuDoubleComplex a) { return {a.x, a.y}; }
inline cuComplex interfaceScalar(std::complex<float> a) { return make_cuComplex(a.real(), a.imag()); }
inline cuDoubleComplex interfaceScalar(std::complex<double> a) { return make_cuDoubleComplex(a.real(), a.imag()); }
inline float interfaceScalar(float a) { return a; }
inline double interfaceScalar(double a) { return a; }

// ---- Checks -------------------------------------------------------------------------

// Counts the call, then checks that the device takes work, that the BLAS is started and
// that the current device can compute in T. Records the failure and returns false when
// not.
template <class T>
bool begin(const char* routine) {
    countCall(routine);
    if (cudaError_t e = refusalOfWork()) {
        refuseWork(e);
        return false;
    }
    if (!started()) {
        recordStatus(CUBLAS_STATUS_NOT_INITIALIZED);
        return false;
    }
    if (int injected; controls().deviceBlas.takeCode(injected)) {
        recordStatus(static_cast<cublasStatus>(injected));
        return false;
    }
    if constexpr (isDoublePrecision<T>) {
        const cudaDeviceProp& prop = deviceProperties(currentDevice());
        if (prop.major * 10 + prop.minor < 13) {
            recordStatus(CUBLAS_STATUS_ARCH_MISMATCH);
            return false;
        }
    }
    return true;
}

// Records an invalid argument; the routine then does no work.
inline void invalidValue() { recordStatus(CUBLAS_STATUS_INVALID_VALUE); }

inline char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
inline bool isOneOf(char c, const char* letters) { return c != '\0' && std::strchr(letters, c) != nullptr; }

// Transposition letters accepted by a routine of element type T: real types take 'C' as
// 'T'. The letter handed to the host BLAS is the canonical one.
template <class T>
char hostTrans(char upperLetter) {
    return (!isComplex<T> && upperLetter == 'C') ? 'T' : upperLetter;
}

// The memory an argument touches: [ptr, ptr + bytes), formed in 64 bits. An extent that
// does not fit in 64 bits can lie in no allocation.
struct Extent {
    const void* ptr;
    std::uint64_t bytes;
    bool representable;
};

template <class T>
Extent extentOf(const T* p, std::uint64_t elements) {
    constexpr std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() / sizeof(T);
    return {p, elements <= limit ? elements * sizeof(T) : 0, elements <= limit};
}
// A rows x cols matrix with leading dimension ld (also a triangle or a band: its first
// and last elements are those of the full matrix).
template <class T>
Extent matrixExtent(const T* p, int rows, int cols, int ld) {
    if (rows <= 0 || cols <= 0) return {p, 0, true};
    return extentOf(
        p, static_cast<std::uint64_t>(cols - 1) * static_cast<std::uint64_t>(ld) + static_cast<std::uint64_t>(rows));
}
// n elements inc apart (the pointer is the lowest of them, whatever the sign of inc).
template <class T>
Extent vectorExtent(const T* p, int n, int inc) {
    if (n <= 0) return {p, 0, true};
    const std::uint64_t step = inc < 0 ? -static_cast<std::int64_t>(inc) : inc;
    return extentOf(p, static_cast<std::uint64_t>(n - 1) * step + 1);
}

// True when every non-empty extent lies inside one live device allocation; otherwise
// records CUBLAS_STATUS_MAPPING_ERROR.
inline bool onDevice(std::initializer_list<Extent> extents) {
    for (const Extent& e : extents) {
        if (e.representable && e.bytes == 0) continue;
        if (!e.representable || e.bytes > std::numeric_limits<std::size_t>::max() ||
            !isDeviceRange(e.ptr, static_cast<std::size_t>(e.bytes))) {
            recordStatus(CUBLAS_STATUS_MAPPING_ERROR);
            return false;
        }
    }
    return true;
}

// ---- Work ---------------------------------------------------------------------------

// Work of at most this many seconds runs on the calling thread when, under the
// concurrent executor, nothing issued before it is left on any stream: handing it to the
// stream's thread (waking that thread, and the caller once the work is done) would cost
// more than the work, and its order with the stream's other work is the same either way.
constexpr double kShortWorkSeconds = 20e-6;

// Queues the work on the calling thread's kernel stream, or runs it now when its
// estimated time `seconds` is at most kShortWorkSeconds and nothing waits before it.
// Either way a kernel stream that is no longer live is refused, as stream work on
// it is: the call records an invalid resource handle and does no work. Work refused
// because work issued before it failed meanwhile is refused as in begin().
template <class F>
void enqueueShort(double seconds, F&& work) {
    const cudaStream_t stream = kernelStream();
    if (seconds <= kShortWorkSeconds && executorMode() == ExecMode::Concurrent &&
        cudaStreamQuery(nullptr) == cudaSuccess) {
        const WorkInPlace held(stream);  // a destroy of the stream begun meanwhile waits for it
        if (held.accepted())
            runGuarded(work);
        else
            setPendingError(cudaErrorInvalidResourceHandle);
        return;
    }
    if (submit(stream, std::function<void()>(std::forward<F>(work))) != cudaSuccess)
        if (cudaError_t e = refusalOfWork()) refuseWork(e);
}

// Queues the work on the calling thread's kernel stream (it may run now or later).
template <class F>
void enqueue(F&& work) {
    enqueueShort(std::numeric_limits<double>::infinity(), std::forward<F>(work));
}

// Output written without being read (beta = 0): zero it first, so that what it held
// (NaN included) cannot reach the result. The host BLAS in use honours beta = 0 itself,
// but not every release has (some scaled y by beta, NaN times zero being NaN); the cost
// is one pass over the output. gemm relies on the host BLAS alone: there the pass would
// be the only overhead over a direct call.
template <class T>
void zeroVector(int n, T* y, int inc) {
    const std::int64_t step = inc < 0 ? -static_cast<std::int64_t>(inc) : inc;
    for (std::int64_t i = 0; i < n; ++i) y[i * step] = T(0);
}
template <class T>
void zeroMatrix(int rows, int cols, T* c, int ldc) {
    for (std::int64_t j = 0; j < cols; ++j)
        for (std::int64_t i = 0; i < rows; ++i) c[i + j * ldc] = T(0);
}
// The uplo ('U' or 'L') triangle of an n x n matrix, diagonal included.
template <class T>
void zeroTriangle(char uplo, int n, T* c, int ldc) {
    for (std::int64_t j = 0; j < n; ++j) {
        const std::int64_t first = uplo == 'U' ? 0 : j, last = uplo == 'U' ? j : n - 1;
        for (std::int64_t i = first; i <= last; ++i) c[i + j * ldc] = T(0);
    }
}

// With alpha = 0 a product is not formed and its operands are not read, as the BLAS
// defines: the host BLAS's kernels for some processors multiply anyway, so a NaN or Inf
// in an operand would reach the result. These do what is left: scale the output by beta
// (zeros, without reading it, when beta = 0).
template <class T, class S>
void scaleVector(int n, S beta, T* y, int inc) {
    if (beta == S(0)) return zeroVector(n, y, inc);
    const std::int64_t step = inc < 0 ? -static_cast<std::int64_t>(inc) : inc;
    for (std::int64_t i = 0; i < n; ++i) y[i * step] *= beta;
}
template <class T, class S>
void scaleMatrix(int rows, int cols, S beta, T* c, int ldc) {
    if (beta == S(0)) return zeroMatrix(rows, cols, c, ldc);
    for (std::int64_t j = 0; j < cols; ++j)
        for (std::int64_t i = 0; i < rows; ++i) c[i + j * ldc] *= beta;
}
// The uplo triangle of an n x n matrix; a Hermitian update also makes its diagonal real.
template <class T, class S>
void scaleTriangle(char uplo, bool hermitian, int n, S beta, T* c, int ldc) {
    if (beta == S(0)) return zeroTriangle(uplo, n, c, ldc);
    if (beta == S(1)) return;
    for (std::int64_t j = 0; j < n; ++j) {
        const std::int64_t first = uplo == 'U' ? 0 : j, last = uplo == 'U' ? j : n - 1;
        for (std::int64_t i = first; i <= last; ++i) c[i + j * ldc] *= beta;
        if constexpr (isComplex<T>)
            if (hermitian) c[j + j * ldc] = T(std::real(c[j + j * ldc]));
    }
}

// The host BLAS's strided complex kernels (dot; gemv with a negative increment) read
// just outside the elements they use; such a vector is gathered into contiguous storage
// first, so that nothing outside the caller's allocation is read. Returns the elements
// in order.
template <class T>
const T* contiguous(int n, const T* x, int inc, std::vector<T>& storage) {
    if (inc == 1) return x;
    storage.resize(n);
    const std::int64_t step = inc, first = inc < 0 ? -static_cast<std::int64_t>(n - 1) * inc : 0;
    for (std::int64_t i = 0; i < n; ++i) storage[i] = x[first + i * step];
    return storage.data();
}

}  // namespace cublas
}  // namespace gpusim

#endif
