/*
 * Moves matrices and vectors between host and GPU memory, turning element counts into checked byte
 * counts. The public functions only choose a direction and a stream; two shared helpers skip empty
 * sizes, refuse negative ones and raise the runtime's error status. Get means device to host and
 * set means host to device, with the destination first in both. A null stream selects the
 * synchronous call.
 */
#include "cudalib/Transfers.h"

#include "cudalib/Copy.h"
#include "cudalib/Sizes.h"
#include "runtime/Types.h"

namespace cudalib {

namespace {

// Negative counts or leading dimensions are refused as sizes that cannot be served,
// never widened into huge unsigned values.
std::uint64_t nonNegative(int value) {
    // Without this test -1 would convert to 18446744073709551615.
    if (value < 0) throwSizeCannotBeServed();
    return static_cast<std::uint64_t>(value);
}

template <class T>
void matrixCopy(int rows, int cols, T* dst, int lddst, const T* src, int ldsrc, cudaMemcpyKind kind, bool async,
                cudaStream_t stream) {
    // This test comes before the sign checks, so rows = 0 with cols = -3 returns quietly, while
    // rows = 2 with cols = -3 raises the size error.
    if (rows == 0 || cols == 0) return;
    const std::uint64_t sz = sizeof(T);
    // Columns are contiguous, so one line of the 2D copy is a matrix column: rows * sizeof(T)
    // bytes wide, repeated cols times. For 3 x 2 doubles with a leading dimension of 4, that is 2
    // lines of 24 bytes, 32 bytes apart.
    const std::uint64_t width = checkedProduct(nonNegative(rows), sz);
    // The asynchronous path needs both the flag and a stream, so an Async call with a null stream
    // blocks like the plain form.
    CudaErrorCheck check(copy2D(dst, checkedProduct(nonNegative(lddst), sz), src,
                                checkedProduct(nonNegative(ldsrc), sz), width, nonNegative(cols), kind,
                                async && stream != nullptr, stream));
}

template <class T>
void vectorCopy(int n, T* dst, const T* src, cudaMemcpyKind kind, cudaStream_t stream) {
    // Nothing is checked for n = 0, so the pointers may be null then.
    if (n == 0) return;
    const std::size_t bytes = byteCount(nonNegative(n), sizeof(T));
    // The check covers the queuing of an asynchronous copy; a failure while it runs later shows up
    // in a subsequent runtime call.
    CudaErrorCheck check(stream != nullptr ? cudaMemcpyAsync(dst, src, bytes, kind, stream)
                                           : cudaMemcpy(dst, src, bytes, kind));
}

}  // namespace

template <class T>
void getMatrix(int rows, int cols, T* dst, int lddst, const T* src, int ldsrc) {
    matrixCopy(rows, cols, dst, lddst, src, ldsrc, cudaMemcpyDeviceToHost, false, nullptr);
}

template <class T>
void getMatrixAsync(int rows, int cols, T* dst, int lddst, const T* src, int ldsrc, cudaStream_t stream) {
    // On return the copy may still be pending, so dst must not be read before the stream has been
    // synchronised.
    matrixCopy(rows, cols, dst, lddst, src, ldsrc, cudaMemcpyDeviceToHost, true, stream);
}

template <class T>
void setMatrix(int rows, int cols, T* dst, int lddst, const T* src, int ldsrc) {
    matrixCopy(rows, cols, dst, lddst, src, ldsrc, cudaMemcpyHostToDevice, false, nullptr);
}

template <class T>
void setMatrixAsync(int rows, int cols, T* dst, int lddst, const T* src, int ldsrc, cudaStream_t stream) {
    // The source must stay unchanged until the stream has passed the copy, or the device may
    // receive the newer values.
    matrixCopy(rows, cols, dst, lddst, src, ldsrc, cudaMemcpyHostToDevice, true, stream);
}

template <class T>
void getVector(int n, T* dst, const T* src) {
    vectorCopy(n, dst, src, cudaMemcpyDeviceToHost, nullptr);
}

template <class T>
void getVectorAsync(int n, T* dst, const T* src, cudaStream_t stream) {
    vectorCopy(n, dst, src, cudaMemcpyDeviceToHost, stream);
}

template <class T>
void setVector(int n, T* dst, const T* src) {
    vectorCopy(n, dst, src, cudaMemcpyHostToDevice, nullptr);
}

template <class T>
void setVectorAsync(int n, T* dst, const T* src, cudaStream_t stream) {
    vectorCopy(n, dst, src, cudaMemcpyHostToDevice, stream);
}

// One line per public template; a function added to the header needs its line here too, or its
// callers fail to link.
#define VEXA_INSTANTIATE_TRANSFERS(T)                                                    \
    template void getMatrix<T>(int, int, T*, int, const T*, int);                        \
    template void getMatrixAsync<T>(int, int, T*, int, const T*, int, cudaStream_t);     \
    template void setMatrix<T>(int, int, T*, int, const T*, int);                        \
    template void setMatrixAsync<T>(int, int, T*, int, const T*, int, cudaStream_t);     \
    template void getVector<T>(int, T*, const T*);                                       \
    template void getVectorAsync<T>(int, T*, const T*, cudaStream_t);                    \
    template void setVector<T>(int, T*, const T*);                                       \
    template void setVectorAsync<T>(int, T*, const T*, cudaStream_t);

// The element type list is applied first; int is not a matrix element type of the routines and is
// instantiated separately.
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_TRANSFERS)
VEXA_INSTANTIATE_TRANSFERS(int)

#undef VEXA_INSTANTIATE_TRANSFERS

}  // namespace cudalib
