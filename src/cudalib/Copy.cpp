/*
 * Moves blocks of bytes between layouts with different pitches in as few runtime calls as the
 * geometry allows. The 3-D copy becomes one linear copy when nothing separates the slices, and
 * otherwise hands each slice to the 2-D copy, which makes the same choice for its lines. Device
 * routines pass errors back as return values, and the two copier structs keep such a result
 * between calls. The host routines follow the same geometry with memcpy.
 */
#include "cudalib/Copy.h"

#include "runtime/DeviceTable.h"

#include <cstring>

namespace cudalib {

namespace {

cudaError_t plainCopy(void* dst, const void* src, std::uint64_t bytes, cudaMemcpyKind kind, bool async,
                      cudaStream_t stream) {
    return async ? cudaMemcpyAsync(dst, src, bytes, kind, stream) : cudaMemcpy(dst, src, bytes, kind);
}

// a * b == c without overflow.
bool productEquals(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    // An overflowing product counts as unequal, so a wrapped value cannot make separated slices
    // look contiguous.
    std::uint64_t product;
    return !__builtin_mul_overflow(a, b, &product) && product == c;
}

}  // namespace

cudaError_t copy2D(void* dst, std::uint64_t dpitch, const void* src, std::uint64_t spitch, std::uint64_t width,
                   std::uint64_t rows, cudaMemcpyKind kind, bool async, cudaStream_t stream) {
    // With both pitches equal to the width there are no gaps: 4 lines of 32 bytes go as one copy
    // of 128.
    if (spitch == width && dpitch == spitch) {
        std::uint64_t bytes;
        // A wrapped byte count would copy too little and still report success, so overflow becomes
        // an error.
        if (__builtin_mul_overflow(dpitch, rows, &bytes)) return cudaErrorMemoryValueTooLarge;
        return plainCopy(dst, src, bytes, kind, async, stream);
    }
    const std::uint64_t largest = static_cast<std::uint64_t>(vexa::maxCopyPitch());
    // Both pitches must be strictly below the limit; one that equals it already sends the copy
    // line by line.
    if (spitch < largest && dpitch < largest) {
        return async ? cudaMemcpy2DAsync(dst, dpitch, src, spitch, width, rows, kind, stream)
                     : cudaMemcpy2D(dst, dpitch, src, spitch, width, rows, kind);
    }
    char* d = static_cast<char*>(dst);
    const char* s = static_cast<const char*>(src);
    for (std::uint64_t i = 0; i < rows; ++i) {
        // Lines before a failing one stay copied, or queued when async is set.
        const cudaError_t result = plainCopy(d + i * dpitch, s + i * spitch, width, kind, async, stream);
        if (result != cudaSuccess) return result;
    }
    return cudaSuccess;
}

cudaError_t copy3D(void* dst, std::uint64_t dpitch, std::uint64_t dslice, const void* src, std::uint64_t spitch,
                   std::uint64_t sslice, std::uint64_t width, std::uint64_t rows, std::uint64_t count,
                   cudaMemcpyKind kind) {
    // Slices of 4 lines at pitch 32 are contiguous only when they start 128 bytes apart; at 160
    // one linear copy would also overwrite the gaps.
    if (spitch == width && dpitch == spitch && dslice == sslice && productEquals(dpitch, rows, dslice)) {
        std::uint64_t bytes;
        if (__builtin_mul_overflow(count, dslice, &bytes)) return cudaErrorMemoryValueTooLarge;
        LinearCopier linear(kind);
        linear.copy(dst, src, bytes);
        return linear.result;
    }
    BlockCopier block(kind);
    char* d = static_cast<char*>(dst);
    const char* s = static_cast<const char*>(src);
    for (std::uint64_t i = 0; i < count && block.result == cudaSuccess; ++i)
        block.copy(d + i * dslice, dpitch, s + i * sslice, spitch, width, rows);
    return block.result;
}

void hostCopy2D(void* dst, std::uint64_t dpitch, const void* src, std::uint64_t spitch, std::uint64_t width,
                std::uint64_t rows) {
    if (spitch == width && dpitch == spitch) {
        std::memcpy(dst, src, dpitch * rows);
        return;
    }
    char* d = static_cast<char*>(dst);
    const char* s = static_cast<const char*>(src);
    for (std::uint64_t i = 0; i < rows; ++i) std::memcpy(d + i * dpitch, s + i * spitch, width);
}

void hostCopy3D(void* dst, std::uint64_t dpitch, std::uint64_t dslice, const void* src, std::uint64_t spitch,
                std::uint64_t sslice, std::uint64_t width, std::uint64_t rows, std::uint64_t count) {
    if (spitch == width && dpitch == spitch && dslice == sslice && productEquals(dpitch, rows, dslice)) {
        std::memcpy(dst, src, dslice * count);
        return;
    }
    char* d = static_cast<char*>(dst);
    const char* s = static_cast<const char*>(src);
    for (std::uint64_t i = 0; i < count; ++i) hostCopy2D(d + i * dslice, dpitch, s + i * sslice, spitch, width, rows);
}

void LinearCopier::copy(void* dst, const void* src, std::uint64_t bytes) { result = cudaMemcpy(dst, src, bytes, kind); }

void BlockCopier::copy(void* dst, std::uint64_t dpitch, const void* src, std::uint64_t spitch, std::uint64_t width,
                       std::uint64_t rows) {
    // Keeps a later success from hiding an earlier failure.
    if (result != cudaSuccess) return;
    result = copy2D(dst, dpitch, src, spitch, width, rows, kind);
}

}  // namespace cudalib
