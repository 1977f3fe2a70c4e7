// Storage with columns and slices packed one after another, so that the leading
// dimension is the row count. The packed allocators differ only in where the storage
// lives: their PackedSpace says that and moves the bytes, raising every failure.
#ifndef VEXA_CUDALIB_PACKEDALLOCATOR_H
#define VEXA_CUDALIB_PACKEDALLOCATOR_H

#include "cudalib/AllocatorInterface.h"
#include "cudalib/Sizes.h"

#include <cstddef>
#include <cstdint>

namespace cudalib {

struct PackedSpace {
    cudaMemcpyKind in;   // kind of the copies from the caller's host memory into the storage
    cudaMemcpyKind out;  // and back
    void* (*allocate)(std::size_t bytes);
    void (*release)(void* p);
    void (*copy)(void* dst, const void* src, std::size_t bytes, cudaMemcpyKind kind);
    // The geometry of cudalib::copy3D (Copy.h), in bytes.
    void (*copy3D)(void* dst, std::uint64_t dpitch, std::uint64_t dslice, const void* src, std::uint64_t spitch,
                   std::uint64_t sslice, std::uint64_t width, std::uint64_t rows, std::uint64_t count,
                   cudaMemcpyKind kind);
};

template <class T, const PackedSpace& Space>
class PackedAllocator : public ManagedMemoryAllocatorInterface<T> {
public:
    T* allocate(dim3 size) override { return static_cast<T*>(Space.allocate(bytes(elementCount(size)))); }
    void deallocate(T* p) override { Space.release(p); }

    void copyIn(T* dst, const T* src, dim3 size) override {
        Space.copy(dst, src, bytes(elementCount(size)), Space.in);
    }
    void copyInRange(T* dst, const T* src, dim3, std::uint64_t start, std::uint64_t count) override {
        Space.copy(dst + start, src, bytes(count), Space.in);
    }
    void copyIn2D(T* dst, dim3 dstPitch, const T* src, dim3 srcPitch, dim3 extent) override {
        copyBlock(dst, dstPitch, src, srcPitch, extent, Space.in);
    }

    void copyOut(T* dst, const T* src, dim3 size) override {
        Space.copy(dst, src, bytes(elementCount(size)), Space.out);
    }
    void copyOutRange(T* dst, const T* src, dim3, std::uint64_t start, std::uint64_t count) override {
        Space.copy(dst, src + start, bytes(count), Space.out);
    }
    void copyOut2D(T* dst, dim3 dstPitch, const T* src, dim3 srcPitch, dim3 extent) override {
        copyBlock(dst, dstPitch, src, srcPitch, extent, Space.out);
    }

    std::uint64_t leadingDimension(dim3 size) const override { return size.x; }
    void setLeadingDimension(std::uint64_t) override {}

private:
    static std::size_t bytes(std::uint64_t count) { return byteCount(count, sizeof(T)); }

    // Pitch pairs and extent in elements, as the interface gives them.
    static void copyBlock(T* dst, dim3 dstPitch, const T* src, dim3 srcPitch, dim3 extent, cudaMemcpyKind kind) {
        const std::uint64_t sz = sizeof(T);
        Space.copy3D(dst, dstPitch.x * sz, dstPitch.y * sz, src, srcPitch.x * sz, srcPitch.y * sz, extent.x * sz,
                      extent.y, extent.z, kind);
    }
};

}  // namespace cudalib

#endif
