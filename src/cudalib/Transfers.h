// Typed host-GPU transfers of the drivers: destination first, counts and leading
// dimensions in elements. An empty size makes no call; the Async forms queue the copy
// on the stream (the host memory must be page-locked and stay valid until the stream
// has passed the copy) and fall back to the synchronous form for the null stream. Every
// CUDA failure is raised.
#ifndef VEXA_CUDALIB_TRANSFERS_H
#define VEXA_CUDALIB_TRANSFERS_H

#include <cuda_runtime.h>

namespace cudalib {

// Instantiated for float, double, vexa::Complex<float>, vexa::Complex<double> and int.
template <class T>
void getMatrix(int rows, int cols, T* dst, int lddst, const T* src, int ldsrc);
template <class T>
void getMatrixAsync(int rows, int cols, T* dst, int lddst, const T* src, int ldsrc, cudaStream_t stream);
template <class T>
void setMatrix(int rows, int cols, T* dst, int lddst, const T* src, int ldsrc);
template <class T>
void setMatrixAsync(int rows, int cols, T* dst, int lddst, const T* src, int ldsrc, cudaStream_t stream);
template <class T>
void getVector(int n, T* dst, const T* src);
template <class T>
void getVectorAsync(int n, T* dst, const T* src, cudaStream_t stream);
template <class T>
void setVector(int n, T* dst, const T* src);
template <class T>
void setVectorAsync(int n, T* dst, const T* src, cudaStream_t stream);

}  // namespace cudalib

#endif
