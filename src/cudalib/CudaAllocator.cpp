/*
 * Binds the packed allocator to CUDA device memory through a table of functions, in which
 * allocation and copies pass their runtime result through CudaErrorCheck.
 */
#include "cudalib/CudaAllocator.h"

#include "cudalib/Copy.h"
#include "runtime/Exceptions.h"

namespace cudalib {

namespace {

void* allocateDevice(std::size_t bytes) {
    void* p = nullptr;
    CudaErrorCheck check(cudaMalloc(&p, bytes));
    return p;
}

void releaseDevice(void* p) { cudaFree(p); }

void copyDevice(void* dst, const void* src, std::size_t bytes, cudaMemcpyKind kind) {
    CudaErrorCheck check(cudaMemcpy(dst, src, bytes, kind));
}

void copyDevice3D(void* dst, std::uint64_t dpitch, std::uint64_t dslice, const void* src, std::uint64_t spitch,
                  std::uint64_t sslice, std::uint64_t width, std::uint64_t rows, std::uint64_t count,
                  cudaMemcpyKind kind) {
    CudaErrorCheck check(copy3D(dst, dpitch, dslice, src, spitch, sslice, width, rows, count, kind));
}

}  // namespace

// The entries are matched by position, and the two copy kinds share one type, so swapping them
// would still compile but reverse the copy directions.
const PackedSpace kDeviceSpace = {cudaMemcpyHostToDevice, cudaMemcpyDeviceToHost, allocateDevice, releaseDevice,
                                  copyDevice, copyDevice3D};

}  // namespace cudalib
