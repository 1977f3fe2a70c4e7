// Element and byte counts of the memory layer. Every count is formed in 64 bits and
// checked: a size whose count or byte size does not fit cannot be served and is a
// memory error (status 5), raised before anything is allocated or copied.
#ifndef VEXA_CUDALIB_SIZES_H
#define VEXA_CUDALIB_SIZES_H

#include "runtime/Exceptions.h"

#include <cuda_runtime.h>

#include <cstddef>
#include <cstdint>

namespace cudalib {

[[noreturn]] inline void throwSizeCannotBeServed() {
    throw CudaMemoryException("Requested size cannot be served");
}

// a * b, or a memory error when the product does not fit in 64 bits.
inline std::uint64_t checkedProduct(std::uint64_t a, std::uint64_t b) {
    std::uint64_t product;
    if (__builtin_mul_overflow(a, b, &product)) throwSizeCannotBeServed();
    return product;
}

// A buffer is empty when one of its extents is 0 (never because a product wrapped).
inline bool isEmptySize(dim3 size) { return size.x == 0 || size.y == 0 || size.z == 0; }

// rows x columns x depth.
inline std::uint64_t elementCount(dim3 size) {
    return checkedProduct(std::uint64_t(size.x) * size.y, size.z);
}

// count x elementSize bytes, checked.
inline std::size_t byteCount(std::uint64_t count, std::size_t elementSize) {
    return checkedProduct(count, elementSize);
}

}  // namespace cudalib

#endif
