#include "cudalib/PageLockedAllocator.h"

#include "cudalib/Copy.h"
#include "cudalib/Sizes.h"
#include "runtime/Types.h"

#include <cstring>

namespace cudalib {

template <class T>
T* PageLockedAllocator<T>::allocate(dim3 size) {
    const std::size_t bytes = byteCount(elementCount(size), sizeof(T));
    void* p = nullptr;
    CudaErrorCheck check(cudaMallocHost(&p, bytes));
    return static_cast<T*>(p);
}

template <class T>
void PageLockedAllocator<T>::deallocate(T* p) {
    cudaFreeHost(p);
}

template <class T>
void PageLockedAllocator<T>::copyIn(T* dst, const T* src, dim3 size) {
    std::memcpy(dst, src, byteCount(elementCount(size), sizeof(T)));
}

template <class T>
void PageLockedAllocator<T>::copyInRange(T* dst, const T* src, dim3, std::uint64_t start, std::uint64_t count) {
    std::memcpy(dst + start, src, byteCount(count, sizeof(T)));
}

template <class T>
void PageLockedAllocator<T>::copyOut(T* dst, const T* src, dim3 size) {
    std::memcpy(dst, src, byteCount(elementCount(size), sizeof(T)));
}

template <class T>
void PageLockedAllocator<T>::copyOutRange(T* dst, const T* src, dim3, std::uint64_t start, std::uint64_t count) {
    std::memcpy(dst, src + start, byteCount(count, sizeof(T)));
}

// Both directions are the same host-to-host block copy.
template <class T>
void PageLockedAllocator<T>::copyIn2D(T* dst, dim3 dstPitch, const T* src, dim3 srcPitch, dim3 extent) {
    const std::uint64_t sz = sizeof(T);
    hostCopy3D(dst, dstPitch.x * sz, dstPitch.y * sz, src, srcPitch.x * sz, srcPitch.y * sz, extent.x * sz, extent.y,
               extent.z);
}

template <class T>
void PageLockedAllocator<T>::copyOut2D(T* dst, dim3 dstPitch, const T* src, dim3 srcPitch, dim3 extent) {
    copyIn2D(dst, dstPitch, src, srcPitch, extent);
}

template class PageLockedAllocator<float>;
template class PageLockedAllocator<double>;
template class PageLockedAllocator<vexa::Complex<float>>;
template class PageLockedAllocator<vexa::Complex<double>>;

}  // namespace cudalib
