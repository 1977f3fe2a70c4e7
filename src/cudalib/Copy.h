// Pitched copies between host and device (and between two host layouts). A line is one
// matrix column; widths, pitches and slice distances are in bytes, all unsigned 64-bit.
// The device copies return the CUDA result and throw nothing: callers check it with
// CudaErrorCheck.
#ifndef VEXA_CUDALIB_COPY_H
#define VEXA_CUDALIB_COPY_H

#include <cuda_runtime.h>

#include <algorithm>
#include <cstdint>

namespace cudalib {

// a rounded up to a multiple of b (b > 0).
inline std::uint64_t roundUp(std::uint64_t a, std::uint64_t b) { return a % b == 0 ? a : a + b - a % b; }

// Position, in a layout with leading dimension ld, of logical element i of a packed
// column-major layout whose columns hold `rows` elements.
inline std::uint64_t pitchedIndex(std::uint64_t i, std::uint64_t rows, std::uint64_t ld) {
    return (i / rows) * ld + i % rows;
}

// `rows` lines of `width` bytes: one plain copy when both sides are contiguous, one 2-D
// copy while both pitches are below the largest 2-D copy pitch, line by line otherwise
// (stopping at the first error). With async the copies are queued on `stream`.
cudaError_t copy2D(void* dst, std::uint64_t dpitch, const void* src, std::uint64_t spitch, std::uint64_t width,
                   std::uint64_t rows, cudaMemcpyKind kind, bool async = false, cudaStream_t stream = nullptr);

// `count` slices of copy2D geometry, dslice and sslice bytes apart; one plain copy when
// everything is contiguous. Always synchronous; stops at the first failing slice.
cudaError_t copy3D(void* dst, std::uint64_t dpitch, std::uint64_t dslice, const void* src, std::uint64_t spitch,
                   std::uint64_t sslice, std::uint64_t width, std::uint64_t rows, std::uint64_t count,
                   cudaMemcpyKind kind);

// The same geometry between two host layouts.
void hostCopy2D(void* dst, std::uint64_t dpitch, const void* src, std::uint64_t spitch, std::uint64_t width,
                std::uint64_t rows);
void hostCopy3D(void* dst, std::uint64_t dpitch, std::uint64_t dslice, const void* src, std::uint64_t spitch,
                std::uint64_t sslice, std::uint64_t width, std::uint64_t rows, std::uint64_t count);

// A block of extent.z slices of extent.y lines of extent.x elements between two
// layouts whose pitch pairs (line pitch, slice pitch) are given in elements.
template <class T>
cudaError_t copyElementBlock(T* dst, dim3 dstPitch, const T* src, dim3 srcPitch, dim3 extent, cudaMemcpyKind kind) {
    const std::uint64_t sz = sizeof(T);
    return copy3D(dst, dstPitch.x * sz, dstPitch.y * sz, src, srcPitch.x * sz, srcPitch.y * sz, extent.x * sz,
                  extent.y, extent.z, kind);
}

// One plain copy per call; keeps the result of the last one.
struct LinearCopier {
    explicit LinearCopier(cudaMemcpyKind k) : kind(k) {}
    void copy(void* dst, const void* src, std::uint64_t bytes);
    cudaMemcpyKind kind;
    cudaError_t result = cudaSuccess;
};

// Synchronous copy2D per call; does nothing once a copy failed.
struct BlockCopier {
    explicit BlockCopier(cudaMemcpyKind k) : kind(k) {}
    void copy(void* dst, std::uint64_t dpitch, const void* src, std::uint64_t spitch, std::uint64_t width,
              std::uint64_t rows);
    cudaMemcpyKind kind;
    cudaError_t result = cudaSuccess;
};

// Copies `count` logical elements between a pitched layout and a packed one (columns of
// size.x elements): a head that ends a column, whole columns as one block, and a tail.
// Leading dimensions and starts are in elements. Returns the first failing copy's error.
template <class T>
cudaError_t copyPitchedRange(T* dst, std::uint64_t dstLd, std::uint64_t dstStart, const T* src, std::uint64_t srcLd,
                             std::uint64_t srcStart, dim3 size, std::uint64_t count, LinearCopier& linear,
                             BlockCopier& block) {
    const std::uint64_t rows = size.x, sz = sizeof(T);
    if (count == 0 || rows == 0) return cudaSuccess;
    const std::uint64_t s = dstLd != rows ? dstStart : srcStart;  // start on the pitched side
    std::uint64_t head = std::min(rows - s % rows, count);
    if (head == rows) head = 0;
    const std::uint64_t rest = count - head;
    const std::uint64_t tail = rest % rows;
    const std::uint64_t whole = (rest - tail) / rows;
    if (whole > 0) {
        block.copy(dst + pitchedIndex(dstStart + head, rows, dstLd), dstLd * sz,
                   src + pitchedIndex(srcStart + head, rows, srcLd), srcLd * sz, rows * sz, whole);
        if (block.result != cudaSuccess) return block.result;
    }
    if (head > 0) {
        linear.copy(dst + pitchedIndex(dstStart, rows, dstLd), src + pitchedIndex(srcStart, rows, srcLd), head * sz);
        if (linear.result != cudaSuccess) return linear.result;
    }
    if (tail > 0) {
        const std::uint64_t first = count - tail;
        linear.copy(dst + pitchedIndex(dstStart + first, rows, dstLd), src + pitchedIndex(srcStart + first, rows, srcLd),
                    tail * sz);
        if (linear.result != cudaSuccess) return linear.result;
    }
    return cudaSuccess;
}

}  // namespace cudalib

#endif
