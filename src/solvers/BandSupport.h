// Small pieces shared by the band drivers: element counts of their buffers, formed in
// 64 bits and refused when a buffer of that many elements cannot be described.
#ifndef VEXA_SOLVERS_BANDSUPPORT_H
#define VEXA_SOLVERS_BANDSUPPORT_H

#include "runtime/Exceptions.h"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace vexa {

// rows x cols elements as the int count the buffers take; a count beyond int cannot be
// served (status 5), raised before anything is allocated or copied.
inline int bufferCount(std::int64_t rows, std::int64_t cols) {
    const std::int64_t count = rows * cols;
    if (count > INT_MAX) throw cudalib::CudaMemoryException("band buffer too large");
    return static_cast<int>(count);
}

// Offset of the one-based element (r, c) of a column-major array with leading dimension ld.
inline std::ptrdiff_t offsetOf(std::int64_t r, std::int64_t c, std::int64_t ld) {
    return static_cast<std::ptrdiff_t>((r - 1) + (c - 1) * ld);
}

}  // namespace vexa

#endif
