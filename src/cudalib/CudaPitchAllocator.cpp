/*
 * Allocates pitched device memory and copies between it and host arrays. Allocation stores the
 * pitch chosen by the runtime, or a caller sets it from a leading dimension; the whole-buffer and
 * range copies then derive their device addresses from it, so it must be in place before they run.
 * The 2-D copies take both pitches as arguments instead.
 */
#include "cudalib/CudaPitchAllocator.h"

#include "cudalib/Copy.h"
#include "cudalib/Sizes.h"
#include "runtime/Types.h"

namespace cudalib {

template <class T>
T* CudaPitchAllocator<T>::allocate(dim3 size) {
    const std::size_t width = byteCount(size.x, sizeof(T));
    // Slices are stacked as further columns, so a slice starts pitch times size.y bytes after the
    // previous one, as the copies below assume.
    const std::size_t height = checkedProduct(size.y, size.z);
    void* p = nullptr;
    std::size_t pitch = 0;
    CudaErrorCheck check(cudaMallocPitch(&p, &pitch, width, height));
    // Stored only after the check, so a throwing allocation leaves the old pitch.
    pitch_ = pitch;
    return static_cast<T*>(p);
}

template <class T>
void CudaPitchAllocator<T>::deallocate(T* p) {
    cudaFree(p);
}

// Whole-buffer copies between the pitched buffer and a packed host array.
template <class T>
void CudaPitchAllocator<T>::copyIn(T* dst, const T* src, dim3 size) {
    const std::uint64_t line = byteCount(size.x, sizeof(T));
    // For 3 x 2 x 2 floats at pitch 512, lines hold 12 bytes and slices lie 1024 bytes apart on
    // the device, 24 on the host.
    CudaErrorCheck check(copy3D(dst, pitch_, checkedProduct(pitch_, size.y), src, line, checkedProduct(line, size.y),
                                line, size.y, size.z, cudaMemcpyHostToDevice));
}

template <class T>
void CudaPitchAllocator<T>::copyOut(T* dst, const T* src, dim3 size) {
    const std::uint64_t line = byteCount(size.x, sizeof(T));
    CudaErrorCheck check(copy3D(dst, line, checkedProduct(line, size.y), src, pitch_, checkedProduct(pitch_, size.y),
                                line, size.y, size.z, cudaMemcpyDeviceToHost));
}

template <class T>
void CudaPitchAllocator<T>::copyInRange(T* dst, const T* src, dim3 size, std::uint64_t start, std::uint64_t count) {
    LinearCopier linear(cudaMemcpyHostToDevice);
    BlockCopier block(cudaMemcpyHostToDevice);
    // The start applies to the device side only. With 4 rows, leading dimension 6, start 3 and
    // count 7, the head is 1 element, then one whole column goes to device element 6 and a tail of
    // 2 to element 12.
    CudaErrorCheck check(
        copyPitchedRange(dst, leadingDimension(size), start, src, size.x, 0, size, count, linear, block));
}

template <class T>
void CudaPitchAllocator<T>::copyOutRange(T* dst, const T* src, dim3 size, std::uint64_t start, std::uint64_t count) {
    LinearCopier linear(cudaMemcpyDeviceToHost);
    BlockCopier block(cudaMemcpyDeviceToHost);
    CudaErrorCheck check(
        copyPitchedRange(dst, size.x, 0, src, leadingDimension(size), start, size, count, linear, block));
}

template <class T>
void CudaPitchAllocator<T>::copyIn2D(T* dst, dim3 dstPitch, const T* src, dim3 srcPitch, dim3 extent) {
    CudaErrorCheck check(copyElementBlock(dst, dstPitch, src, srcPitch, extent, cudaMemcpyHostToDevice));
}

template <class T>
void CudaPitchAllocator<T>::copyOut2D(T* dst, dim3 dstPitch, const T* src, dim3 srcPitch, dim3 extent) {
    CudaErrorCheck check(copyElementBlock(dst, dstPitch, src, srcPitch, extent, cudaMemcpyDeviceToHost));
}

template <class T>
std::uint64_t CudaPitchAllocator<T>::leadingDimension(dim3) const {
    return pitch_ / sizeof(T);
}

template <class T>
void CudaPitchAllocator<T>::setLeadingDimension(std::uint64_t ld) {
    // Kept in bytes: a leading dimension of 100 doubles is stored as 800.
    pitch_ = checkedProduct(ld, sizeof(T));
}

#define VEXA_INSTANTIATE(T) template class CudaPitchAllocator<T>;
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE)
VEXA_INSTANTIATE(int)
#undef VEXA_INSTANTIATE

}  // namespace cudalib
