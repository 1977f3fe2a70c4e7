// Small pieces shared by the QR-family drivers: addressing of sub-matrices in 64-bit
// offsets and element counts of work arrays that must fit the 32-bit counts of the
// buffer pools.
#ifndef VEXA_QR_QRSUPPORT_H
#define VEXA_QR_QRSUPPORT_H

#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>

namespace vexa {
namespace qr {

// The sub-matrix of a column-major matrix that starts at row r, column c (0-based).
template <class T>
T* at(T* a, int lda, int r, int c) {
    return a + static_cast<std::ptrdiff_t>(r) + static_cast<std::ptrdiff_t>(c) * lda;
}

// rows x cols as an element count of a pooled or page-locked buffer; a count that does
// not fit in an int cannot be served (status 5).
inline int workCount(int rows, int cols) {
    const std::int64_t count = static_cast<std::int64_t>(rows) * cols;
    if (count < 0 || count > INT_MAX) throw std::bad_alloc();
    return static_cast<int>(count);
}

// rows x cols as the size of a host array.
// The host LAPACK's complex gemv 'N' kernel (inside its larf, larft, ...) reads past the
// end of its operands, up to one element beyond a vector that runs along a row (a column
// further on), so every host array handed to it keeps a column and a few elements of room
// after its contents.
inline constexpr std::size_t kHostSlack = 32;

inline std::size_t hostCount(int rows, int cols) {
    if (rows < 0 || cols < 0) throw std::bad_alloc();
    return static_cast<std::size_t>(rows) * (static_cast<std::size_t>(cols) + 1) + kHostSlack;
}

}  // namespace qr
}  // namespace vexa

#endif
