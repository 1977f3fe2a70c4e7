/*
 * Supplies the table of functions through which the packed allocator works in page-locked host
 * memory: the CUDA runtime obtains and releases it, the CPU copies it.
 */
#include "cudalib/PageLockedAllocator.h"

#include "cudalib/Copy.h"
#include "runtime/Exceptions.h"

#include <cstring>

namespace cudalib {

namespace {

void* allocatePageLocked(std::size_t bytes) {
    void* p = nullptr;
    // Raises a failed allocation, so a caller never receives the null p.
    CudaErrorCheck check(cudaMallocHost(&p, bytes));
    return p;
}

// Drops the status; buffer records release from their destructor, where throwing would end the
// program.
void releasePageLocked(void* p) { cudaFreeHost(p); }

// The kind is ignored because both sides are host memory.
void copyHost(void* dst, const void* src, std::size_t bytes, cudaMemcpyKind) { std::memcpy(dst, src, bytes); }

void copyHost3D(void* dst, std::uint64_t dpitch, std::uint64_t dslice, const void* src, std::uint64_t spitch,
                std::uint64_t sslice, std::uint64_t width, std::uint64_t rows, std::uint64_t count, cudaMemcpyKind) {
    hostCopy3D(dst, dpitch, dslice, src, spitch, sslice, width, rows, count);
}

}  // namespace

const PackedSpace kPageLockedSpace = {cudaMemcpyHostToHost, cudaMemcpyHostToHost, allocatePageLocked,
                                      releasePageLocked,    copyHost,             copyHost3D};

}  // namespace cudalib
