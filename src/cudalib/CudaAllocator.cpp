#include "cudalib/CudaAllocator.h"

#include "cudalib/Copy.h"
#include "cudalib/Sizes.h"
#include "runtime/Types.h"

namespace cudalib {

template <class T>
T* CudaAllocator<T>::allocate(dim3 size) {
    const std::size_t bytes = byteCount(elementCount(size), sizeof(T));
    void* p = nullptr;
    CudaErrorCheck check(cudaMalloc(&p, bytes));
    return static_cast<T*>(p);
}

template <class T>
void CudaAllocator<T>::deallocate(T* p) {
    cudaFree(p);
}

template <class T>
void CudaAllocator<T>::copyIn(T* dst, const T* src, dim3 size) {
    CudaErrorCheck check(cudaMemcpy(dst, src, byteCount(elementCount(size), sizeof(T)), cudaMemcpyHostToDevice));
}

template <class T>
void CudaAllocator<T>::copyInRange(T* dst, const T* src, dim3, std::uint64_t start, std::uint64_t count) {
    CudaErrorCheck check(cudaMemcpy(dst + start, src, byteCount(count, sizeof(T)), cudaMemcpyHostToDevice));
}

template <class T>
void CudaAllocator<T>::copyIn2D(T* dst, dim3 dstPitch, const T* src, dim3 srcPitch, dim3 extent) {
    CudaErrorCheck check(copyElementBlock(dst, dstPitch, src, srcPitch, extent, cudaMemcpyHostToDevice));
}

template <class T>
void CudaAllocator<T>::copyOut(T* dst, const T* src, dim3 size) {
    CudaErrorCheck check(cudaMemcpy(dst, src, byteCount(elementCount(size), sizeof(T)), cudaMemcpyDeviceToHost));
}

template <class T>
void CudaAllocator<T>::copyOutRange(T* dst, const T* src, dim3, std::uint64_t start, std::uint64_t count) {
    CudaErrorCheck check(cudaMemcpy(dst, src + start, byteCount(count, sizeof(T)), cudaMemcpyDeviceToHost));
}

template <class T>
void CudaAllocator<T>::copyOut2D(T* dst, dim3 dstPitch, const T* src, dim3 srcPitch, dim3 extent) {
    CudaErrorCheck check(copyElementBlock(dst, dstPitch, src, srcPitch, extent, cudaMemcpyDeviceToHost));
}

template class CudaAllocator<float>;
template class CudaAllocator<double>;
template class CudaAllocator<vexa::Complex<float>>;
template class CudaAllocator<vexa::Complex<double>>;
template class CudaAllocator<int>;
template class CudaAllocator<unsigned int>;
template class CudaAllocator<float2>;
template class CudaAllocator<double2>;

}  // namespace cudalib
